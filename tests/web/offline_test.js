// Small and offline: Skyraid's page downloads no sounds (the game makes them at start-up,
// as the native build makes its files); a game's page visited once is kept by the site's
// service worker (web/sw.js) and reloads and plays with the server gone; the site's app
// manifest names its pages and icon.
//
//   node offline_test.js SITE NATIVE_GAME_DIR
//
// SITE is build-web/site, NATIVE_GAME_DIR the native build's game folder (its sounds/).
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [site, nativeDir] = process.argv.slice(2);
if (!site || !nativeDir) {
  console.error('usage: node offline_test.js SITE NATIVE_GAME_DIR');
  process.exit(2);
}
const TITLE = (t) => h.characters(t).includes('P  play');

// Whether each of the names is in the worker's cache, seen from the page.
function kept(page, names) {
  return page.evaluate(async (list) => {
    const cache = await caches.open('kestrix-site');
    return Promise.all(list.map(async (name) => Boolean(await cache.match(name))));
  }, names);
}

async function main() {
  const chrome = await h.launch();
  let failed = 0;
  try {
    failed = await h.runCases([
      ['small: the page downloads no sounds; the game makes the native build\'s at start-up', async () => {
        const server = await h.serve([site]);
        try {
          const page = await h.openPage(chrome.browser, `${server.url}skyraid.html`);
          await h.waitForScreen(page, TITLE, 60000, 'the title');
          const seen = await page.evaluate(() => ({
            loads: performance.getEntriesByType('resource').map((e) => e.name),
            sounds: FS.readdir('sounds').filter((n) => n.endsWith('.wav')).map((n) => {
              const bytes = FS.readFile(`sounds/${n}`);
              return [n, bytes.length, String.fromCharCode(...bytes.subarray(0, 4), ...bytes.subarray(8, 12))];
            }),
          }));
          const wavs = seen.loads.filter((url) => /\.wav$/.test(url));
          if (wavs.length) throw new Error(`the page downloaded ${wavs}`);
          const native = fs.readdirSync(path.join(nativeDir, 'sounds')).filter((n) => n.endsWith('.wav')).sort();
          const made = seen.sounds.map(([n]) => n).sort();
          if (JSON.stringify(made) !== JSON.stringify(native)) throw new Error(`made ${made}, native ${native}`);
          for (const [name, size, tags] of seen.sounds) {
            const expected = fs.statSync(path.join(nativeDir, 'sounds', name)).size;
            if (size !== expected || tags !== 'RIFFWAVE') {
              throw new Error(`${name}: ${size} bytes (${tags}), the native one ${expected}`);
            }
          }
          await page.close();
        } finally {
          await server.close();
        }
      }],
      ['offline: a page visited once reloads and plays with the server gone', async () => {
        const server = await h.serve([site]);
        let closed = false;
        try {
          const page = await h.openPage(chrome.browser, `${server.url}skyraid.html`);
          await h.waitForScreen(page, TITLE, 60000, 'the title online');
          const count = await page.evaluate(() => window.kx.offline);
          if (!(count >= 4)) throw new Error(`the worker kept ${count} addresses`);
          const files = ['skyraid.html', 'skyraid.js', 'skyraid.wasm', 'skyraid.data'];
          const before = await kept(page, files);
          if (before.includes(false)) throw new Error(`not kept: ${files.filter((f, i) => !before[i])}`);
          await server.close();
          closed = true;
          await page.reload({waitUntil: 'load'});
          await h.waitForScreen(page, TITLE, 60000, 'the title offline');
          // It plays: P starts the game, whose screen shows the health.
          await page.keyboard.press('KeyP');
          await h.waitForScreen(page, (t) => h.characters(t).includes('Health:'), 30000,
                                'the game offline');
          await page.close();
        } finally {
          if (!closed) await server.close();
        }
      }],
      ['offline: a page that was never visited is not there, and says nothing is wrong online', async () => {
        const server = await h.serve([site]);
        try {
          const page = await h.openPage(chrome.browser, `${server.url}maze.html`);
          const count = await page.evaluate(() => window.kx.offline);
          if (!(count >= 4)) throw new Error(`the worker kept ${count} addresses`);
          const [skyraid, maze] = await kept(page, ['skyraid.wasm', 'maze.wasm']);
          if (!maze) throw new Error('the visited page is not kept');
          if (skyraid) throw new Error('a page never visited is kept');
          const errors = page.consoleLines.filter((line) => /pageerror|service ?worker/i.test(line));
          if (errors.length) throw new Error(`the page said: ${errors.join('\n')}`);
          await page.close();
        } finally {
          await server.close();
        }
      }],
      ['offline: the app manifest names the site, its start page and its icon', async () => {
        const server = await h.serve([site]);
        try {
          const page = await chrome.browser.newPage();
          await page.goto(`${server.url}index.html`, {waitUntil: 'domcontentloaded'});
          const manifest = await page.evaluate(async () => {
            const link = document.querySelector('link[rel="manifest"]');
            const response = await fetch(link.href);
            const icon = await fetch(new URL('icon.svg', link.href));
            return {json: await response.json(), icon: icon.ok && (await icon.text()).includes('<svg')};
          });
          if (manifest.json.start_url !== 'index.html' || !manifest.json.name || !manifest.icon) {
            throw new Error(`the manifest: ${JSON.stringify(manifest)}`);
          }
          await page.close();
        } finally {
          await server.close();
        }
      }],
    ]);
  } finally {
    await chrome.close();
  }
  if (failed) process.exitCode = 1;
  console.log(failed ? `${failed} failed` : 'all passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
