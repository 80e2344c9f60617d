// The outside game (tests/web/outside_game/), built against the installed browser package
// and unpacked from its site zip, in headless Chromium: the zip's index.html is the page,
// the game's own kx-config.txt (80 x 28 cells, its title from TITLE) is the one in force,
// and the game runs frame after frame.
//
//   node outside_test.js SITE
//
// SITE is the folder the zip was unpacked into (cmake/TestWebPackage.cmake makes it).
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node outside_test.js SITE');
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const SIZE_LINE = 'outside 80x28 cells';

(async () => {
  const entries = fs.readdirSync(site).sort();
  const expected = ['index.html', 'outside.data', 'outside.js', 'outside.wasm', 'sw.js'];
  if (JSON.stringify(entries) !== JSON.stringify(expected)) {
    console.log(`FAIL  the site holds ${entries.join(' ')}, not ${expected.join(' ')}`);
    process.exit(1);
  }
  const server = await h.serve([site]);
  const chromium = await h.launch();
  const browser = chromium.browser;

  const failed = await h.runCases([
    ['outside: the site\'s index.html plays the game at its own 80 x 28 cells', async () => {
      const page = await h.openPage(browser, server.url);
      const text = h.characters(await h.waitForScreen(
          page, (t) => h.characters(t).includes(SIZE_LINE), 30000, 'the size line'));
      const rows = text.split('\n');
      if (rows.length !== 28) throw new Error(`${rows.length} rows, not 28:\n${text}`);
      const widths = new Set(rows.map((row) => Array.from(row).length));
      if (widths.size !== 1 || !widths.has(80)) {
        throw new Error(`rows of ${[...widths].join(', ')} cells, not 80:\n${text}`);
      }
      for (const [row, column] of [[0, 0], [0, 79], [27, 0], [27, 79]]) {
        if (Array.from(rows[row])[column] !== '+') {
          throw new Error(`no corner at row ${row}, column ${column}:\n${text}`);
        }
      }
      await page.close();
    }],
    ['outside: its packed configuration holds its file and its TITLE, in force', async () => {
      const page = await h.openPage(browser, `${server.url}index.html`);
      await h.waitForScreen(page, (t) => h.characters(t).includes(SIZE_LINE), 30000, 'the game');
      const packed = await page.evaluate(
          () => new TextDecoder().decode(Module.FS.readFile('/kx-config.txt')));
      if (!packed.startsWith('window_title:Outside,\n') || !packed.includes('window_vertical_chars:28,')) {
        throw new Error(`the packed kx-config.txt:\n${packed}`);
      }
      const text = h.characters(await h.waitForScreen(page, (t) => t.includes('title '), 5000,
                                                      'the title line'));
      if (!text.includes('title Outside ')) throw new Error(`the title is not Outside:\n${text}`);
      await page.close();
    }],
    ['outside: the game loop runs, its steps drawn', async () => {
      const page = await h.openPage(browser, server.url);
      const stepOf = (t) => {
        const found = /step (\d+)/.exec(h.characters(t));
        return found ? Number(found[1]) : -1;
      };
      const first = stepOf(await h.waitForScreen(page, (t) => stepOf(t) >= 0, 30000, 'a step'));
      const firstCount = await page.evaluate(() => window.kx.steps());
      await sleep(500);
      await h.waitForScreen(page, (t) => stepOf(t) >= first + 5, 10000, 'five steps more');
      const count = await page.evaluate(() => window.kx.steps());
      if (!(count >= firstCount + 5)) throw new Error(`kx.steps() went from ${firstCount} to ${count}`);
      await page.close();
    }],
    ['outside: the site\'s service worker keeps the page for offline play', async () => {
      const page = await h.openPage(browser, server.url);
      const kept = await page.evaluate(() => window.kx.offline);
      if (!(kept >= 4)) throw new Error(`the worker kept ${kept} addresses`);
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
