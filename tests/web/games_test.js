// Skyraid and the maze example in headless Chromium: the web build's pages, played with
// real key presses and clicks through DevTools, and replays both ways between the browser
// and the native game.
//
//   node games_test.js SITE NATIVE_GAME_DIR REPLAY_DIR
//
// SITE is build-web/site, NATIVE_GAME_DIR the native build's game folder (skyraid and its
// data), REPLAY_DIR the kept recordings (tests/data/replay).
'use strict';

const {execFileSync, spawn} = require('child_process');
const net = require('net');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const [site, nativeDir, replayDir] = process.argv.slice(2);
if (!site || !nativeDir || !replayDir) {
  console.error('usage: node games_test.js SITE NATIVE_GAME_DIR REPLAY_DIR');
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TITLE = (t) => h.characters(t).includes('P  play');
const PLAYING = (t) => h.characters(t).includes('Health:');

// The column of the ship's nose ("[O]>") on the screen, or -1.
function shipColumn(text) {
  for (const line of h.characters(text).split('\n')) {
    const at = line.indexOf('[O]>');
    if (at >= 0) return at;
  }
  return -1;
}

// How many pixels of the canvas are not the black background.
function inkedPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('kx-canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let inked = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) inked++;
    return inked;
  });
}

// The native game's summary of a replay ("steps N hash H"), run headless at full speed.
function nativeReplay(file) {
  const log = path.join(os.tmpdir(), `kx-web-native-${process.pid}.log`);
  try {
    return execFileSync(path.join(nativeDir, 'skyraid'), ['--headless', '--fast', '--replay', file],
                        {cwd: nativeDir,
                         env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env, {KESTRIX_LOG: log}),
                         timeout: 120000}).toString().trim();
  } finally {
    fs.rmSync(log, {force: true});
  }
}

// A free port on 127.0.0.1 (free a moment ago).
function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

