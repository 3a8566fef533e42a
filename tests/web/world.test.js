// The world table from the page: a player turns it on in the settings panel, plays a game to the
// table of records, and the records screen shows the world place the server gave the replay.
// The page and the API come from one real brumvik-board serving the web build, as a single host
// runs them, so the game's default address (its page's own host) is the board.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {errors, kEnterName, kPlay, kRecords, kSelect, kAsk, kTitle, newContext, pressUntil,
        pressUntilState, screen, site, state, waitForScreen, watch} from './game-page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const board = process.env.BRUMVIK_BOARD || path.resolve(here, '../../build/test/bin/brumvik-board');
const kSettings = 8;

// A real brumvik-board serving the web build, with a database of its own; stopped by SIGTERM,
// after which it must end with status 0.
async function startBoard(folder) {
  const child = spawn(board, ['--db', path.join(folder, 'board.sqlite'), '--web', site,
                              '--listen', '127.0.0.1:0', '--scratch', path.join(folder, 'scratch')],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (d) => log += d);
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      log += d;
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
    // Full speed into the rocks, three times; any key (Down) goes on after each crash.
    for (const wanted of [kSelect, kAsk, kPlay]) await pressUntil(page, 'Enter', wanted);
    await page.keyboard.down('ArrowRight');
    while (await screen(page) === kPlay) {
      await page.keyboard.press('ArrowDown');
      await page.waitForTimeout(300);
    }
    await page.keyboard.up('ArrowRight');
    await waitForScreen(page, kEnterName);
    await pressUntil(page, 'Enter', kRecords);
    // Sent as the name entry ends; the server plays the replay, and the page asks until it has.
    await page.waitForFunction(() => UTF8ToString(Module._brumvik_world_line()) === 'world place 1',
                               null, {polling: 200, timeout: 120000})
        .catch(async () => assert.fail(`the line says "${await worldLine(page)}"\n${running.log()}`));
    assert.equal(await screen(page), kRecords);
    assert.match(running.log(), /accepted, score \d+/);
    if (process.env.BRUMVIK_KEEP_SHOT) await page.screenshot({path: process.env.BRUMVIK_KEEP_SHOT});
    assert.deepEqual(errors(page), []);
  } finally {
    await context.close();
    await running.stop();
    rmSync(folder, {recursive: true, force: true});
  }
});
