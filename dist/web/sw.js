// The page's service worker: once visited, the game plays offline. It keeps every file of one
// build in a cache named after the build and serves them from there, so a page never mixes the
// files of two builds. tools/web/offline-files puts the build's name (kBuild) and its files with
// their SHA-256 sums (kFiles) above this, and a changed list makes a new worker: the browser
// installs it beside the old one, and it takes over when no page of the old build is left (or at
// once when the page asks it to, before the game has started), deleting the old build's cache.

const kPrefix = 'brumvik-';
const kCache = kPrefix + kBuild;
const kSums = new Map(kFiles);
const kFolder = new URL('./', location).pathname;

const hex = (bytes) =>
  Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('');

// A file of this build: the browser's own copy when it is this build's, else the server's. A
// server that has moved on to another build fails the install, and the old build stays.
async function fetchFile(path) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(new Request(path, {cache: mode}));
    if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) === kSums.get(path)) {
      return new Response(bytes, {
        headers: {'Content-Type': response.headers.get('Content-Type') || ''},
      });
    }
  }
  throw new Error(`${path} on the server is not of build ${kBuild}`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // What an interrupted install kept was checked then.
    await Promise.all(kFiles.map(async ([path]) => {
      if (!await cache.match(path)) await cache.put(path, await fetchFile(path));
    }));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
  })());
});

// The page asks for the new build while the game has not started; another page of the site
// open may be playing the old one, and then the new build waits for the next visit.
self.addEventListener('message', (event) => {
  if (event.data !== 'take over') return;
  event.waitUntil((async () => {
    const pages = await clients.matchAll({type: 'window', includeUncontrolled: true});
    if (pages.length <= 1) await self.skipWaiting();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin ||
      !url.pathname.startsWith(kFolder))
    return;
  let path = decodeURIComponent(url.pathname.slice(kFolder.length));
  if (request.mode === 'navigate' && path === '') path = 'index.html';
  if (!kSums.has(path)) return;  // not the page's: the network's
  event.respondWith((async () => {
    const kept = await (await caches.open(kCache)).match(path);
    return kept || fetch(request);
  })());
});
