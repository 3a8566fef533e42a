// The race on a phone held sideways, by touch alone: no key is pressed anywhere in this file.
// Chromium's own touch events (through the DevTools protocol, for several fingers at once) reach
// the game as they reach it from a phone. The frame is laid out at 844 x 390: "faster" at
// (793, 339), the pause button at (813, 70), the pause menu's "Играть" at (422, 198), the
// alphabet's Т (292, 291), у (335, 291), к (335, 254) and "Всё" (587, 328).
//
//   node --test tests/web/touch.test.js        (tools/build-web first)
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {errors, kAtOnce, kEnterName, kRecords, kTitle, phoneIntoARace, records, screen,
        state as stateLine, tapUntil, waitForScreen} from './game-page.js';

describe('the race by touch', kAtOnce, () => {
  const kFaster = {x: 793, y: 339}, kPause = {x: 813, y: 70}, kGoOn = {x: 422, y: 198},
        kRoad = {x: 422, y: 200};

  // A field of the game state as the scripted runs print it, its value as text.
  const state = async (page, name) => (await stateLine(page, name)).replace(/^[^=]*=/, '');

  // Waits, in the page's own polling, until the field reads as `wanted` (a value or a test).
  async function waitForState(page, name, wanted, timeout = 60000) {
    await page.waitForFunction(([n, w]) => {
      const line = Module.ccall('brumvik_state', 'string', ['string'], [n]);
      const value = line.replace(/^[^=]*=/, '');
      return w.startsWith('>') ? Number(value) > Number(w.slice(1)) : value === w;
    }, [name, wanted], {polling: 20, timeout});
  }

  // Chromium's touch screen: a touchStart lists every finger on the screen and starts each new
  // one; a touchEnd lists the fingers that leave it.
  const touch = (cdp, type, points) => cdp.send(
      'Input.dispatchTouchEvent',
      {type, touchPoints: points.map((p) => ({...p, radiusX: 5, radiusY: 5}))});

  async function intoARace(withRocks) {
    const {context, page} = await phoneIntoARace({withRocks});
    await waitForState(page, 'Game.PlayMode', '_pmPlay');
    assert.equal(await state(page, 'Game.TouchSeen'), '1');
    return {context, page, cdp: await context.newCDPSession(page)};
  }

  // Without rocks, so no crash comes between the fingers.
  test('on a phone, "faster" held in the corner drives faster while a second finger jumps',
       async () => {
    const {context, page, cdp} = await intoARace(false);
    const origin = Number(await state(page, 'Game.PlayObject.OriginSpeed'));
    const thumb = {...kFaster, id: 0}, other = {...kRoad, id: 1};
    await touch(cdp, 'touchStart', [thumb]);
    await waitForState(page, 'Game.PlayObject.CurrentSpeed', `>${origin}`);
    assert.equal(await state(page, 'Game.PlayObject.FasterFingers'), '1');
    assert.equal(await state(page, 'Game.PlayObject.inJump'), '0',
                 'a finger on a button jumps not');
    await touch(cdp, 'touchStart', [thumb, other]);
    await waitForState(page, 'Game.PlayObject.inJump', '1');
    await touch(cdp, 'touchEnd', [other]);
    await waitForState(page, 'Game.PlayObject.JumpFingers', '0');
    assert.equal(await state(page, 'Game.PlayObject.FasterFingers'), '1', 'still held');
    await touch(cdp, 'touchEnd', [thumb]);
    await waitForState(page, 'Game.PlayObject.FasterFingers', '0');
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  test('on a phone, the back gesture pauses the race as Esc does, each time', async () => {
    const {context, page} = await intoARace(false);
    for (let time = 0; time < 2; ++time) {
      await page.evaluate(() => history.back());
      await waitForState(page, 'Game.PlayMode', '_pmPause');
      await page.touchscreen.tap(kGoOn.x, kGoOn.y);
      await waitForState(page, 'Game.PlayMode', '_pmPlay');
    }
    assert.equal(new URL(page.url()).pathname, '/', 'still on the page');
    assert.deepEqual(errors(page), []);
    await context.close();
  });

  test('on a phone, the pause button pauses, a tap on "Играть" goes on; three crashes, each ' +
       'ended by a tap, a name spelled by taps, the table, and the record kept over a reload',
       async () => {
    const {context, page} = await intoARace(true);
    await page.touchscreen.tap(kPause.x, kPause.y);
    await waitForState(page, 'Game.PlayMode', '_pmPause');
    await page.touchscreen.tap(kGoOn.x, kGoOn.y);
    await waitForState(page, 'Game.PlayMode', '_pmPlay');

    // No jumps: the rocks end each life; a tap on the prompt goes on, the last one to the name.
    for (const lives of ['2', '1', '0']) {
      await waitForState(page, 'Game.Lifes', lives);
      await waitForState(page, 'Game.PlayObject.JumpX', '>8.999');  // the prompt shows
      if (lives !== '0') {
        // Tapped until the crash is over, as tapUntil taps until a screen shows (on a busy
        // machine the car may already be driving in again when the page next looks).
        for (let taps = 0; await state(page, 'Game.PlayMode') === '_pmDead'; ++taps) {
          assert.ok(taps < 10, `still crashed after ${taps} taps`);
          await page.touchscreen.tap(kRoad.x, kRoad.y);
          try {
            await waitForState(page, 'Game.PlayMode', '_pmAppear', 1000);
          } catch {
          }
        }
        await waitForState(page, 'Game.PlayMode', '_pmPlay');
      }
    }
    assert.ok(Number(await state(page, 'Game.Score')) > 100, 'a score for the table');
    await tapUntil(page, kRoad.x, kRoad.y, kEnterName);

    // The name entry takes letters once its key lock has run down: each letter is tapped until
    // the name has it.
    for (const [x, y, name] of [[292, 291, '"Т"'], [335, 291, '"Ту"'], [335, 254, '"Тук"']]) {
      for (let taps = 0; await state(page, 'Game.EnterNameObject.Name') !== name; ++taps) {
        assert.ok(taps < 40, `the name ${await state(page, 'Game.EnterNameObject.Name')}`);
        await page.touchscreen.tap(x, y);
        try {
          await waitForState(page, 'Game.EnterNameObject.Name', name, 500);
        } catch {
        }
      }
    }
    await tapUntil(page, 587, 328, kRecords);
    const table = await records(page);
    assert.match(table, /^Тук=\d+$/m);
    assert.equal(await screen(page), kRecords);

    // The record is still there after a reload, the game started again by a tap.
    await page.reload();
    await page.waitForLoadState('load');
    await page.touchscreen.tap(kRoad.x, kRoad.y);
    await waitForScreen(page, kTitle);
    assert.equal(await records(page), table);
    assert.deepEqual(errors(page), []);
    await context.close();
  });
});
