// Delve across the two builds: its first level comes from the rooms generator, so a
// recording replays on the other build only when both lay out the same level from the
// run's seed. A recording made natively (kept in REPLAY_DIR) replays in headless Chromium
// to its recorded hash, and a game played in the browser with real key presses is offered
// as a recording that the native delve replays to the browser's own summary.
//
//   node crossplay_test.js WEB_BUILD NATIVE_BUILD REPLAY_DIR
//
// WEB_BUILD is build-web (the page examples/delve/delve.html), NATIVE_BUILD the normal
// build (examples/delve/delve), REPLAY_DIR the kept recordings (tests/data/replay).
// KX_WEB_ONLY (a regular expression) runs only the cases whose names it finds.
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

if (process.argv.length !== 5) {
  console.error('usage: node crossplay_test.js WEB_BUILD NATIVE_BUILD REPLAY_DIR');
  process.exit(2);
}
const [webBuild, nativeBuild, replayDir] = process.argv.slice(2).map((p) => path.resolve(p));
const webDelve = path.join(webBuild, 'examples', 'delve');
const nativeDelve = path.join(nativeBuild, 'examples', 'delve');
const KEPT = 'delve-game.replay';  // recorded natively in the terminal, 50 turns on depth 1
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The HUD's turn counter on the screen text, or -1.
function turnOf(text) {
  const m = /Turn (\d+)/.exec(h.characters(text).split('\n')[0] || '');
  return m ? Number(m[1]) : -1;
}

// The native delve's summary of a replay ("steps N hash H"), run headless at full speed.
function nativeReplay(file) {
  const log = path.join(os.tmpdir(), `kx-crossplay-native-${process.pid}.log`);
  try {
    return execFileSync(path.join(nativeDelve, 'delve'), ['--headless', '--fast', '--replay', file],
                        {cwd: nativeDelve,
                         env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env, {KESTRIX_LOG: log}),
                         timeout: 120000}).toString().trim();
  } finally {
    fs.rmSync(log, {force: true});
  }
}

// The page's summary of a replay served beside it, played at full speed.
async function browserReplay(browser, server, name) {
  const page = await h.openPage(browser, `${server.url}delve.html?replay=${name}&fast=1`);
  await page.waitForFunction(() => /^steps /.test(document.title) || window.kx.exited,
                             {timeout: 120000});
  const title = await page.title();
  const lines = await page.evaluate(() => window.kx.lines.join('\n'));
  await page.close();
  return {title, lines};
}

(async () => {
  for (const file of [path.join(webDelve, 'delve.html'), path.join(nativeDelve, 'delve'),
                      path.join(replayDir, KEPT)]) {
    if (!fs.existsSync(file)) {
      console.error(`crossplay_test.js: ${file} is missing (build both first)`);
      process.exit(2);
    }
  }
  const played = fs.mkdtempSync(path.join(os.tmpdir(), 'kx-crossplay-'));
  const server = await h.serve([webDelve, replayDir, played]);
  const chromium = await h.launch();
  const browser = chromium.browser;
  let recorded = null;

  const failed = await h.runCases([
    ['delve: the kept native recording replays natively to its hash', async () => {
      const end = fs.readFileSync(path.join(replayDir, KEPT), 'utf8').trim().split('\n').pop();
      const native = nativeReplay(path.join(replayDir, KEPT));
      if (native !== `steps ${end.slice(4)}`) throw new Error(`native '${native}', file '${end}'`);
    }],
    ['delve: the kept native recording replays in the browser to its hash', async () => {
      const end = fs.readFileSync(path.join(replayDir, KEPT), 'utf8').trim().split('\n').pop();
      const {title, lines} = await browserReplay(browser, server, KEPT);
      if (title !== `steps ${end.slice(4)}`)
        throw new Error(`title '${title}', file '${end}'; the page said:\n${lines}`);
    }],
    ['delve: a game played in the browser is recorded; Q ends it and offers the recording', async () => {
      const page = await h.openPage(browser, `${server.url}delve.html`);
      const first = await h.waitForScreen(page, (t) => turnOf(t) === 0 && t.includes('@'), 30000,
                                          'the first level');
      if (!h.characters(first).includes('Depth 1')) throw new Error(`not depth 1:\n${first}`);
      // Walk every way, a press at a time; a step into a wall takes no turn, so the turns are
      // counted, not the presses.
      const keys = ['KeyD', 'KeyS', 'KeyA', 'KeyW', 'ArrowRight', 'ArrowDown', 'Space',
                    'ArrowLeft', 'ArrowUp', 'Period'];
      let screen = first;
      for (let i = 0; i < 120 && turnOf(screen) < 12; i++) {
        await page.keyboard.press(keys[i % keys.length]);
        await sleep(120);
        screen = await page.evaluate(() => window.kx.screenText());
      }
      if (turnOf(screen) < 12) throw new Error(`only ${turnOf(screen)} turns:\n${screen}`);
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
      recorded = await page.evaluate(() => ({summary: window.kx.summary, status: window.kx.status,
                                             bytes: Array.from(window.kx.recording)}));
      await page.close();
      if (recorded.status !== 0) throw new Error(`the program ended with status ${recorded.status}`);
      if (!/^steps \d+ hash [0-9a-f]{16}$/.test(recorded.summary || ''))
        throw new Error(`the page's summary is '${recorded.summary}'`);
      const text = Buffer.from(recorded.bytes).toString('utf8');
      const presses = text.split('\n').filter((line) => / press /.test(line)).length;
      if (presses < 12) throw new Error(`${presses} key presses recorded:\n${text}`);
    }],
    ['delve: the browser recording replays natively to the browser summary', async () => {
      if (!recorded) throw new Error('no recording (the game above failed)');
      const file = path.join(played, 'browser.replay');
      fs.writeFileSync(file, Buffer.from(recorded.bytes));
      const native = nativeReplay(file);
      if (native !== recorded.summary)
        throw new Error(`native '${native}', browser '${recorded.summary}'`);
    }],
    ['delve: the browser recording replays in the browser to the same summary', async () => {
      if (!recorded) throw new Error('no recording (the game above failed)');
      const {title, lines} = await browserReplay(browser, server, 'browser.replay');
      if (title !== recorded.summary)
        throw new Error(`title '${title}', recorded '${recorded.summary}'; the page said:\n${lines}`);
    }],
  ]);

  await chromium.close();
  await server.close();
  fs.rmSync(played, {recursive: true, force: true});
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
