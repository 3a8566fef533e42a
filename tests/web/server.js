// A plain static file server for the web build, as any host would serve it: files only, their
// types and dates, no special headers. It logs every response (path, bytes, when it ended) so
// the tests and the start-up figures can tell what the page fetched and when.
import {createServer} from 'node:http';
import {createReadStream, promises as fs} from 'node:fs';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.wav': 'audio/wav', '.ogg': 'audio/ogg',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.gz': 'application/gzip',
};

// `mounts` serves other folders beside the root's files: {'/replays/': folder}.
export async function serve(root, mounts = {}) {
  const log = [];
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const [prefix, folder] = Object.entries(mounts).find(([p]) => url.pathname.startsWith(p)) ||
        ['/', root];
    let file = path.join(folder, decodeURIComponent(url.pathname.slice(prefix.length - 1)));
    if (!file.startsWith(path.resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    try {
      if ((await fs.stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const {size, mtime} = await fs.stat(file);
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': size,
        // As python3 -m http.server and any host send it: the browser may keep the file a while.
        'Last-Modified': mtime.toUTCString(),
      });
      createReadStream(file).pipe(response).on('finish', () => {
        log.push({path: url.pathname, bytes: size, ended: performance.now()});
      });
    } catch {
      log.push({path: url.pathname, bytes: 0, ended: performance.now(), missing: true});
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
