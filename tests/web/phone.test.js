// The page on a phone, touch only (not a single key is pressed here): held upright it stands the
// game still and asks to turn the phone, it never zooms, scrolls or reloads under a finger, it
// draws in the screen's own pixels, and once visited it plays offline, a new build replacing the
// old one whole.
//
//   node --test tests/web/phone.test.js        (tools/build-web first)
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {promises as fs} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {eachAtOnce, errors, frames, kAll, kAtOnce, kPlay, kSplash, kTitle, litShare, openPage,
        phone, screen, server, site, tapIntoRace, waitForScreen, watch} from './game-page.js';
import {serve} from './server.js';

describe('the page on a phone', kAtOnce, () => {
  const kSideways = {width: 844, height: 390}, kUpright = {width: 390, height: 844};
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

  // Started either way, the frame is laid out for the phone held sideways.
  test('held upright the game stands still behind a picture of the phone turning; sideways it ' +
       'plays', kAll, (t) => eachAtOnce(
           t, [kSideways, kUpright], (start) => `started ${start.width} x ${start.height}`,
           async (start) => {
    const context = await phone(start);
    const page = await openPage(context);
    await page.waitForLoadState('load');
    assert.equal(await page.isVisible('#turn'), start === kUpright);
    await page.touchscreen.tap(195, 195);  // the gesture, on the waiting screen or the picture
    await page.setViewportSize(kUpright);
    assert.ok(await page.isVisible('#turn'), 'the picture of the phone turning');
    assert.equal(await page.textContent('#turn .line'), 'Поверните телефон');
    await waitForScreen(page, kSplash);
    await frames(page, 300);  // a splash let run would have opened the title long before
    assert.equal(await screen(page), kSplash);

    await page.setViewportSize(kSideways);
    assert.equal(await page.isVisible('#turn'), false);
    await waitForScreen(page, kTitle);
    assert.ok(await litShare(page) > 0.95, 'the title fills the screen');
    assert.deepEqual(errors(page), []);
    await context.close();
  }));

  // A browser here answers the page's requests as it likes; the game plays on whatever it says.
  test('the first tap asks for fullscreen and the sideways screen; a refusal is harmless', kAll,
       (t) => {
    const cases = [
      {answer: 'yes', asked: ['fullscreen', 'landscape']},
      {answer: 'no', asked: ['fullscreen', 'landscape']},
      {answer: 'none', asked: []},  // an iPhone: neither can be asked for
    ];
    return eachAtOnce(t, cases, (c) => `the answer ${c.answer}`, async ({answer, asked}) => {
      const context = await phone();
      await context.addInitScript((answer) => {
        window.asked = [];
        const reply = (what) => {
          asked.push(what);
          return answer === 'yes' ? Promise.resolve()
                                  : Promise.reject(new DOMException('Not now.', 'NotAllowedError'));
        };
        const fullscreen =
            answer === 'none' ? undefined : function() { return reply('fullscreen'); };
        const lock = answer === 'none' ? undefined : function(to) { return reply(to); };
        Object.defineProperty(Element.prototype, 'requestFullscreen', {value: fullscreen});
        Object.defineProperty(ScreenOrientation.prototype, 'lock', {value: lock});
      }, answer);
      const page = await openPage(context);
      await page.waitForLoadState('load');
      await page.touchscreen.tap(422, 195);
      await waitForScreen(page, kTitle);
      await page.touchscreen.tap(20, 370);  // a later tap asks nothing
      await frames(page, 10);
      assert.deepEqual(await page.evaluate(() => window.asked), asked, answer);
      assert.deepEqual(errors(page), [], answer);
      await context.close();
    });
  });

  // Touches as a finger makes them, through the browser's own input (playwright only taps): each
  // step lists the fingers down, by their places.
  async function touch(page, steps) {
    const cdp = await page.context().newCDPSession(page);
    let down = 0;
    for (const fingers of steps) {
      const touchPoints = fingers.map(([x, y], id) => ({x, y, id}));
      const type = !fingers.length ? 'touchEnd' : !down ? 'touchStart' : 'touchMove';
      await cdp.send('Input.dispatchTouchEvent', {type, touchPoints});
      down = fingers.length;
    }
    await cdp.detach();
  }

  const line = (from, to, count = 8) => Array.from({length: count + 1}, (_, i) => [
    from[0] + (to[0] - from[0]) * i / count, from[1] + (to[1] - from[1]) * i / count]);

  // Each starts off the title's menu (at its sides), where a touch does nothing in the game.
  const kGestures = {
    'a swipe up': [...line([80, 350], [80, 20]).map((p) => [p]), []],
    'a swipe down from the top (pull to refresh)':
        [...line([780, 5], [780, 380]).map((p) => [p]), []],
    'a swipe sideways': [...line([800, 370], [20, 370]).map((p) => [p]), []],
    'a pinch': [...line([100, 150], [100, 10]).map((p, i) => [p, line([100, 250], [100, 380])[i]]),
                []],
    'a double tap': [[[80, 80]], [], [[80, 80]], []],
  };

  // Each on a phone of its own, as its first touch (on the waiting screen), then on the game.
  test('swipes, a pinch and a double tap neither scroll, zoom nor reload the page', kAll,
       (t) => eachAtOnce(t, Object.entries(kGestures), ([name]) => name, async ([name, steps]) => {
    const context = await phone();
    const page = await openPage(context);
    await page.waitForLoadState('load');
    await page.evaluate(() => window.sameVisit = true);
    const still = () => page.evaluate(() => ({
      scale: visualViewport.scale, scroll: [scrollX, scrollY],
      viewport: [visualViewport.offsetLeft, visualViewport.offsetTop],
      selected: getSelection().toString(), sameVisit: window.sameVisit,
      }));
      const unmoved = {scale: 1, scroll: [0, 0], viewport: [0, 0], selected: '', sameVisit: true};
      await touch(page, steps);
      await frames(page, 30);  // a zoom or a scroll would be under way by then
      assert.deepEqual(await still(), unmoved, `${name} on the waiting screen`);
      await waitForScreen(page, kTitle);
      await touch(page, steps);
      await frames(page, 30);
      assert.deepEqual(await still(), unmoved, `${name} on the title`);
      // A long press opens no menu.
      const opened = await page.evaluate(() => document.getElementById('canvas').dispatchEvent(
          new MouseEvent('contextmenu', {bubbles: true, cancelable: true})));
      assert.equal(opened, false);
      assert.deepEqual(errors(page), [], name);
      await context.close();
  }));

  test('on a screen of 3 pixels to a point the game draws in all of them, and taps land right',
       async () => {
    const context = await phone({deviceScaleFactor: 3});
    const page = await openPage(context);
    await waitForScreen(page, kSplash);
    const pixels = () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return [canvas.width, canvas.height, canvas.clientWidth * 3, canvas.clientHeight * 3];
    });
    assert.deepEqual(await pixels(), [2532, 1170, 2532, 1170]);
    await tapIntoRace(page);
    assert.deepEqual(await pixels(), [2532, 1170, 2532, 1170]);
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  // A notch on the left, a rounded corner's strip at the bottom: the frame keeps clear of both.
  test('the frame keeps clear of a notch', async () => {
    const context = await phone({deviceScaleFactor: 2});
    const page = watch(await context.newPage());
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {left: 47, bottom: 21}});
    await page.goto(server.url);
    await page.waitForLoadState('load');
    await page.touchscreen.tap(422, 195);
    await waitForScreen(page, kTitle);
    const frame = await page.evaluate(() => {
      const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
      return {x: box.x, y: box.y, width: box.width, height: box.height,
              pixels: [canvas.width, canvas.height]};
    });
    assert.deepEqual(frame, {x: 47, y: 0, width: 797, height: 369, pixels: [1594, 738]});
    assert.ok(await litShare(page, {x: 47, y: 0, width: 797, height: 369}) > 0.95,
              'the title fills the frame');
    assert.ok(await litShare(page, {x: 0, y: 0, width: 47, height: 390}) < 0.01, 'the notch');
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  // Browsers hold a page's sound back until the player's first gesture; this one lets any page
  // play, so the page here gets a sound device that waits for a gesture as a phone's does.
  test('the sound starts at the first touch', async () => {
    const context = await phone();
    await context.addInitScript(() => {
      const Real = window.AudioContext;
      window.AudioContext = window.webkitAudioContext = class extends Real {
        #waiting = true;
        get state() { return this.#waiting ? 'suspended' : super.state; }
        resume() {
          if (navigator.userActivation.isActive) this.#waiting = false;
          return super.resume();
        }
      };
    });
    const page = await openPage(context);
    await page.waitForLoadState('load');
    assert.equal(await page.textContent('#waiting p'), 'Коснитесь экрана');
    await page.waitForFunction(() => window.Module && Module.SDL2 && Module.SDL2.audioContext);
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
    await page.touchscreen.tap(422, 195);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    await waitForScreen(page, kTitle);
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  // The service worker is in charge once installed: every file of the build is kept. Returns the
  // build's cache and what it holds. (A worker that fails to install would leave the test waiting:
  // the tests of the worker have a time limit.)
  const kWorkerLimit = {timeout: 180000};
  async function kept(page) {
    return page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      if (registration.active.state !== 'activated') {
        await new Promise((resolve) => registration.active.addEventListener('statechange', () => {
          if (registration.active.state === 'activated') resolve();
        }));
      }
      const names = await caches.keys();
      const files = names.length === 1 ? await (await caches.open(names[0])).keys() : [];
      return {names, files: files.map((r) => new URL(r.url).pathname.slice(1)).sort()};
    });
  }

  // The states of the context's service workers as the browser keeps them (the DevTools
  // protocol's, read through a blank page, which is no page of the site): waitForNoneWaiting()
  // returns once no new build waits to take over.
  async function workerStates(context) {
    const blank = await context.newPage();
    const cdp = await context.newCDPSession(blank);
    const versions = new Map();
    cdp.on('ServiceWorker.workerVersionUpdated',
           (update) => update.versions.forEach((v) => versions.set(v.versionId, v.status)));
    await cdp.send('ServiceWorker.enable');
    return {
      async waitForNoneWaiting() {
        for (const deadline = Date.now() + 60000;
             !versions.size || [...versions.values()].includes('installed');) {
          assert.ok(Date.now() < deadline, `the workers' states: ${[...versions.values()]}`);
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      },
      close: () => blank.close(),
    };
  }

  async function siteFiles(folder) {
    const all = await fs.readdir(folder, {recursive: true, withFileTypes: true});
    return all.filter((e) => e.isFile())
        .map((e) => path.relative(folder, path.join(e.parentPath, e.name)))
        .filter((f) => !f.startsWith('tools/') && f !== 'sw.js').sort();
  }

  test('installable: a manifest the browser accepts, sideways and fullscreen', async () => {
    const context = await phone();
    const page = await openPage(context);
    await page.waitForLoadState('load');
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const app = JSON.parse(manifest.data);
    assert.equal(app.name, 'Brumvik!');
    assert.equal(app.display, 'fullscreen');
    assert.equal(app.orientation, 'landscape');
    for (const icon of app.icons) {
      const answer = await page.request.get(new URL(icon.src, manifest.url).href);
      assert.equal(answer.status(), 200, icon.src);
    }
    // What would keep it from being installed, but for the test's private window.
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
    await context.close();
  });

  test('once visited, the game plays offline, the race\'s music and all', kWorkerLimit,
       async () => {
    const context = await phone();
    const page = await openPage(context);
    const {names, files} = await kept(page);
    assert.equal(names.length, 1);
    assert.deepEqual(files, await siteFiles(site));

    await context.setOffline(true);
    await page.reload();
    page.messages.length = 0;
    await tapIntoRace(page);
    assert.equal(await screen(page), kPlay);
    // The race's track arrives in the game's files, from the kept copy.
    const track = await page.waitForFunction(() => {
      const found = Module.FS.readdir('/share/brumvik/sounds').find((f) => /^game\./.test(f));
      return found && performance.getEntriesByType('resource')
                          .find((e) => e.name.endsWith('/share/brumvik/sounds/' + found));
    }, null, {polling: 100, timeout: 30000}).then((h) => h.jsonValue());
    assert.equal(track.responseStatus, 200);
    assert.ok(track.workerStart > 0, 'served by the service worker');
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  // A copy of the site stands for the server: visited, then given a new build (a changed page,
  // listed again as tools/build-web lists it), then visited again, twice over.
  test('a new build replaces the old one whole at the next visit', kWorkerLimit, async () => {
    const copy = await fs.mkdtemp(path.join(os.tmpdir(), 'brumvik-site-'));
    const copied = await serve(copy);
    try {
      await fs.cp(site, copy, {recursive: true});
      const index = path.join(copy, 'index.html'), first = await fs.readFile(index, 'utf8');
      const build = async (mark) => {
        await fs.writeFile(index, first.replace('<title>', `<meta name="build" content="${mark}">
  <title>`));
        return 'brumvik-' +
               execFileSync(path.join(root, 'tools/web/offline-files'), [copy]).toString().trim();
      };
      const context = await phone();
      const visit = async (waitUntil = 'load') => {
        const page = watch(await context.newPage());
        await page.goto(copied.url, {waitUntil});
        return page;
      };
      const mark = (page) =>
          page.evaluate(() => document.querySelector('meta[name=build]')?.content);
      const served = (page) => page.evaluate(async () => (await (await fetch('index.html')).text())
                                                      .match(/name="build" content="(\w)"/)?.[1]);
      let page = await visit();
      await kept(page);
      await page.close();

      // The old build is served first; it finds the new one, and with the game not started yet the
      // page loads itself again from the new build.
      const b = await build('B');
      page = await visit();
      await page.waitForFunction(() => document.querySelector('meta[name=build]'), null,
                                 {polling: 100, timeout: 60000});
      assert.deepEqual(await kept(page), {names: [b], files: await siteFiles(copy)});
      assert.equal(await served(page), 'B');
      assert.deepEqual(errors(page), []);
      await page.close();

      // Found while the game is played, the new build waits: the page goes on with its own files.
      const c = await build('C');
      page = await visit('domcontentloaded');  // the player taps as soon as the page is there
      await page.touchscreen.tap(422, 195);
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        while (!registration.waiting) {
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      });
      assert.equal(await mark(page), 'B');
      assert.equal(await served(page), 'B');
      assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), [b, c].sort());
      // With the last page of the old build closed, the new build takes over, and the next visit
      // is the new build's, whole. (The test waits for it to take over: a visit in the moment
      // the browser lets the old worker go may be served by the old one, and then stays the old
      // build's, whole, until its own end.)
      const workers = await workerStates(context);
      await page.close();
      await workers.waitForNoneWaiting();
      await workers.close();
      page = await visit();
      await page.waitForFunction(() => document.readyState === 'complete');
      assert.equal(await mark(page), 'C');
      assert.deepEqual(await kept(page), {names: [c], files: await siteFiles(copy)});
      assert.equal(await served(page), 'C');
      assert.deepEqual(errors(page), []);
      await context.close();
    } finally {
      await copied.close();
      await fs.rm(copy, {recursive: true, force: true});
    }
  });
});
