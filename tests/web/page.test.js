// The web build in a real browser: Debian's chromium, headless, driven by playwright-core,
// against build/web/ served as plain static files from 127.0.0.1 (or from BRUMVIK_WEB_URL, any
// server of it: python3 -m http.server -d build/web). Each test waits for what the game shows
// (the screen it reports, a picture painted), never for a time.
//
//   node --test tests/web/        (tools/build-web first; tools/test runs both)
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {promises as fs} from 'node:fs';
import path from 'node:path';
import {gunzipSync} from 'node:zlib';
import {crashIntoARecord, errors, frames, kAsk, kAtOnce, kPlay, kRecords, kSelect, kSplash,
        kTitle, litShare, newContext, openPage, phoneIntoARace, pressUntil, pressUntilState,
        records, screen, server, site, state, waitForScreen, watch} from './game-page.js';

describe('the page', kAtOnce, () => {
  test('the page holds the game behind its splash picture until a gesture, then it plays',
       async () => {
    const page = await openPage();
    await page.waitForLoadState('load');
    assert.ok(await page.isVisible('#waiting'), 'the splash picture and its line');
    assert.equal(await page.textContent('#waiting p'), 'Нажмите клавишу или щёлкните');
    // The game starts behind it as soon as its files are in, and goes no further than its first
    // screen while held.
    await waitForScreen(page, kSplash);
    await frames(page, 300);  // a splash let run would have opened the title long before
    assert.equal(await screen(page), kSplash);
    assert.ok(await page.isVisible('#waiting'));

    await page.mouse.click(320, 180);
    assert.equal(await page.isVisible('#waiting'), false);
    // Whether the browser had held the game's sound back until now is its own policy (it varies
    // with what it knows of the site); from the gesture on, the sound runs.
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    await waitForScreen(page, kTitle);
    assert.ok(await litShare(page) > 0.95, 'the title fills the window');
    assert.deepEqual(errors(page), []);
    // The pictures and sounds came from the server behind the game, the race's music among
    // them before any race: a track is in before it is first played.
    const fetched = () => page.evaluate(() => performance.getEntriesByType('resource')
                                                  .map((e) => new URL(e.name).pathname));
    assert.ok((await fetched()).includes('/share/brumvik/textures/texGameTitle.png'),
              (await fetched()).join(' '));
    await page.waitForFunction(() => performance.getEntriesByType('resource').some(
        (e) => e.name.endsWith('/share/brumvik/sounds/game.ogg')), null, {timeout: 60000});
    assert.equal(await screen(page), kTitle);
    await page.context().close();
  });

  // The page and the game speak the player's language: on a first visit the browser's (Russian
  // for Russian, Ukrainian and Belarusian, English for any other), then the one the settings
  // keep in local storage, whatever the browser's.
  test('the page and the game speak the browser\'s language, then the one kept', async () => {
    const settings = 'brumvik:/home/web_user/.local/share/brumvik/settings.toml';
    const cases = [
      {locale: 'en-GB', line: 'Press a key or click', language: 'en'},
      {locale: 'uk-UA', line: 'Нажмите клавишу или щёлкните', language: 'ru'},
      {locale: 'de-DE', kept: 'ru', line: 'Нажмите клавишу или щёлкните', language: 'ru'},
      {locale: 'ru-RU', kept: 'en', line: 'Press a key or click', language: 'en'},
    ];
    for (const c of cases) {
      const context = await newContext({viewport: {width: 640, height: 360}, locale: c.locale});
      if (c.kept) {
        await context.addInitScript(([key, text]) => localStorage.setItem(key, text),
                                    [settings, `[Settings]\nLanguage = "${c.kept}"\n`]);
      }
      const page = await openPage(context);
      await page.waitForLoadState('load');
      assert.equal(await page.textContent('#waiting p'), c.line, c.locale);
      assert.equal(await page.evaluate(() => document.documentElement.lang), c.language);
      await waitForScreen(page, kSplash);
      const line = await state(page, 'Settings');
      assert.match(line, new RegExp(` language=${c.language} `), c.locale);
      await context.close();
    }
  });

  // The settings panel in the page: F2 on the title opens it, a change is kept in local storage,
  // and the page opened again finds it (the waiting screen in the language chosen).
  test('a setting changed in the panel is kept when the page is opened again', async () => {
    const kSettings = 8;
    const context = await newContext({viewport: {width: 640, height: 360}});
    let page = await openPage(context);
    await page.waitForLoadState('load');
    await page.mouse.click(320, 180);
    await waitForScreen(page, kTitle);
    await pressUntil(page, 'F2', kSettings);
    // Down to the language's row (the panel hides fullscreen in the page, and skips it).
    await pressUntilState(page, 'ArrowDown', 'Game.SettingsPanel.Row', /=8$/);
    await pressUntilState(page, 'ArrowRight', 'Settings', / language=en /);
    await page.close();

    page = await openPage(context);
    await page.waitForLoadState('load');
    assert.equal(await page.textContent('#waiting p'), 'Press a key or click');
    await page.mouse.click(320, 180);
    await waitForScreen(page, kTitle);
    assert.match(await state(page, 'Settings'), / language=en /);
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  // The browser stops painting a hidden tab altogether; one that is hidden but still painted (as
  // some browsers do for a while) must leave the game standing still too, as a window in the
  // background does on the desktop.
  // Answered before the game has drawn (its program still on the way), the waiting screen stays,
  // its line gone, until the game draws over it: the player never looks at a black canvas.
  // Meanwhile the page has made the game's WebGL context, and the game gets it as it asks for it.
  test('a click before the game\'s first picture leaves the splash picture up until it comes',
       async () => {
    const context = await newContext({viewport: {width: 800, height: 600}});
    // Every request for the canvas's context: its kind, the settings asked for and those got.
    await context.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      window.contextRequests = [];
      HTMLCanvasElement.prototype.getContext = function(type, asked) {
        const made = get.apply(this, arguments);
        if (this.id === 'canvas') {
          window.contextRequests.push({type, asked: JSON.parse(JSON.stringify(asked || {})),
                                       got: made && made.getContextAttributes(),
                                       same: made === (window.firstContext ||= made)});
        }
        return made;
      };
    });
    let release;
    const held = new Promise((resolve) => release = resolve);
    await context.route('**/brumvik.wasm.gz', async (route) => {
      await held;
      await route.continue();
    });
    const page = watch(await context.newPage());
    await page.goto(server.url, {waitUntil: 'domcontentloaded'});
    await page.locator('#waiting img').waitFor();
    await page.mouse.click(400, 300);
    await frames(page, 10);
    assert.ok(await page.isVisible('#waiting img'), 'the splash picture stays up');
    assert.equal(await page.isVisible('#waiting .line'), false, 'its line goes');
    assert.equal((await page.evaluate(() => contextRequests)).length, 1, 'the page\'s own');
    release();
    await waitForScreen(page, kSplash);
    await page.waitForSelector('#waiting', {state: 'detached'});
    assert.ok(await litShare(page) > 0.95, 'the game\'s picture where the waiting screen was');
    const requests = await page.evaluate(() => contextRequests);
    assert.equal(requests.length, 2, JSON.stringify(requests));
    const [early, game] = requests;
    assert.ok(game.same, 'the game drew with the context the page made');
    // (Emscripten's own keys say which WebGL: version 1 is "webgl".)
    const {majorVersion, minorVersion, ...settings} = game.asked;
    assert.deepEqual([game.type, majorVersion, minorVersion], ['webgl', 1, 0]);
    assert.equal(early.type, game.type);
    assert.deepEqual(early.asked, settings, 'the page asks for the settings the game asks for');
    for (const [key, value] of Object.entries(settings))
      assert.equal(game.got[key], value, `${key}: ${JSON.stringify(requests)}`);
    await waitForScreen(page, kTitle);
    assert.deepEqual(errors(page), []);
    await context.close();
  });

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

  // A phone held sideways, touch only (more of the phone in phone.test.js).
  test('on a phone, taps take the game from the waiting screen through the menus into a race',
       async () => {
    const {context, page} = await phoneIntoARace();
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  test('a record saved in a game survives a reload', async () => {
    const page = await openPage();
    await page.keyboard.press('Enter');
    await waitForScreen(page, kTitle);
    const before = await records(page);
    await crashIntoARecord(page);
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
    const context = await newContext({viewport: {width: 800, height: 600}});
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

  test('a host that unpacks the program on its way still starts the game', async () => {
    const context = await newContext({viewport: {width: 800, height: 600}});
    const program = gunzipSync(await fs.readFile(path.join(site, 'brumvik.wasm.gz')));
    await context.route('**/brumvik.wasm.gz', (route) => route.fulfill(
        {body: program, headers: {'Content-Type': 'application/wasm'}}));
    const page = await openPage(context);
    await waitForScreen(page, kSplash);
    assert.deepEqual(errors(page), []);
    await context.close();
  });
});
