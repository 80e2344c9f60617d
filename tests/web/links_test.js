// A run as a link: a game finished in the page offers its recording as a link (#run=...),
// which replays in a new page (at its recorded speed, then fast by its button) and in the
// native game to the same hash; broken and forged links are refused, in the page and
// natively, with the same reasons.
//
//   node links_test.js SITE NATIVE_GAME_DIR
//
// SITE is build-web/site, NATIVE_GAME_DIR the native build's game folder (skyraid and its
// data).
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

const [site, nativeDir] = process.argv.slice(2);
if (!site || !nativeDir) {
  console.error('usage: node links_test.js SITE NATIVE_GAME_DIR');
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TITLE = (t) => h.characters(t).includes('P  play');
const PLAYING = (t) => h.characters(t).includes('Health:');

// The native game's replay of a link: {status, out, err}.
function nativeReplay(link) {
  const log = path.join(os.tmpdir(), `kx-web-links-${process.pid}.log`);
  try {
    const run = spawnSync(path.join(nativeDir, 'skyraid'), ['--headless', '--fast', '--replay', link],
                          {cwd: nativeDir, timeout: 120000,
                           env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env, {KESTRIX_LOG: log})});
    return {status: run.status, out: run.stdout.toString().trim(), err: run.stderr.toString().trim()};
  } finally {
    fs.rmSync(log, {force: true});
  }
}

// The page's end: {exited, status, refused, summary, errors}, once it has ended.
async function pageEnd(page, ms) {
  await page.waitForFunction(() => window.kx && window.kx.exited, {timeout: ms});
  return page.evaluate(() => ({status: kx.status, refused: kx.refused || null, summary: kx.summary,
                               errors: kx.errors.slice(), said: document.getElementById('kx-status').textContent}));
}

// A link's fragment with its bytes changed by `change` (a Buffer in, a Buffer out).
function forged(link, change) {
  const at = link.indexOf('#run=');
  const bytes = Buffer.from(link.slice(at + 5), 'base64url');
  return link.slice(0, at + 5) + change(Buffer.from(bytes)).toString('base64url');
}

