// Where the page's one thread goes from navigation to the game's first picture: opens the game's
// page as start-up.mjs does (fresh context, a click in its middle at first paint), records a
// trace through the DevTools protocol, and prints the main thread's tasks of 16 ms and more, what
// each was doing (the longest calls within it), the click's dispatch, the screencast's frames
// and the page's own marks (the game's first picture). Times in ms from the start of
// navigation. Usage: node trace.mjs SITE [SLOWDOWN] [TRACE.json]
import {writeFileSync} from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {serve} from '../../tests/web/server.js';

const require = createRequire(path.resolve('tests/web/package.json'));
const {chromium} = require('playwright-core');
const [site, slowdownText, keep] = process.argv.slice(2);
const slowdown = Number(slowdownText || 1);
const kViewport = {width: 1280, height: 720};

const server = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.BRUMVIK_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
// A first page warms the browser up, as the bench's warm-up round does.
for (let round = 0; round < 2; ++round) {
  const context = await browser.newContext({viewport: kViewport});
  const page = await context.newPage();
  // The game's first picture, as the page hears of it.
  await page.addInitScript(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        module = m;
        const first = m.firstPicture;
        m.firstPicture = function() {
          performance.mark('game: first picture drawn');
          if (first) first.apply(this, arguments);
        };
        const initialized = m.onRuntimeInitialized;
        m.onRuntimeInitialized = function() {
          performance.mark('runtime initialised');
          if (initialized) return initialized.apply(this, arguments);
        };
      },
    });
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  const events = [];
  cdp.on('Tracing.dataCollected', ({value}) => events.push(...value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {includedCategories: ['devtools.timeline', 'v8', 'v8.wasm', 'blink.user_timing',
                                       'loading', 'disabled-by-default-devtools.timeline',
                                       'disabled-by-default-devtools.screenshot', 'gpu',
                                       'disabled-by-default-v8.compile', 'blink', 'toplevel']},
  });
  await page.goto(server.url, {waitUntil: 'commit'});
  await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint')[0],
                             null, {polling: 'raf', timeout: 60000});
  await page.mouse.click(kViewport.width / 2, kViewport.height / 2);
  await page.waitForFunction(() => performance.getEntriesByName('game: first picture drawn')[0],
                             null, {timeout: 60000});
  await page.waitForTimeout(300);
  const marks = await page.evaluate(() => [
    ...performance.getEntriesByType('paint'), ...performance.getEntriesByType('mark'),
    ...performance.getEntriesByType('resource')].map((e) => ({name: e.name, type: e.entryType,
                                                               start: e.startTime,
                                                               end: e.responseEnd})));
  await cdp.send('Tracing.end');
  await done;
  await context.close();
  if (round === 0) continue;
  if (keep) writeFileSync(keep, JSON.stringify({traceEvents: events}));

  // The renderer's main thread: the one with the navigation's marks.
  const navigation = events.find((e) => e.name === 'navigationStart' && e.args?.data?.isLoadingMainFrame &&
                                        e.args.data.documentLoaderURL?.startsWith('http'));
  const zero = navigation.ts;
  const {pid, tid} = navigation;
  const at = (ts) => ((ts - zero) / 1000).toFixed(0).padStart(6);
  const main = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' && e.dur);
  const tasks = main.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
  console.log(`CPU slowed ${slowdown}x; the main thread's tasks of 16 ms and more:`);
  let shownUntil = 0;  // a task within one already shown (the scheduler's own wrapper) is not
  for (const task of tasks.sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
    if (task.dur < 16000 || task.ts < shownUntil) continue;
    shownUntil = task.ts + task.dur;
    const inside = main.filter((e) => e !== task && e.ts >= task.ts &&
                                      e.ts + e.dur <= task.ts + task.dur && e.dur >= 4000 &&
                                      !/RunTask/.test(e.name));
    const what = inside.sort((a, b) => b.dur - a.dur).slice(0, 5).map((e) => {
      const d = e.args?.data || {};
      const detail = d.url ? ` ${path.basename(d.url)}` : d.type ? ` ${d.type}` :
                     d.functionName ? ` ${d.functionName}` : '';
      return `${e.name}${detail} ${(e.dur / 1000).toFixed(0)}`;
    });
    console.log(`${at(task.ts)} +${(task.dur / 1000).toFixed(0).padStart(4)}  ${what.join('; ')}`);
  }
  for (const e of events) {
    if (e.pid !== pid) continue;
    if (e.name === 'EventDispatch' && ['click', 'mousedown', 'mouseup'].includes(e.args?.data?.type))
      console.log(`${at(e.ts)} ${e.args.data.type} dispatched (${(e.dur / 1000).toFixed(1)} ms)`);
    if (e.name === 'FireAnimationFrame' && e.ph === 'X' && e.dur > 8000)
      console.log(`${at(e.ts)} animation frame ${(e.dur / 1000).toFixed(0)} ms`);
  }
  for (const m of marks.sort((a, b) => a.start - b.start)) {
    const end = m.type === 'resource' ? ` to ${m.end.toFixed(0)}` : '';
    console.log(`${m.start.toFixed(0).padStart(6)} ${m.type} ${path.basename(m.name)}${end}`);
  }
}
await browser.close();
await server.close();
