// Figures of the web build in headless Chromium (not a test: it prints what it measures).
//
//   node run.js SITE [--seconds N]
//
// 1. Drawing: 80 x 24 frames in which every cell changes, and frames in which none does,
//    drawn by the web front end and by rot-js; the main thread's task time per frame
//    (Chrome's TaskDuration), less that of the same loop drawing nothing; and the web
//    front end's frames of box-drawing and block characters, every cell changing.
// 2. Skyraid: steps per second over N seconds (60 by default) of a game in play, and the
//    "Can't keep up!" lines of the log.
// 3. What a player downloads to start Skyraid: each file's size and gzip size.
// 4. Skyraid's first frame: from the start of the page's navigation to the first frame the
//    game shows, over 127.0.0.1, the median of five fresh loads.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../../tests/web/harness');

const site = process.argv[2];
const secondsAt = process.argv.indexOf('--seconds');
const seconds = secondsAt > 0 ? Number(process.argv[secondsAt + 1]) : 60;
if (!site) {
  console.error('usage: node run.js SITE [--seconds N]');
  process.exit(2);
}
const FRAMES = 240;

async function taskSeconds(client) {
  const {metrics} = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function drawing(browser, url) {
  const page = await browser.newPage();
  // The web front end's canvas at 1:1 (25-pixel glyphs, as rot-js's fontSize 25).
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  await page.goto(url, {waitUntil: 'load'});
  await page.evaluate(() => window.bench.setUp());
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable');
  const perFrame = {};
  for (const [kind, changing] of [['none', false], ['kestrix', true], ['rot', true],
                                  ['kestrix', false], ['rot', false], ['kestrix-box', true]]) {
    const before = await taskSeconds(client);
    const inside = await page.evaluate((k, c, n) => window.bench.run(k, c, n, 16), kind, changing,
                                       FRAMES);
    const after = await taskSeconds(client);
    perFrame[`${kind} ${changing ? 'changing' : 'unchanged'}`] = {
      task_ms: (after - before) * 1000 / FRAMES, inside_ms: inside / FRAMES};
  }
  const idle = perFrame['none unchanged'].task_ms;
  console.log('Drawing 80 x 24 frames (ms of main-thread task time per frame, less an idle loop):');
  for (const [name, figures] of Object.entries(perFrame)) {
    if (name.startsWith('none')) continue;
    console.log(`  ${name.padEnd(27)} ${(figures.task_ms - idle).toFixed(3)} ms` +
                (name.startsWith('kestrix') ? `  (inside present + flush: ${figures.inside_ms.toFixed(3)} ms)` : ''));
  }
  const ratio = (a, b) => ((perFrame[a].task_ms - idle) / (perFrame[b].task_ms - idle)).toFixed(3);
  console.log(`  kestrix / rot-js, changing frames:  ${ratio('kestrix changing', 'rot changing')} (target at most 0.8)`);
  console.log(`  kestrix / rot-js, unchanged frames: ${ratio('kestrix unchanged', 'rot unchanged')} (target at most 0.1)`);
  await page.close();
}

async function stepsPerSecond(browser, url) {
  const page = await h.openPage(browser, url);
  await h.waitForScreen(page, (t) => h.characters(t).includes('P  play'), 30000, 'the title');
  await page.keyboard.press('KeyP');
  const first = await page.evaluate(() => window.kx.steps());
  const overrunsBefore = page.consoleLines.filter((l) => l.includes("Can't keep up!")).length;
  const start = Date.now();
  // Fly about a little while the clock runs.
  while (Date.now() - start < seconds * 1000) {
    await page.keyboard.down('KeyW');
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.keyboard.up('KeyW');
    await page.mouse.click(700, 200);
    await new Promise((resolve) => setTimeout(resolve, 700));
  }
  const steps = (await page.evaluate(() => window.kx.steps())) - first;
  const elapsed = (Date.now() - start) / 1000;
  const overruns = page.consoleLines.filter((l) => l.includes("Can't keep up!")).length - overrunsBefore;
  console.log(`Skyraid: ${steps} steps in ${elapsed.toFixed(1)} s = ${(steps / elapsed).toFixed(2)} steps/s ` +
              `(configured 30.30), ${overruns} "Can't keep up!" lines`);
  await page.close();
}

function downloadSizes() {
  let raw = 0, packed = 0;
  console.log('Skyraid\'s files (bytes, gzip -9):');
  for (const name of ['skyraid.html', 'skyraid.js', 'skyraid.wasm', 'skyraid.data']) {
    const data = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(data, {level: 9}).length;
    raw += data.length;
    packed += gz;
    console.log(`  ${name.padEnd(14)} ${String(data.length).padStart(9)} ${String(gz).padStart(9)}`);
  }
  console.log(`  ${'total'.padEnd(14)} ${String(raw).padStart(9)} ${String(packed).padStart(9)} (target under 1 MB compressed)`);
}

async function firstFrame(browser, url) {
  const times = [];
  for (let i = 0; i < 5; i++) {
    // A context of its own: nothing cached, no service worker from an earlier load.
    const context = browser.createBrowserContext ? await browser.createBrowserContext()
                                                 : await browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const poll = () => {
        const shown = window.kx && window.kx.screenText().trim().length > 0;
        if (shown) resolve(performance.now());
        else setTimeout(poll, 2);
      };
      poll();
    }));
    times.push(ms);
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`Skyraid's first frame: ${times[2].toFixed(0)} ms after the navigation began (median of 5; ` +
              `${times.map((t) => t.toFixed(0)).join(', ')}; target under 300 ms)`);
}

(async () => {
  const fontDir = '/usr/share/fonts/truetype/dejavu';
  const server = await h.serve([__dirname, path.join(__dirname, '../../web'), site, fontDir]);
  const chromium = await h.launch();
  try {
    await drawing(chromium.browser, `${server.url}draw.html`);
    downloadSizes();
    await firstFrame(chromium.browser, `${server.url}skyraid.html`);
    await stepsPerSecond(chromium.browser, `${server.url}skyraid.html`);
  } finally {
    await chromium.close();
    await server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
