// The page as a modest phone runs it: a touch screen held sideways (844 x 390 CSS pixels at a
// pixel ratio of 3), Chromium's CPU slowed 4 times through the DevTools protocol. Each round is
// a fresh context (empty cache, no service worker yet) and prints:
// - the page's first paint, and the game's first picture after a tap made at that paint;
// - the race's frame times (the page's own animation frames while the car drives without
//   rocks): median and 95th percentile;
// - the bytes of the whole session, as the server sent them: the page, the game, everything the
//   service worker fetched for later, and the music the session played.
// Usage: node phone.mjs SITE ROUNDS
import path from 'node:path';
import {createRequire} from 'node:module';
import {serve} from '../../tests/web/server.js';

const require = createRequire(path.resolve('tests/web/package.json'));
const {chromium} = require('playwright-core');
const [site, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const kSplash = 2, kTitle = 3, kSelect = 4, kAsk = 1, kPlay = 5;
const kRaceFrames = 300;

const screen = (page) => page.evaluate(() => Module._brumvik_screen());
async function waitForScreen(page, wanted) {
  await page.waitForFunction((n) => window.Module && Module.calledRun &&
                                    Module._brumvik_screen() === n, wanted,
                             {polling: 50, timeout: 120000});
}
// Taps until the screen shows: a screen just opened ignores input for a moment.
async function tapUntil(page, x, y, wanted) {
  for (let taps = 0; await screen(page) !== wanted; ++taps) {
    if (taps >= 60) throw new Error(`screen ${await screen(page)} after ${taps} taps`);
    await page.touchscreen.tap(x, y);
    try {
      await waitForScreen(page, wanted);
    } catch {
    }
  }
}

async function round(browser, server) {
  const context = await browser.newContext({viewport: {width: 844, height: 390},
                                            hasTouch: true, isMobile: true,
                                            deviceScaleFactor: 3});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  const sentBefore = server.log.reduce((sum, e) => sum + e.bytes, 0);
  await page.goto(server.url, {waitUntil: 'commit'});
  const paint = await (await page.waitForFunction(() => {
    const entry = performance.getEntriesByName('first-contentful-paint')[0];
    return entry && entry.startTime;
  }, null, {polling: 'raf', timeout: 120000})).jsonValue();
  await page.touchscreen.tap(422, 195);
  const picture = await (await page.waitForFunction(
      (n) => window.Module && Module.calledRun && Module._brumvik_screen() === n &&
             performance.now(), kSplash, {polling: 'raf', timeout: 120000})).jsonValue();
  // "Играть", the orange car, "без камней": a race with nothing to crash into.
  await waitForScreen(page, kTitle);
  await tapUntil(page, 422, 181, kSelect);
  await tapUntil(page, 593, 230, kAsk);
  await tapUntil(page, 422, 254, kPlay);
  const frames = await page.evaluate((count) => new Promise((resolve) => {
    const times = [];
    let last;
    const next = (now) => {
      if (last !== undefined) times.push(now - last);
      last = now;
      times.length < count ? requestAnimationFrame(next) : resolve(times);
    };
    requestAnimationFrame(next);
  }), kRaceFrames);
  // What the service worker fetches for later is in by the time it is active.
  await page.evaluate(async () => {
    if (navigator.serviceWorker && await navigator.serviceWorker.getRegistration()) {
      await navigator.serviceWorker.ready;
    }
  });
  const session = server.log.reduce((sum, e) => sum + e.bytes, 0) - sentBefore;
  await context.close();
  return {paint, picture, median: quantile(frames, 0.5), p95: quantile(frames, 0.95), session};
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
const ms = (x) => `${Math.round(x)} ms`;
const ms1 = (x) => `${x.toFixed(1)} ms`;
const mb = (x) => `${(x / 1e6).toFixed(2)} MB`;

const server = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.BRUMVIK_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const results = [];
for (let i = 0; i < rounds; ++i) {
  const r = await round(browser, server);
  results.push(r);
  console.log(`round ${i + 1}: painted ${ms(r.paint)}, first picture ${ms(r.picture)}, ` +
              `race frames ${ms1(r.median)} median, ${ms1(r.p95)} 95th percentile, ` +
              `session ${mb(r.session)}`);
}
await browser.close();
await server.close();
const m = (key) => quantile(results.map((r) => r[key]), 0.5);
console.log(`\nmedians of ${rounds} rounds, 844x390 at 3x, touch, CPU slowed 4x:`);
console.log(`page painted: ${ms(m('paint'))}; game's first picture after a tap at that paint: ` +
            `${ms(m('picture'))}`);
console.log(`race frame times: median ${ms1(m('median'))}, 95th percentile ${ms1(m('p95'))}`);
console.log(`bytes of the whole session: ${mb(m('session'))}`);
