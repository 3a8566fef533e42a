// The world table from the page: a player turns it on in the settings panel, plays a game to the
// table of records, and the records screen shows the world place the server gave the replay.
// The page and the API come from one real brumvik-board serving the web build, as a single host
// runs them, so the game's default address (its page's own host) is the board.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {crashIntoARecord, errors, kRecords, kTitle, newContext, pressUntil, pressUntilState,
        screen, startBoard, waitForScreen, watch} from './game-page.js';

const kSettings = 8;

const worldLine = (page) => page.evaluate(() => UTF8ToString(Module._brumvik_world_line()));

test('a game played in the page with the world table on shows its world place', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'brumvik-world-'));
  const running = await startBoard(folder);
  const context = await newContext({locale: 'en-US', viewport: {width: 640, height: 360}});
  const page = watch(await context.newPage());
  try {
    await page.goto(`${running.url}/index.html`);
    await page.waitForLoadState('load');
    await page.mouse.click(320, 180);
    await waitForScreen(page, kTitle);
    // The panel: up past the top, Back, to the world table's row, turned on.
    await pressUntil(page, 'F2', kSettings);
    await pressUntilState(page, 'ArrowUp', 'Game.SettingsPanel.Row', /=9$/);
    await pressUntilState(page, 'ArrowRight', 'WorldTable', /^WorldTable on=1 /);
    await pressUntil(page, 'Escape', kTitle);
    await crashIntoARecord(page);
    await pressUntil(page, 'Enter', kRecords);
    // Sent as the name entry ends; the server plays the replay, and the page asks until it has.
    await page.waitForFunction(() => UTF8ToString(Module._brumvik_world_line()) === 'world place 1',
                               null, {polling: 200, timeout: 120000})
        .catch(async () => assert.fail(`the line says "${await worldLine(page)}"\n${running.log()}`));
    assert.equal(await screen(page), kRecords);
    assert.match(running.log(), /accepted, score \d+/);
    assert.deepEqual(errors(page), []);
  } finally {
    await context.close();
    await running.stop();
    rmSync(folder, {recursive: true, force: true});
  }
});
