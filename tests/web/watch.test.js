// Watching a replay in the page: "index.html?replay=URL" plays a recorded game to its end, as
// "brumvik --replay" does, without touching the player's table; and the world table's page,
// served by a real brumvik-board with the web build, links each entry to it.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {gunzipSync} from 'node:zlib';
import {eachAtOnce, errors, kAll, kAtOnce, kRecords, newContext, replays, screen, server,
        startBoard, state, watch} from './game-page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const kReplay = path.join(replays, 'two-races.replay.gz');

// The game state the replay's last checkpoint holds ("Game.Score=206", ...): where its game ends.
const lastCheckpoint = () => gunzipSync(readFileSync(kReplay)).toString()
    .split('\n').filter((line) => line.startsWith('check ')).pop().split(' ').slice(1);

// A player's table the page keeps, as the game keeps it in local storage.
const kPlayersFolder = 'brumvik:/home/web_user/.local/share/brumvik/';
const kTableKey = kPlayersFolder + 'registry.toml';
const kTable = '[HKEY_CURRENT_USER.Software.Brumvik]\nName0 = "Watcher"\nScore0 = 5\n';

async function watchingPage() {
  const context = await newContext({locale: 'en-US', viewport: {width: 640, height: 360}});
  await context.addInitScript(([key, text]) => {
    if (localStorage.getItem(key) === null) localStorage.setItem(key, text);
  }, [kTableKey, kTable]);
  return {context, page: watch(await context.newPage())};
}

const storage = (page) => page.evaluate(() => Object.fromEntries(
    Array.from({length: localStorage.length}, (_, i) => localStorage.key(i))
        .map((key) => [key, localStorage.getItem(key)])));

// Starts the page's game with a key (the gesture the browser's sound waits for) and waits for
// the replay's end, then checks the game there is the recorded one's and nothing was kept.
async function playsToItsEnd(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun &&
                                   Module._brumvik_replay_ended() === 0,
                             null, {polling: 100, timeout: 60000});
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => Module._brumvik_replay_ended() === 1, null,
                             {polling: 200, timeout: 150000});
  for (const field of lastCheckpoint()) {
    assert.equal(await state(page, field.split('=')[0]), field);
  }
  // The recorded game ends on its table of records, with its own name on it.
  assert.equal(await screen(page), kRecords);
  // The recorded game's table went with it: the page keeps only the player's own files.
  const kept = await storage(page);
  assert.equal(kept[kTableKey], kTable);
  for (const key of Object.keys(kept)) assert.ok(key.startsWith(kPlayersFolder), key);
  assert.deepEqual(errors(page), []);
}

test('a replay given by ?replay= plays to its end and leaves the player\'s table alone',
     kAtOnce, async () => {
  const {context, page} = await watchingPage();
  try {
    await page.goto(server.url + 'index.html?replay=/replays/two-races.replay.gz');
    await playsToItsEnd(page);
  } finally {
    await context.close();
  }
});

test('a replay that cannot be played is told on the page, and the game does not start', kAll,
     (t) => eachAtOnce(t, [
       {what: 'another site', replay: 'http://example.invalid/a.replay.gz',
        line: 'A replay from another site does not play here'},
       {what: 'a missing file', replay: '/replays/none.replay.gz',
        line: 'The replay could not be loaded (404)'},
       {what: 'not a replay', replay: '/manifest.webmanifest',
        line: 'This replay cannot be played'},
     ], (c) => c.what, async ({replay, line}) => {
       const {context, page} = await watchingPage();
       try {
         await page.goto(server.url + 'index.html?replay=' + encodeURIComponent(replay));
         await page.waitForFunction((l) => document.querySelector('#waiting .line span')
                                               .textContent === l, line, {timeout: 60000});
         await page.keyboard.press('Shift');  // no longer a gesture that starts anything
         assert.equal(await page.locator('#waiting').isVisible(), true);
         assert.equal(await page.evaluate(() => Module._brumvik_replay_ended()), -1);
         assert.ok(errors(page).some((m) => m.text.includes(line)), JSON.stringify(page.messages));
         assert.equal((await storage(page))[kTableKey], kTable);
       } finally {
         await context.close();
       }
     }));

test('the board page lists an accepted game, and its "watch" plays it to its end', kAtOnce,
     async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'brumvik-watch-'));
  const running = await startBoard(folder);
  const {context, page} = await watchingPage();
  try {
    const sent = await fetch(`${running.url}/api/v1/submissions?name=Watcher`,
                             {method: 'POST', body: readFileSync(kReplay)});
    assert.equal(sent.status, 202, await sent.clone().text());
    const {id} = await sent.json();
    // The verifier's verdict, asked for until it comes (each answer is the server's state).
    let verdict;
    for (let asked = 0; (verdict = await (await fetch(
             `${running.url}/api/v1/submissions/${id}`)).json()).state === 'pending';
         ++asked) {
      assert.ok(asked < 600, running.log());
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const score = Number(lastCheckpoint().find((f) => f.startsWith('Game.Score=')).split('=')[1]);
    assert.deepEqual(verdict, {state: 'accepted', score, level: 1, place: 1});

    await page.goto(`${running.url}/board`);
    const row = page.locator('tr', {hasText: 'Watcher'});
    const [place, name, shown, level, car, date, link] = await row.locator('td').allTextContents();
    assert.deepEqual([place, name, shown, level, link], ['1', 'Watcher', String(score), '1', 'watch']);
    assert.match(car, /^(green|orange)$/);
    assert.match(date, /^\d{4}-\d\d-\d\d$/);
    await row.getByRole('link', {name: 'watch'}).click();
    await page.waitForURL(`${running.url}/index.html?replay=/api/v1/replays/${id}`);
    await playsToItsEnd(page);
  } finally {
    await context.close();
    await running.stop();
    rmSync(folder, {recursive: true, force: true});
  }
});
