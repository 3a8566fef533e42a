// The web build in a real browser: Debian's chromium, headless, driven by playwright-core,
// against build/web/ served as plain static files from 127.0.0.1 (or from BRUMVIK_WEB_URL, any
// server of it: python3 -m http.server -d build/web). Each test waits for what the game shows
// (the screen it reports, a picture painted), never for a time.
//
//   node --test tests/web/        (tools/build-web first; tools/test runs both)
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from './server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(here, '../../build/web');

// The game's screens by their number (its own order).
const kSplash = 2, kTitle = 3, kSelect = 4, kAsk = 1, kPlay = 5, kRecords = 6, kEnterName = 7;

let server, browser;

before(async () => {
  server = process.env.BRUMVIK_WEB_URL ? {url: process.env.BRUMVIK_WEB_URL, close() {}}
                                       : await serve(site);
  browser = await chromium.launch({
    executablePath: process.env.BRUMVIK_CHROMIUM || '/usr/bin/chromium',
    // WebGL in software, as on a machine without a graphics card.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A page of its own (its own storage), with what it says on the console kept.
async function openPage(context) {
  const page = await (context || await browser.newContext({viewport: {width: 1280, height: 720}}))
      .newPage();
  page.messages = [];
  page.on('console', (m) => page.messages.push({type: m.type(), text: m.text()}));
  page.on('pageerror', (e) => page.messages.push({type: 'pageerror', text: e.message}));
  await page.goto(server.url);
  return page;
}

const screen = (page) => page.evaluate(() => Module._brumvik_screen());
const records = (page) => page.evaluate(() => UTF8ToString(Module._brumvik_records()));

// Presses the key until the game shows the screen: a screen just opened ignores keys for a
// moment (its key lock), as it does on the desktop.
async function pressUntil(page, key, wanted) {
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

// Taps the point until the game shows the screen, as pressUntil does with a key.
async function tapUntil(page, x, y, wanted) {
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

async function waitForScreen(page, wanted) {
  await page.waitForFunction((n) => window.Module && Module.calledRun &&
                                    Module._brumvik_screen() === n, wanted,
                             {polling: 50, timeout: 60000});
}

// The share of pixels of the page's picture that are not black.
async function litShare(page) {
  const shot = await page.screenshot({type: 'png'});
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

// What the page gives the game, counted in its own painted frames rather than in time.
const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
  let seen = 0;
  const next = () => ++seen >= n ? resolve() : requestAnimationFrame(next);
  requestAnimationFrame(next);
}), count);

const errors = (page) => page.messages.filter((m) => m.type === 'error' || m.type === 'pageerror');

test('the page holds the game behind its splash picture until a gesture, then it plays',
     async () => {
  const page = await openPage();
  await page.waitForLoadState('load');
  assert.ok(await page.isVisible('#waiting'), 'the splash picture and its line');
  assert.equal(await page.textContent('#waiting p'), 'click or press a key');
  // The game starts behind it as soon as its files are in, and goes no further than its first
  // screen while held.
  await waitForScreen(page, kSplash);
  await frames(page, 300);  // a splash let run would have opened the title long before
  assert.equal(await screen(page), kSplash);
  assert.ok(await page.isVisible('#waiting'));

  await page.mouse.click(640, 360);
  assert.equal(await page.isVisible('#waiting'), false);
  // Whether the browser had held the game's sound back until now is its own policy (it varies
  // with what it knows of the site); from the gesture on, the sound runs.
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
  await waitForScreen(page, kTitle);
  assert.ok(await litShare(page) > 0.95, 'the title fills the window');
  assert.deepEqual(errors(page), []);
  // The title's music was fetched when it was first played; the race's was not.
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
                                                .map((e) => new URL(e.name).pathname));
  assert.ok(fetched.includes('/share/brumvik/sounds/menu.wav'), fetched.join(' '));
  assert.ok(!fetched.includes('/share/brumvik/sounds/game.wav'), fetched.join(' '));
  await page.context().close();
});

// The browser stops painting a hidden tab altogether; one that is hidden but still painted (as
// some browsers do for a while) must leave the game standing still too, as a window in the
// background does on the desktop.
test('a hidden tab stands the game still; shown again, it plays on', async () => {
  const page = await openPage();
  await page.keyboard.press('Enter');
  await waitForScreen(page, kSplash);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                        configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await frames(page, 300);  // a splash let run would have opened the title long before
  assert.equal(await screen(page), kSplash);
  await setHidden(false);
  await waitForScreen(page, kTitle);
  assert.deepEqual(errors(page), []);
  await page.context().close();
});

test('keys take the game from the title to a race, and the page does not scroll', async () => {
  const page = await openPage();
  await page.keyboard.press('Enter');  // the gesture: starts the game
  await waitForScreen(page, kTitle);
  await pressUntil(page, 'Enter', kSelect);  // "Играть"
  await pressUntil(page, 'Enter', kAsk);  // the car
  await pressUntil(page, 'Enter', kPlay);  // rocks: yes
  await page.keyboard.down('ArrowDown');
  await page.keyboard.up('ArrowDown');
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
  assert.ok(await litShare(page) > 0.95, 'the race fills the window');
  assert.deepEqual(errors(page), []);
  await page.context().close();
});

// A phone held sideways, touch only. The frame is laid out at 844 x 390: "Играть" at
// (422, 181), the orange car at (593, 230), "с камнями" at (422, 179).
test('on a phone, taps take the game from the waiting screen through the menus into a race',
     async () => {
  const context = await browser.newContext({viewport: {width: 844, height: 390},
                                            hasTouch: true, isMobile: true,
                                            deviceScaleFactor: 1});
  const page = await openPage(context);
  await page.waitForLoadState('load');
  await page.touchscreen.tap(422, 195);  // the gesture: starts the game
  await waitForScreen(page, kTitle);
  await tapUntil(page, 422, 181, kSelect);
  await tapUntil(page, 593, 230, kAsk);
  await tapUntil(page, 422, 179, kPlay);
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
  assert.deepEqual(errors(page), []);
  await context.close();
});

test('a record saved in a game survives a reload', async () => {
  const page = await openPage();
  await page.keyboard.press('Enter');
  await waitForScreen(page, kTitle);
  const before = await records(page);
  for (const wanted of [kSelect, kAsk, kPlay]) await pressUntil(page, 'Enter', wanted);
  // Full speed into the rocks, three times; any key (Down) goes on after each crash.
  await page.keyboard.down('ArrowRight');
  while (await screen(page) === kPlay) {
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(300);
  }
  await page.keyboard.up('ArrowRight');
  await waitForScreen(page, kEnterName);
  // The cursor stands on "done": an empty name is entered as "Игрок".
  await pressUntil(page, 'Enter', kRecords);
  const after = await records(page);
  assert.notEqual(after, before);
  assert.match(after, /^Игрок=\d+$/m);

  await page.reload();
  await page.keyboard.press('Enter');
  await waitForScreen(page, kTitle);
  assert.equal(await records(page), after);
  assert.deepEqual(errors(page), []);
  await page.context().close();
});

test('without the browser\'s storage the game plays on and says so once', async () => {
  const context = await browser.newContext({viewport: {width: 800, height: 600}});
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The page has no storage.', 'SecurityError'); },
    });
  });
  const page = await openPage(context);
  await page.keyboard.press('Enter');
  await waitForScreen(page, kTitle);
  const told = page.messages.filter((m) => m.text.includes('without saving'));
  assert.equal(told.length, 1, JSON.stringify(page.messages));
  assert.match(told[0].text, /this browser keeps nothing for the page/);
  await context.close();
});
