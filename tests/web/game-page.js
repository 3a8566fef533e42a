// What the web tests share: the site served and Debian's chromium launched once per test file,
// a page of its own for each test, and ways to wait for what the game shows (its screen, its
// painted frames) rather than for a time.
import {after, before} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from './server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const site = path.resolve(here, '../../build/web');
// Recorded replays, served beside the page at /replays/.
export const replays = path.resolve(here, '../replays');

// The game's screens by their number (its own order).
export const kSplash = 2, kTitle = 3, kSelect = 4, kAsk = 1, kPlay = 5, kRecords = 6,
    kEnterName = 7;

export let server, browser;

// A file's tests run two at a time, each on pages of its own: much of a test's time is the
// game's own pace (its splash, a race), and two pages keep a machine's two cores busy.
export const kAtOnce = {concurrency: Number(process.env.BRUMVIK_WEB_TESTS_AT_ONCE) || 2};

// A test of several cases runs them as many at a time, each a subtest named by its case.
export const kAll = kAtOnce;
export const eachAtOnce = (t, cases, name, body) =>
    Promise.all(cases.map((c) => t.test(name(c), () => body(c))));

before(async () => {
  server = process.env.BRUMVIK_WEB_URL ? {url: process.env.BRUMVIK_WEB_URL, close() {}}
                                       : await serve(site, {'/replays/': replays});
  browser = await chromium.launch({
    // Debian's chromium (or BRUMVIK_CHROMIUM), kept from raising its own priority (browser.sh).
    executablePath: path.join(here, 'browser.sh'),
    // WebGL in software, as on a machine without a graphics card; the page composited in
    // software too, not through that WebGL again: a quarter less of the processors' time a page.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-compositing'],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A browser window of its own (its own storage). Its pages are painted 30 times a second, as a
// slow phone paints them, rather than 60: the game keeps its pace by the clock whatever the rate,
// and software WebGL (no graphics card here) then draws each page with half a core, not one.
export async function newContext(options) {
  // A Russian browser unless the test says otherwise: the game's own language.
  const context = await browser.newContext({locale: 'ru-RU', ...options});
  await context.addInitScript(() => {
    const displayFrame = window.requestAnimationFrame.bind(window);
    window.displayFrame = displayFrame;
    window.requestAnimationFrame = (callback) => displayFrame(() => displayFrame(callback));
  });
  return context;
}

// A page of its own (its own storage), with what it says on the console kept. A small window
// unless the test asks for another: software WebGL's time goes with the pixels it draws.
export async function openPage(context) {
  context ||= await newContext({viewport: {width: 640, height: 360}});
  const page = watch(await context.newPage());
  await page.goto(server.url);
  return page;
}

// Keeps what the page says on the console.
export function watch(page) {
  page.messages = [];
  page.on('console', (m) => page.messages.push({type: m.type(), text: m.text()}));
  page.on('pageerror', (e) => page.messages.push({type: 'pageerror', text: e.message}));
  return page;
}

// A phone held sideways (phone()), its page taken into a race (tapIntoRace). Its context goes
// with it: close that.
export async function phoneIntoARace({withRocks = true} = {}) {
  const context = await phone();
  const page = await openPage(context);
  await tapIntoRace(page, {withRocks});
  return {context, page};
}

export const screen = (page) => page.evaluate(() => Module._brumvik_screen());
export const records = (page) => page.evaluate(() => UTF8ToString(Module._brumvik_records()));

// Presses the key until the game shows the screen: a screen just opened ignores keys for a
// moment (its key lock), as it does on the desktop.
export async function pressUntil(page, key, wanted) {
  for (let presses = 0; await screen(page) !== wanted; ++presses) {
    assert.ok(presses < 40, `screen ${await screen(page)} after ${presses} presses of ${key}`);
    await page.keyboard.press(key);
    try {
      await page.waitForFunction((n) => Module._brumvik_screen() === n, wanted,
                                 {polling: 50, timeout: 500});
    } catch {
    }
  }
}

// A line of the game's state, as the scripted runs print it ("Settings", "Game.GameMode"...).
export const state = (page, name) => page.evaluate(
    (n) => Module.ccall('brumvik_state', 'string', ['string'], [n]), name);

// Presses the key until the state's line matches, one press at a time: each waits for the line
// to change (or for half a second, when a key lock took the press) before the next, so that
// presses queued on a busy machine never carry the game past what was wanted.
export async function pressUntilState(page, key, name, wanted) {
  for (let presses = 0;; ++presses) {
    const before = await state(page, name);
    if (wanted.test(before)) return;
    assert.ok(presses < 40, `${before} after ${presses} presses of ${key}`);
    await page.keyboard.press(key);
    try {
      await page.waitForFunction(
          ([n, b]) => Module.ccall('brumvik_state', 'string', ['string'], [n]) !== b,
          [name, before], {polling: 50, timeout: 500});
    } catch {
    }
  }
}

// A phone, touch only: sideways at 844 x 390 unless told otherwise.
export const phone = ({width = 844, height = 390, deviceScaleFactor = 1} = {}) =>
    newContext({viewport: {width, height}, hasTouch: true, isMobile: true,
                        deviceScaleFactor});

// Taps the point until the game shows the screen, as pressUntil does with a key.
export async function tapUntil(page, x, y, wanted) {
  for (let taps = 0; await screen(page) !== wanted; ++taps) {
    assert.ok(taps < 40, `screen ${await screen(page)} after ${taps} taps at ${x} ${y}`);
    await page.touchscreen.tap(x, y);
    try {
      await page.waitForFunction((n) => Module._brumvik_screen() === n, wanted,
                                 {polling: 50, timeout: 500});
    } catch {
    }
  }
}

// From the waiting screen through the menus into a race, by taps on a phone held sideways at
// 844 x 390, where the frame lays out "Играть" at (422, 181), the orange car at (593, 230),
// "с камнями" at (422, 179) and "без камней" at (422, 254).
export async function tapIntoRace(page, {withRocks = true} = {}) {
  await page.waitForLoadState('load');
  await page.touchscreen.tap(422, 195);  // the gesture: starts the game
  await waitForScreen(page, kTitle);
  await tapUntil(page, 422, 181, kSelect);
  await tapUntil(page, 593, 230, kAsk);
  await tapUntil(page, 422, withRocks ? 179 : 254, kPlay);
}

// From the title through a race lost on the rocks, at full speed, to the name entry of its record:
// any key (Down) goes on after each crash.
export async function crashIntoARecord(page) {
  for (const wanted of [kSelect, kAsk, kPlay]) await pressUntil(page, 'Enter', wanted);
  await page.keyboard.down('ArrowRight');
  while (await screen(page) === kPlay) {
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(300);
  }
  await page.keyboard.up('ArrowRight');
  await waitForScreen(page, kEnterName);
}

// A real brumvik-board (BRUMVIK_BOARD, or this machine's build) serving the web build, with a
// database and a scratch folder in `folder`; stop() ends it by SIGTERM, and it must then end
// with status 0.
const board = process.env.BRUMVIK_BOARD || path.resolve(here, '../../build/test/bin/brumvik-board');
export async function startBoard(folder) {
  const child = spawn(board, ['--db', path.join(folder, 'board.sqlite'), '--web', site,
                              '--listen', '127.0.0.1:0', '--scratch', path.join(folder, 'scratch')],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (d) => log += d);
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const listening = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (listening) resolve(listening[1]);
    });
    child.on('exit', (code) => reject(new Error(`brumvik-board ended (${code}): ${log}`)));
  });
  const stop = async () => {
    const ended = new Promise((resolve) => child.on('exit', (code, signal) =>
      resolve({code, signal})));
    child.kill('SIGTERM');
    assert.deepEqual(await ended, {code: 0, signal: null}, log);
  };
  return {url, stop, log: () => log};
}

export async function waitForScreen(page, wanted) {
  await page.waitForFunction((n) => window.Module && Module.calledRun &&
                                    Module._brumvik_screen() === n, wanted,
                             {polling: 50, timeout: 60000});
}

// The share of pixels of the page's picture (or of a part of it) that are not black.
export async function litShare(page, clip) {
  const shot = await page.screenshot({type: 'png', clip});
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) lit += data[i] + data[i + 1] + data[i + 2] > 30;
    return lit / (data.length / 4);
  }, shot.toString('base64'));
}

// What the page gives the game, counted in the display's frames (60 a second) rather than in
// time.
export const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
  let seen = 0;
  const next = () => ++seen >= n ? resolve() : displayFrame(next);
  displayFrame(next);
}), count);

export const errors = (page) =>
    page.messages.filter((m) => m.type === 'error' || m.type === 'pageerror');