(async () => {
  const server = await h.serve([site, replayDir]);
  const chromium = await h.launch();
  const browser = chromium.browser;
  let recorded = null;

  const failed = await h.runCases([
    ['skyraid: the title shows, in the screen text and on the canvas', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      await sleep(300);
      const inked = await inkedPixels(page);
      if (inked < 5000) throw new Error(`only ${inked} pixels drawn on the canvas`);
      await page.close();
    }],
    ['skyraid: P plays, D moves, a click fires, SPACE bombs, Q gives up; recorded', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      await page.keyboard.press('KeyP');
      const start = await h.waitForScreen(page, (t) => PLAYING(t) && shipColumn(t) >= 0, 10000,
                                          'the game');
      await page.keyboard.down('KeyD');
      await sleep(800);
      await page.keyboard.up('KeyD');
      const moved = await h.waitForScreen(page, (t) => shipColumn(t) >= shipColumn(start) + 5,
                                          5000, 'the ship moved right');
      // A bullet ('*') after a click well ahead of the ship; none is on screen before.
      if (h.characters(moved).includes('*')) await sleep(1500);
      await page.mouse.click(900, 150);
      await h.waitForScreen(page, (t) => h.characters(t).includes('*'), 3000, 'a bullet');
      await page.keyboard.press('Space');
      await h.waitForScreen(page, (t) => /[@]/.test(h.characters(t)), 3000, 'a bomb');
      await page.keyboard.press('KeyQ');
      await h.waitForScreen(page, (t) => h.characters(t).includes('####'), 5000, 'game over');
      // Back at the title, Q ends the program: the page offers the recording.
      await h.waitForScreen(page, TITLE, 30000, 'the title again');
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
      const link = await page.$('#kx-download');
      if (!link) throw new Error('no download link for the recording');
      recorded = await page.evaluate(() => ({summary: window.kx.summary,
                                             bytes: Array.from(window.kx.recording)}));
      await page.close();
    }],
    ['skyraid: losing the focus lets go of a held key', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      await page.keyboard.press('KeyP');
      await h.waitForScreen(page, (t) => PLAYING(t) && shipColumn(t) >= 0, 10000, 'the game');
      await page.keyboard.down('KeyD');  // held, as far as the browser knows, to the end
      await sleep(300);
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await sleep(300);
      const stopped = shipColumn(await page.evaluate(() => window.kx.screenText()));
      await sleep(700);
      const later = shipColumn(await page.evaluate(() => window.kx.screenText()));
      await page.keyboard.up('KeyD');
      if (stopped < 0 || later !== stopped)
        throw new Error(`the ship went on from column ${stopped} to ${later}`);
      await page.close();
    }],
    ['skyraid: a replay that is not there ends the program with a message', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html?replay=missing.replay`);
      await page.waitForFunction(() => window.kx.exited, {timeout: 30000});
      const status = await page.evaluate(() => window.kx.status);
      const said = await page.$eval('#kx-status', (e) => e.textContent);
      if (status === 0 || !/missing\.replay|kx-replay\.replay/.test(said))
        throw new Error(`status ${status}, the page says '${said}'`);
      if (/^steps /.test(await page.title())) throw new Error('a summary for no replay');
      await page.close();
    }],
    ['skyraid: a recording made in the browser replays natively to its hash', async () => {
      if (!recorded) throw new Error('no recording (the game above failed)');
      if (!/^steps \d+ hash [0-9a-f]{16}$/.test(recorded.summary || ''))
        throw new Error(`the page's summary is '${recorded.summary}'`);
      const file = path.join(os.tmpdir(), `kx-web-${process.pid}.replay`);
      fs.writeFileSync(file, Buffer.from(recorded.bytes));
      try {
        const native = nativeReplay(file);
        if (native !== recorded.summary)
          throw new Error(`native '${native}', browser '${recorded.summary}'`);
      } finally {
        fs.rmSync(file, {force: true});
      }
    }],
    ['skyraid: the kept native recording replays in the browser to its hash', async () => {
      const text = fs.readFileSync(path.join(replayDir, 'skyraid-game.replay'), 'utf8');
      const end = text.trim().split('\n').pop();  // "end N hash H"
      const page = await h.openPage(browser,
                                    `${server.url}skyraid.html?replay=skyraid-game.replay&fast=1`);
      await page.waitForFunction(() => /^steps /.test(document.title) || window.kx.exited,
                                 {timeout: 120000});
      const title = await page.title();
      if (title !== `steps ${end.slice(4)}`)
        throw new Error(`title '${title}', file '${end}'; the page said:\n` +
                        (await page.evaluate(() => window.kx.lines.join('\n'))));
      await page.close();
    }],
    ['native spectators: a browser gets the viewer page and watches', async () => {
      const port = await freePort();
      const log = path.join(os.tmpdir(), `kx-web-spectate-${process.pid}.log`);
      const game = spawn(path.join(nativeDir, 'skyraid'), ['--headless', '--spectate', `${port}`],
                         {cwd: nativeDir, stdio: 'ignore',
                          env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env, {KESTRIX_LOG: log})});
      try {
        let page = null;
        for (let i = 0; i < 100 && !page; i++) {
          await sleep(100);
          page = await h.openPage(browser, `http://127.0.0.1:${port}/`).catch(() => null);
        }
        if (!page) throw new Error('the game never listened');
        await page.waitForFunction(() => window.kxViewer && window.kxViewer.connected, {timeout: 10000});
        const end = Date.now() + 20000;
        let text = '';
        while (Date.now() < end && !text.includes('P  play')) {
          text = await page.evaluate(() => window.kxViewer.screenText());
          await sleep(100);
        }
        if (!text.includes('P  play')) throw new Error(`the viewer shows:\n${text}`);
        await page.close();
      } finally {
        game.kill('SIGTERM');
        fs.rmSync(log, {force: true});
      }
    }],
    ['maze: the example starts and its hero walks', async () => {
      const page = await h.openPage(browser, `${server.url}maze.html`);
      const first = await h.waitForScreen(page, (t) => h.characters(t).includes('┌─────┬'), 30000,
                                          'the maze');
      await page.keyboard.down('ArrowDown');
      await sleep(600);
      await page.keyboard.up('ArrowDown');
      await h.waitForScreen(page, (t) => h.characters(t) !== h.characters(first), 5000,
                            'the hero moved');
      await page.close();
    }],
  ]);

  await chromium.close();
  await server.close();
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
