// Opens the game's page and the bare SDL2 page in turn, each in a fresh browser context (empty
// cache), ROUNDS times, first with the CPU at full speed, then slowed 4 times through the
// DevTools protocol (both pages alike), and prints a table of medians:
// - the game's first picture: a click is made as soon as the page has painted, and the first
//   frame the browser shows after it whose middle row is not black is the game's picture on the
//   canvas. A frame that is the same as the last one before the click is still the page's
//   waiting screen and does not count. Frames are the browser's own screencast (each with the
//   time it was shown), so nothing reads the game's canvas while it runs; they are looked at
//   after the round;
// - the bare page's first frame after its first paint (its black background) that is not black
//   in the middle;
// - the bytes transferred by each of those moments (the responses' transfer sizes);
// - the page's first paint, and the size of the game's wasm.
// Times are from the start of navigation. Usage: node start-up.mjs SITE BARE_SITE ROUNDS
// With BRUMVIK_BENCH_FRAMES=DIR, each round's frames are written there to be looked at, named
// by the round and their time.
import {mkdirSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {serve} from '../../tests/web/server.js';

const require = createRequire(path.resolve('tests/web/package.json'));
const {chromium} = require('playwright-core');
const [site, bareSite, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const kViewport = {width: 1280, height: 720};
const kTimeout = 120000;

// Bytes of the document and every resource that had arrived by `time`.
const bytesBy = (page, time) => page.evaluate((t) => {
  const entries = [...performance.getEntriesByType('navigation'),
                   ...performance.getEntriesByType('resource')];
  return entries.filter((e) => e.responseEnd <= t).reduce((sum, e) => sum + e.transferSize, 0);
}, time);

// A fresh page with the CPU slowed `slowdown` times, whose every frame shown is kept (a small
// PNG and its time) in `frames`.
async function openPage(browser, slowdown) {
  const context = await browser.newContext({viewport: kViewport});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  const frames = [];
  cdp.on('Page.screencastFrame', ({data, metadata, sessionId}) => {
    frames.push({png: data, time: metadata.timestamp * 1000});  // ms since the epoch
    cdp.send('Page.screencastFrameAck', {sessionId}).catch(() => {});
  });
  await cdp.send('Page.startScreencast', {format: 'png', maxWidth: 320, maxHeight: 180});
  return {context, page, frames};
}

// The middle row of a screencast frame, as the browser decodes it: [r, g, b, a, ...].
const middleRow = (analyser, png) => analyser.evaluate(async (data) => {
  const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
  const canvas = new OffscreenCanvas(bitmap.width, 1);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, -Math.floor(bitmap.height / 2));
  return [...context.getImageData(0, 0, bitmap.width, 1).data];
}, png);
const black = (row) => row.every((v, i) => i % 4 === 3 || v === 0);
// The browser's own blank page, before the page paints anything.
const blank = (row) => row.every((v) => v === 255);

// The time, from the start of navigation, of the first frame shown after `after` whose middle
// row is not black and not the same as the last frame's before `after` (the page as it was
// then): looked for as the frames come in, until one is found.
async function firstPicture(page, analyser, frames, after) {
  const origin = await page.evaluate(() => performance.timeOrigin);
  const keep = process.env.BRUMVIK_BENCH_FRAMES;
  const deadline = Date.now() + kTimeout;
  let before = null;
  for (let seen = 0; Date.now() < deadline; await page.waitForTimeout(100)) {
    while (seen < frames.length && Date.now() < deadline) {
      const frame = frames[seen++];
      if (keep) {
        const name = `${new URL(page.url()).pathname.replace(/\W/g, '') || 'game'}-${label}`;
        mkdirSync(keep, {recursive: true});
        writeFileSync(path.join(keep, `${name}-${Math.round(frame.time - origin)}.png`),
                      Buffer.from(frame.png, 'base64'));
      }
      if (frame.time - origin <= after) {
        before = frame;
        continue;
      }
      const row = await middleRow(analyser, frame.png);
      if (!black(row) && !blank(row) &&
          (!before || row.join() !== (await middleRow(analyser, before.png)).join()))
        return frame.time - origin;
    }
  }
  throw new Error(`no picture in the ${frames.length} frames shown`);
}

async function gameRound(browser, analyser, url, slowdown) {
  const {context, page, frames} = await openPage(browser, slowdown);
  await page.goto(url, {waitUntil: 'commit'});
  const paint = await (await page.waitForFunction(() => {
    const entry = performance.getEntriesByName('first-contentful-paint')[0];
    return entry && entry.startTime;
  }, null, {polling: 'raf', timeout: kTimeout})).jsonValue();
  // The middle of the page, whatever is there: the waiting screen now, maybe not later.
  const click = await page.evaluate(() => performance.now());
  await page.mouse.click(kViewport.width / 2, kViewport.height / 2);
  const picture = await firstPicture(page, analyser, frames, click);
  const result = {paint, paintBytes: await bytesBy(page, paint), click, picture,
                  pictureBytes: await bytesBy(page, picture)};
  await context.close();
  return result;
}

async function bareRound(browser, analyser, url, slowdown) {
  const {context, page, frames} = await openPage(browser, slowdown);
  await page.goto(url, {waitUntil: 'commit'});
  // Its first frame that is neither black nor the browser's blank page. (Waiting for its first
  // paint first could miss a picture that came with that paint, on a busy machine.)
  const picture = await firstPicture(page, analyser, frames, 0);
  const result = {picture, pictureBytes: await bytesBy(page, picture)};
  await context.close();
  return result;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};
const ms = (x) => `${Math.round(x)} ms`;
const mb = (x) => `${(x / 1e6).toFixed(2)} MB`;

const game = await serve(path.resolve(site));
const bare = await serve(path.resolve(bareSite));
const browser = await chromium.launch({
  executablePath: process.env.BRUMVIK_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const analyser = await (await browser.newContext()).newPage();
const settings = [];
let label = '';  // the round's, for the frames kept
for (const slowdown of [1, 4]) {
  const cpu = slowdown === 1 ? 'full speed' : `slowed ${slowdown}x`;
  const games = [], bares = [];
  // Round 0 warms the browser up (its first pages start much slower) and is not counted.
  for (let i = 0; i <= rounds; ++i) {
    label = `${slowdown}x-${i}`;
    // Taking turns, so a slow spell of the machine falls on both alike.
    const order = i % 2 ? ['bare', 'game'] : ['game', 'bare'];
    const r = {};
    for (const which of order) {
      r[which] = which === 'game' ? await gameRound(browser, analyser, game.url, slowdown)
                                  : await bareRound(browser, analyser, bare.url + 'bare.html',
                                                    slowdown);
    }
    console.log(`CPU ${cpu}, ${i ? `round ${i}` : 'warm-up'}: page painted ${ms(r.game.paint)} ` +
                `(${mb(r.game.paintBytes)}), clicked ${ms(r.game.click)}, game's first picture ` +
                `${ms(r.game.picture)} (${mb(r.game.pictureBytes)}); bare SDL2 first frame ` +
                `${ms(r.bare.picture)} (${mb(r.bare.pictureBytes)})`);
    if (i) {
      games.push(r.game);
      bares.push(r.bare);
    }
  }
  settings.push({cpu, games, bares});
}
await browser.close();
await game.close();
await bare.close();

const m = (list, key) => median(list.map((r) => r[key]));
const goal = (met, text) => `${text}: ${met ? 'met' : 'NOT met'}`;
console.log(`\nmedians of ${rounds} rounds, 1280x720, fresh cache; times from the start of ` +
            `navigation:\n`);
console.log('| figure | CPU | game | bare SDL2 | game / bare | goal |');
console.log('|---|---|---|---|---|---|');
for (const {cpu, games, bares} of settings) {
  const ratio = m(games, 'picture') / m(bares, 'picture');
  console.log(`| first picture (a click at first paint; bare: its first frame) | ${cpu} | ` +
              `${ms(m(games, 'picture'))} | ${ms(m(bares, 'picture'))} | ${ratio.toFixed(2)}x | ` +
              `${goal(ratio <= 1.5, 'at most 1.5x')} |`);
}
for (const {cpu, games, bares} of settings) {
  const bytes = m(games, 'pictureBytes');
  console.log(`| bytes transferred by then | ${cpu} | ${mb(bytes)} | ` +
              `${mb(m(bares, 'pictureBytes'))} | - | ${goal(bytes <= 1.5e6, 'at most 1.5 MB')} |`);
}
for (const {cpu, games} of settings) {
  console.log(`| page painted (waiting screen) | ${cpu} | ${ms(m(games, 'paint'))}, ` +
              `${mb(m(games, 'paintBytes'))} | - | - | - |`);
}
console.log(`\nwasm, gzipped as the page fetches it: ` +
            `${mb(statSync(path.join(site, 'brumvik.wasm.gz')).size)}`);