(async () => {
  const server = await h.serve([site]);
  const chromium = await h.launch();
  const browser = chromium.browser;
  let played = null;

  const failed = await h.runCases([
    ['skyraid: a finished game offers a link beside the download', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      await page.keyboard.press('KeyP');
      await h.waitForScreen(page, PLAYING, 10000, 'the game');
      await page.keyboard.down('KeyD');
      await sleep(600);
      await page.keyboard.up('KeyD');
      await page.mouse.click(900, 150);
      await page.keyboard.press('Space');
      await sleep(500);
      await page.keyboard.press('KeyQ');
      await h.waitForScreen(page, (t) => h.characters(t).includes('####'), 5000, 'game over');
      await h.waitForScreen(page, TITLE, 30000, 'the title again');
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.kx.exited && window.kx.runLink !== undefined, {timeout: 20000});
      played = await page.evaluate(() => ({
        summary: kx.summary, status: kx.status, link: kx.runLink,
        shown: (document.getElementById('kx-run-link') || {}).href || null,
        download: !!document.getElementById('kx-download'),
        replay: new TextDecoder().decode(kx.recording)}));
      await page.close();
      if (played.status !== 0 || !/^steps \d+ hash [0-9a-f]{16}$/.test(played.summary || ''))
        throw new Error(`status ${played.status}, summary '${played.summary}'`);
      if (!played.download) throw new Error('no download beside the link');
      if (!played.link || played.shown !== played.link || !played.link.startsWith(`${server.url}skyraid.html#run=`))
        throw new Error(`the link is '${played.link}', the page shows '${played.shown}'`);
      // The fragment is the recording in zlib's format.
      const inflated = zlib.inflateSync(Buffer.from(played.link.split('#run=')[1], 'base64url')).toString();
      if (inflated !== played.replay) throw new Error('the link does not hold the recording');
    }],
    ['skyraid: the link replays in a new page at its speed, its button replays it fast, to the same hash', async () => {
      if (!played) throw new Error('no link (the game above failed)');
      const page = await h.openPage(browser, played.link);
      await page.waitForFunction(() => kx.steps() > 0, {timeout: 30000});
      const first = await page.evaluate(() => kx.steps());
      await sleep(2000);
      const later = await page.evaluate(() => {
        const button = document.getElementById('kx-fast'), box = button && button.getBoundingClientRect();
        // The button shows within the window, over the canvas.
        const shown = !!box && box.width > 0 && box.left >= 0 && box.top >= 0 &&
                      box.right <= innerWidth && box.bottom <= innerHeight &&
                      document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === button;
        return {steps: kx.steps(), exited: kx.exited, fast: shown};
      });
      // About 60 steps in two seconds at 33 ms a step.
      if (later.exited || later.steps - first > 120 || later.steps - first < 20)
        throw new Error(`${later.steps - first} steps in 2 s, exited ${later.exited}`);
      if (!later.fast) throw new Error('no button to replay fast within the window');
      await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#kx-fast')]);
      const url = page.url();
      if (!url.includes('fast=1') || !url.endsWith(played.link.slice(played.link.indexOf('#run='))))
        throw new Error(`the button opened ${url}`);
      const end = await pageEnd(page, 60000);
      const button = await page.$('#kx-fast');
      await page.close();
      if (end.status !== 0 || end.summary !== played.summary)
        throw new Error(`status ${end.status}, summary '${end.summary}', played '${played.summary}'`);
      if (button) throw new Error('a fast replay still offers the button');
    }],
    ['skyraid: the link replays natively to the same hash, whole or as its fragment', async () => {
      if (!played) throw new Error('no link (the game above failed)');
      for (const link of [played.link, played.link.slice(played.link.indexOf('#run='))]) {
        const native = nativeReplay(link);
        if (native.status !== 0 || native.out !== played.summary)
          throw new Error(`native: status ${native.status}, '${native.out}' ${native.err}; the page: '${played.summary}'`);
      }
    }],
    ['skyraid: broken and forged links are refused in the page and natively, for the same reasons', async () => {
      if (!played) throw new Error('no link (the game above failed)');
      const link = played.link, mark = link.indexOf('#run=') + 5;
      const fragment = (bytes) => `${server.url}skyraid.html#run=${Buffer.from(bytes).toString('base64url')}`;
      const cases = [
        {what: 'cut short', link: link.slice(0, link.length - 12), reason: 'its data is damaged or cut short'},
        {what: 'cut within a byte', link: link.slice(0, mark + 41), reason: 'it is cut short (its run is not whole base64url)'},
        {what: 'a character that is not base64url', link: `${link.slice(0, mark + 2)}*${link.slice(mark + 3)}`,
         reason: 'character 3 of the run is not base64url'},
        {what: 'its checksum altered', link: forged(link, (b) => { b[b.length - 1] ^= 1; return b; }),
         reason: 'its checksum does not match its run'},
        {what: 'more after its end', link: forged(link, (b) => Buffer.concat([b, Buffer.from('xyz')])),
         reason: 'its data is damaged or cut short'},
        {what: 'not zlib\'s header', link: forged(link, (b) => { b[0] = 0x79; return b; }),
         reason: 'its data is not a compressed run'},
        {what: 'nothing after #run=', link: `${server.url}skyraid.html#run=`, reason: 'it holds no run'},
        {what: 'longer than a link may hold', link: `${server.url}skyraid.html#run=${'A'.repeat(90000)}`,
         reason: 'it holds more than 64 KB compressed'},
        {what: 'over the bound once decompressed', link: fragment(zlib.deflateSync(Buffer.alloc(17 << 20, 120))),
         reason: 'its run is larger than 16 MB'},
      ];
      const wrong = [];
      for (const c of cases) {
        const page = await h.openPage(browser, c.link);
        const end = await pageEnd(page, 30000);
        await page.close();
        const native = nativeReplay(c.link);
        const expected = `the link: ${c.reason}`;
        if (end.status !== 2 || end.refused !== expected || !end.said.includes(expected))
          wrong.push(`${c.what}: the page ended ${end.status}, refused '${end.refused}', said '${end.said}'`);
        if (native.status !== 2 || native.err !== `skyraid: ${expected}`)
          wrong.push(`${c.what}: natively ${native.status}, '${native.err}'`);
      }
      // A link whose text is no replay: refused by the replay reader, as a bad file is.
      const page = await h.openPage(browser, fragment(zlib.deflateSync(Buffer.from('hello\n'))));
      const end = await pageEnd(page, 30000);
      await page.close();
      const native = nativeReplay(fragment(zlib.deflateSync(Buffer.from('hello\n'))));
      const reasonOf = (line) => (line || '').replace(/^skyraid: [^:]*:1: /, '');
      const last = end.errors[end.errors.length - 1];
      if (end.status !== 2 || !/^skyraid: \/replay\/run\.replay:1: /.test(last || '') ||
          native.status !== 2 || !native.err.startsWith('skyraid: the link:1: ') ||
          reasonOf(last) !== reasonOf(native.err))
        wrong.push(`not a replay: the page ${end.status} '${last}', natively ${native.status} '${native.err}'`);
      if (wrong.length) throw new Error(wrong.join('\n'));
    }],
    ['skyraid: an address with both replay= and a link is refused; a recording too large is no link', async () => {
      const page = await h.openPage(browser, `${server.url}skyraid.html?replay=x.replay${played ? played.link.slice(played.link.indexOf('#run=')) : '#run=eJw'}`);
      const end = await pageEnd(page, 30000);
      if (end.status !== 2 || !/both replay=FILE and a run's link/.test(end.refused || ''))
        throw new Error(`status ${end.status}, refused '${end.refused}'`);
      // Bytes that do not compress: more than 64 KB of them make no link.
      const made = await page.evaluate(async () => {
        const noise = new Uint8Array(80 * 1024);
        for (let at = 0; at < noise.length; at += 40 * 1024) crypto.getRandomValues(noise.subarray(at, at + 40 * 1024));
        return {large: await kxRunLink.make(noise), small: await kxRunLink.make(noise.subarray(0, 1024))};
      });
      await page.close();
      if (made.large !== null || !/^#run=[A-Za-z0-9_-]+$/.test(made.small || ''))
        throw new Error(`large: ${String(made.large).slice(0, 40)}, small: ${String(made.small).slice(0, 40)}`);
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
