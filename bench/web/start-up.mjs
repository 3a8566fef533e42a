// Opens the game's page and the bare SDL2 page in turn, each in a fresh browser context (empty
// cache), ROUNDS times, and prints the medians:
// - the page's first paint (the splash picture and its line, before any gesture), and the bytes
//   transferred by then;
// - the game's first picture (its splash on the canvas) after a click made as soon as the page
//   has painted, and the bytes transferred by then; the bare page's first presented frame;
// - the size of the game's wasm.
// Times are from the start of navigation. Usage: node start-up.mjs SITE BARE_SITE ROUNDS
import {statSync} from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {serve} from '../../tests/web/server.js';

const require = createRequire(path.resolve('tests/web/package.json'));
const {chromium} = require('playwright-core');
const [site, bareSite, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 7);

// Bytes of the document and every resource that had arrived by `time`.
const bytesBy = (page, time) => page.evaluate((t) => {
  const entries = [...performance.getEntriesByType('navigation'),
                   ...performance.getEntriesByType('resource')];
  return entries.filter((e) => e.responseEnd <= t).reduce((sum, e) => sum + e.transferSize, 0);
}, time);

async function gameRound(browser, url) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  await page.goto(url, {waitUntil: 'commit'});
  const paint = await (await page.waitForFunction(() => {
    const entry = performance.getEntriesByName('first-contentful-paint')[0];
    return entry && entry.startTime;
  }, null, {polling: 'raf'})).jsonValue();
  await page.click('#waiting');
  const picture = await (await page.waitForFunction(
      () => window.Module && Module.calledRun && Module._brumvik_screen() === 2 &&
            performance.now(), null, {polling: 'raf', timeout: 60000})).jsonValue();
  const result = {paint, paintBytes: await bytesBy(page, paint), picture,
                  pictureBytes: await bytesBy(page, picture)};
  await context.close();
  return result;
}

async function bareRound(browser, url) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  await page.goto(url, {waitUntil: 'commit'});
  const frame = await (await page.waitForFunction(() => window.bareFirstFrame, null,
                                                  {polling: 'raf', timeout: 60000})).jsonValue();
  const result = {frame, frameBytes: await bytesBy(page, frame)};
  await context.close();
  return result;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (x) => `${Math.round(x)} ms`;
const mb = (x) => `${(x / 1e6).toFixed(2)} MB`;

const game = await serve(path.resolve(site));
const bare = await serve(path.resolve(bareSite));
const browser = await chromium.launch({
  executablePath: process.env.BRUMVIK_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const games = [], bares = [];
for (let i = 0; i < rounds; ++i) {
  games.push(await gameRound(browser, game.url));
  bares.push(await bareRound(browser, bare.url + 'bare.html'));
  const g = games.at(-1), b = bares.at(-1);
  console.log(`round ${i + 1}: page painted ${ms(g.paint)} (${mb(g.paintBytes)}), ` +
              `game's first picture ${ms(g.picture)} (${mb(g.pictureBytes)}), ` +
              `bare SDL2 first frame ${ms(b.frame)} (${mb(b.frameBytes)})`);
}
await browser.close();
await game.close();
await bare.close();

const m = (list, key) => median(list.map((r) => r[key]));
console.log(`\nmedians of ${rounds} rounds:`);
console.log(`page painted (splash picture and its line): ${ms(m(games, 'paint'))}, ` +
            `${mb(m(games, 'paintBytes'))} transferred`);
console.log(`game's first picture after a click at that paint: ${ms(m(games, 'picture'))}, ` +
            `${mb(m(games, 'pictureBytes'))} transferred`);
console.log(`bare SDL2 page's first frame: ${ms(m(bares, 'frame'))}, ` +
            `${mb(m(bares, 'frameBytes'))} transferred`);
console.log(`game's first picture / bare first frame: ` +
            `${(m(games, 'picture') / m(bares, 'frame')).toFixed(2)}x`);
console.log(`wasm, gzipped as the page fetches it: ` +
            `${mb(statSync(path.join(site, 'brumvik.wasm.gz')).size)}`);
