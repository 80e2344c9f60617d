// The games on a phone, in headless Chromium with touch emulated through DevTools
// (Emulation.setTouchEmulationEnabled, Emulation.setDeviceMetricsOverride, touches sent with
// Input.dispatchTouchEvent): the controls each game declares in its kx-touch.txt, shown on a
// touch screen only, play Skyraid from its title to a game over and its end, walk the maze
// and delve; a game played by touch replays natively to its hash; the canvas fits a phone
// held either way, its cells keeping their shape, framed where it leaves room beside it.
//
//   node touch_test.js WEB_BUILD NATIVE_BUILD
//
// WEB_BUILD is build-web (its site/ and examples/delve/), NATIVE_BUILD the normal build
// (game/skyraid, examples/delve/delve). KX_WEB_ONLY (a regular expression) runs only the
// cases whose names it finds.
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const [webBuild, nativeBuild] = process.argv.slice(2);
if (!webBuild || !nativeBuild) {
  console.error('usage: node touch_test.js WEB_BUILD NATIVE_BUILD');
  process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TITLE = (t) => h.characters(t).includes('P  play');
const PLAYING = (t) => h.characters(t).includes('Health:');
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, mobile: true};

function shipColumn(text) {
  for (const line of h.characters(text).split('\n')) {
    const at = line.indexOf('[O]>');
    if (at >= 0) return at;
  }
  return -1;
}

function turnOf(text) {
  const m = /Turn (\d+)/.exec(h.characters(text).split('\n')[0] || '');
  return m ? Number(m[1]) : -1;
}

// Where a character is on the screen: [column, row], or null.
function find(text, character) {
  const rows = h.characters(text).split('\n');
  for (let row = 0; row < rows.length; row++) {
    const column = Array.from(rows[row]).indexOf(character);
    if (column >= 0) return [column, row];
  }
  return null;
}

// The native program's summary of a replay ("steps N hash H"), run headless at full speed.
function nativeReplay(program, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kx-touch-'));
  const file = path.join(dir, 'touch.replay');
  fs.writeFileSync(file, Buffer.from(bytes));
  try {
    return execFileSync(program, ['--headless', '--fast', '--replay', file],
                        {cwd: path.dirname(program), timeout: 120000,
                         env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env,
                                            {KESTRIX_LOG: path.join(dir, 'game.log')})}).toString().trim();
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// A page on an emulated phone (or, with touch false, a desktop window of that size), and
// its fingers: each finger a DevTools touch point that starts, moves and ends.
async function phonePage(browser, url, metrics = PHONE, touch = true) {
  const page = await browser.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', metrics);
  if (touch) await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => page.consoleLines.push(`pageerror: ${error.message}`));
  await page.goto(url, {waitUntil: 'load'});
  const active = new Map();
  const send = (type) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: Array.from(active.entries()).map((e) => ({x: e[1].x, y: e[1].y, id: e[0]}))});
  page.finger = {
    async down(id, x, y) { active.set(id, {x, y}); await send('touchStart'); },
    async move(id, x, y) { active.set(id, {x, y}); await send('touchMove'); },
    async up(id) { active.delete(id); await send('touchEnd'); },
    async tap(x, y, ms = 80) { await this.down(9, x, y); await sleep(ms); await this.up(9); },
  };
  return page;
}

// The centre of the first element `selector` finds, in CSS pixels, or null when it is
// not shown.
function centreOf(page, selector) {
  return page.evaluate((selector) => {
    const e = document.querySelector(selector);
    if (!e) return null;
    const box = e.getBoundingClientRect();
    if (!box.width || !box.height) return null;
    return {x: box.left + box.width / 2, y: box.top + box.height / 2};
  }, selector);
}

async function waitForControl(page, selector) {
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    const at = await centreOf(page, selector);
    if (at) return at;
    await sleep(100);
  }
  throw new Error(`${selector} is not shown; console:\n${page.consoleLines.slice(-10).join('\n')}`);
}

async function tapControl(page, selector, ms) {
  const at = await waitForControl(page, selector);
  await page.finger.tap(at.x, at.y, ms);
}

// The canvas's box on the page and the grid's shape.
function canvasBox(page) {
  return page.evaluate(() => {
    const d = kxWeb.display, box = d.canvas.getBoundingClientRect();
    return {left: box.left, top: box.top, width: box.width, height: box.height,
            columns: d.columns, rows: d.rows, cellW: d.cellW, cellH: d.cellH,
            pixels: [d.canvas.width, d.canvas.height], innerWidth, innerHeight};
  });
}

(async () => {
  const site = path.join(webBuild, 'site');
  const delveDir = path.join(webBuild, 'examples', 'delve');
  const skyraid = path.resolve(nativeBuild, 'game', 'skyraid');
  const delve = path.resolve(nativeBuild, 'examples', 'delve', 'delve');
  const server = await h.serve([site, delveDir]);
  const chromium = await h.launch();
  const browser = chromium.browser;

  const failed = await h.runCases([
    ['skyraid: on a desktop no touch control shows', async () => {
      const page = await phonePage(browser, `${server.url}skyraid.html`,
                                   {width: 1024, height: 768, deviceScaleFactor: 1, mobile: false}, false);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      await sleep(500);
      const shown = await page.evaluate(() => {
        const layer = document.getElementById('kx-touch');
        return {layer: !!layer, visible: !!layer && getComputedStyle(layer).display !== 'none'};
      });
      await page.close();
      if (!shown.layer || shown.visible) throw new Error(`the controls' layer: ${JSON.stringify(shown)}`);
    }],
    ['skyraid: played by touch alone from the title to a game over and its end; replays natively', async () => {
      const page = await phonePage(browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      // The title's Play, then the stick to fly right.
      await tapControl(page, '[data-kx-key="KeyP"]');
      const start = await h.waitForScreen(page, (t) => PLAYING(t) && shipColumn(t) >= 0, 10000, 'the game');
      // Play shows on the title only (it follows the screen's text).
      await page.waitForFunction(() => !document.querySelector('[data-kx-key="KeyP"]').getBoundingClientRect().width,
                                 {timeout: 2000}).catch(() => { throw new Error('Play still shows in the game'); });
      const stick = await waitForControl(page, '[data-kx-stick]');
      await page.finger.down(1, stick.x, stick.y);
      await page.finger.move(1, stick.x + 30, stick.y);
      await page.finger.move(1, stick.x + 60, stick.y + 2);
      await sleep(400);
      await page.finger.up(1);
      const moved = await h.waitForScreen(page, (t) => shipColumn(t) >= shipColumn(start) + 5, 5000,
                                          'the ship flew right');
      // A finger on the sky ahead of the ship fires; the Bomb button drops a bomb.
      if (h.characters(moved).includes('*')) await sleep(1500);
      const box = await canvasBox(page);
      // Ahead of the ship's nose, a little above it.
      const nose = find(moved, '>'), ahead = Math.min(box.columns - 2, nose[0] + 30);
      const sky = {x: box.left + (ahead + 0.5) * box.width / box.columns,
                   y: box.top + (Math.max(4, nose[1] - 2) + 0.5) * box.height / box.rows};
      if (!await page.evaluate((p) => document.elementFromPoint(p.x, p.y).id === 'kx-canvas', sky))
        throw new Error('a control covers the sky ahead of the ship');
      await page.finger.tap(sky.x, sky.y, 120);
      await h.waitForScreen(page, (t) => h.characters(t).includes('*'), 3000, 'a bullet');
      // (The ship has a bomb ready some 25 steps into the game: a player taps again.)
      for (let tries = 1; ; tries++) {
        await tapControl(page, '[data-kx-key="Space"]');
        try {
          await h.waitForScreen(page, (t) => /[@]/.test(h.characters(t)), 1000, 'a bomb');
          break;
        } catch (e) {
          if (tries === 3) throw e;
        }
      }
      // Nothing of the controls is in the game's cells.
      const text = h.characters(await page.evaluate(() => kx.screenText()));
      if (/Bomb|Quit/.test(text)) throw new Error(`the controls' labels are in the screen text:\n${text}`);
      // Quit gives up: the game over, then the title, where Quit ends the program.
      await tapControl(page, '[data-kx-key="KeyQ"]');
      await h.waitForScreen(page, (t) => h.characters(t).includes('####'), 5000, 'game over');
      await h.waitForScreen(page, TITLE, 30000, 'the title again');
      await tapControl(page, '[data-kx-key="KeyQ"]');
      await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
      const got = await page.evaluate(() => ({summary: kx.summary, status: kx.status,
                                              bytes: Array.from(kx.recording),
                                              layer: !!document.getElementById('kx-touch')}));
      await page.close();
      if (got.status !== 0) throw new Error(`the program ended with status ${got.status}`);
      if (got.layer) throw new Error('the controls stay after the program ended');
      const recording = Buffer.from(got.bytes).toString();
      for (const line of [/ press P\b/, / press D\b/, / press SPACE\b/, / press Q\b/, / click LEFT /]) {
        if (!line.test(recording)) throw new Error(`no ${line} in the recording:\n${recording.slice(0, 3000)}`);
      }
      const native = nativeReplay(skyraid, got.bytes);
      if (native !== got.summary) throw new Error(`native '${native}', the page '${got.summary}'`);
    }],
    ['maze: a swipe and the pad walk the hero', async () => {
      const page = await phonePage(browser, `${server.url}maze.html`);
      const first = await h.waitForScreen(page, (t) => h.characters(t).includes('┌─────┬'), 30000, 'the maze');
      const box = await canvasBox(page);
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      await page.finger.down(2, x, y);
      await page.finger.move(2, x, y + 20);
      await page.finger.move(2, x, y + 60);
      await sleep(600);
      await page.finger.up(2);
      const swiped = await h.waitForScreen(page, (t) => h.characters(t) !== h.characters(first), 5000,
                                           'the hero moved by a swipe');
      await sleep(500);
      const before = h.characters(await page.evaluate(() => kx.screenText()));
      const pads = ['[data-kx-dpad] [data-kx-key="ArrowUp"]', '[data-kx-dpad] [data-kx-key="ArrowRight"]',
                    '[data-kx-dpad] [data-kx-key="ArrowDown"]', '[data-kx-dpad] [data-kx-key="ArrowLeft"]'];
      let now = before;
      for (let i = 0; i < 8 && now === before; i++) {
        await tapControl(page, pads[i % pads.length], 500);
        await sleep(300);
        now = h.characters(await page.evaluate(() => kx.screenText()));
      }
      await page.close();
      if (now === before) throw new Error(`the pad did not walk the hero:\n${now}`);
      if (h.characters(swiped) === h.characters(first)) throw new Error('the swipe did nothing');
    }],
    ['delve: the pad, a swipe and Wait make turns; Quit ends it; the touch game replays natively', async () => {
      const page = await phonePage(browser, `${server.url}delve.html`);
      const first = await h.waitForScreen(page, (t) => turnOf(t) === 0 && t.includes('@'), 30000,
                                          'the first level');
      // Wait: one turn a tap, exactly.
      for (let i = 1; i <= 3; i++) {
        await tapControl(page, '[data-kx-key="Space"]');
        await h.waitForScreen(page, (t) => turnOf(t) === i, 3000, `turn ${i}`);
      }
      await sleep(300);
      if (turnOf(await page.evaluate(() => kx.screenText())) !== 3) throw new Error('Wait made more than a turn');
      // The pad: a step into a wall takes no turn, so every way is tried until the hero moves.
      const hero = find(first, '@');
      let screen = await page.evaluate(() => kx.screenText());
      const ways = ['KeyD', 'KeyS', 'KeyA', 'KeyW'];
      for (let i = 0; i < 8 && JSON.stringify(find(screen, '@')) === JSON.stringify(hero); i++) {
        await tapControl(page, `[data-kx-dpad] [data-kx-key="${ways[i % 4]}"]`);
        await sleep(250);
        screen = await page.evaluate(() => kx.screenText());
      }
      if (JSON.stringify(find(screen, '@')) === JSON.stringify(hero))
        throw new Error(`the pad did not move the hero:\n${h.characters(screen)}`);
      // A swipe each way: at least one of them is a step.
      const turns = turnOf(screen), box = await canvasBox(page);
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      for (const [dx, dy] of [[60, 0], [0, 60], [-60, 0], [0, -60]]) {
        await page.finger.down(3, x, y);
        await page.finger.move(3, x + dx, y + dy);
        await sleep(150);
        await page.finger.up(3);
        await sleep(250);
      }
      screen = await page.evaluate(() => kx.screenText());
      if (turnOf(screen) <= turns) throw new Error(`no swipe made a turn:\n${h.characters(screen)}`);
      await tapControl(page, '[data-kx-key="KeyQ"]');
      await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
      const got = await page.evaluate(() => ({summary: kx.summary, status: kx.status, bytes: Array.from(kx.recording)}));
      await page.close();
      if (got.status !== 0) throw new Error(`the program ended with status ${got.status}`);
      const native = nativeReplay(delve, got.bytes);
      if (native !== got.summary) throw new Error(`native '${native}', the page '${got.summary}'`);
    }],
    ['the canvas fits a phone held either way, and a desktop window, its cells keeping their shape', async () => {
      const wrong = [];
      for (const view of [{what: 'portrait', metrics: PHONE, full: 'width'},
                          {what: 'landscape', metrics: Object.assign({}, PHONE, {width: 844, height: 390}), full: 'height'},
                          {what: 'a wide desktop window', metrics: {width: 1600, height: 700, deviceScaleFactor: 1, mobile: false}, full: 'height'},
                          {what: 'a tall desktop window', metrics: {width: 700, height: 1000, deviceScaleFactor: 1, mobile: false}, full: 'width'}]) {
        for (const game of ['skyraid', 'maze']) {
          const page = await phonePage(browser, `${server.url}${game}.html`, view.metrics, view.metrics.mobile);
          await page.waitForFunction(() => window.kx && kx.steps() > 0, {timeout: 30000});
          await sleep(300);
          const b = await canvasBox(page);
          const viewport = await page.evaluate(() => ({width: document.documentElement.clientWidth,
                                                       height: document.documentElement.clientHeight,
                                                       scale: window.visualViewport ? visualViewport.scale : 1,
                                                       frame: getComputedStyle(document.getElementById('kx-canvas')).boxShadow}));
          await page.close();
          const at = `${game} in ${view.what} (${view.metrics.width} x ${view.metrics.height})`;
          if (viewport.width !== view.metrics.width || viewport.scale !== 1)
            wrong.push(`${at}: the page is laid out ${viewport.width} wide at scale ${viewport.scale}`);
          // Where the canvas leaves room beside it, its frame shows the view's edge.
          if (!/1px/.test(viewport.frame)) wrong.push(`${at}: the canvas has no frame (${viewport.frame})`);
          const full = view.full === 'width' ? b.width : b.height;
          if (full < view.metrics[view.full] - 1)
            wrong.push(`${at}: the canvas is ${b.width} x ${b.height}, not the full ${view.full}`);
          if (b.width > view.metrics.width + 1 || b.height > view.metrics.height + 1 ||
              b.left < -1 || b.top < -1)
            wrong.push(`${at}: the canvas (${b.left}, ${b.top}, ${b.width} x ${b.height}) leaves the window`);
          // A cell's shape on the page, and in the canvas's own pixels, is the game's.
          const shown = (b.width / b.columns) / (b.height / b.rows), own = b.cellW / b.cellH;
          const pixels = (b.pixels[0] / b.columns) / (b.pixels[1] / b.rows);
          if (Math.abs(shown / own - 1) > 0.01 || Math.abs(pixels / own - 1) > 0.01)
            wrong.push(`${at}: cells ${shown.toFixed(3)} on the page, ${pixels.toFixed(3)} in pixels, not ${own.toFixed(3)}`);
        }
      }
      if (wrong.length) throw new Error(wrong.join('\n'));
    }],
    ['the declarations: each kind of line read, bad lines named and left out', async () => {
      const page = await phonePage(browser, `${server.url}maze.html`);
      await page.waitForFunction(() => window.kx && kx.steps() > 0, {timeout: 30000});
      const cases = [
        ['button Space Bomb at 84 82', {kind: 'button', keys: ['Space'], label: 'Bomb', at: {x: 84, y: 82}, when: null}],
        ['button KeyP Play_now at 50 90 when P  play|####',
         {kind: 'button', keys: ['KeyP'], label: 'Play now', at: {x: 50, y: 90}, when: ['P  play', '####']}],
        ['stick KeyW KeyA KeyS KeyD at 0 100', {kind: 'stick', keys: ['KeyW', 'KeyA', 'KeyS', 'KeyD'], at: {x: 0, y: 100}, when: null}],
        ['dpad ArrowUp ArrowLeft ArrowDown ArrowRight at 50 80',
         {kind: 'dpad', keys: ['ArrowUp', 'ArrowLeft', 'ArrowDown', 'ArrowRight'], at: {x: 50, y: 80}, when: null}],
        ['swipe KeyW KeyA KeyS KeyD', {kind: 'swipe', keys: ['KeyW', 'KeyA', 'KeyS', 'KeyD'], when: null}],
        ['tap', {kind: 'tap', when: null}],
        ['  # a comment', null], ['', null],
        ['button Space Bomb at 101 50', 'not a control'],
        ['button Space Bomb 84 82', 'not a control'],
        ['button Sp-ace Bomb at 84 82', 'not a control'],
        ['stick KeyW KeyA KeyS at 10 10', 'not a control'],
        ['tap now', 'not a control'],
        ['joystick KeyW KeyA KeyS KeyD at 1 1', 'not a control'],
      ];
      const got = await page.evaluate((lines) => kxTouch.parse(lines.join('\n')), cases.map((c) => c[0]));
      const many = await page.evaluate(() => kxTouch.parse('tap\n'.repeat(40)));
      await page.close();
      const wrong = [];
      const controls = cases.filter((c) => c[1] && typeof c[1] === 'object').map((c) => c[1]);
      if (JSON.stringify(got.controls) !== JSON.stringify(controls))
        wrong.push(`controls ${JSON.stringify(got.controls)}`);
      const refused = cases.map((c, i) => [c, i]).filter((e) => typeof e[0][1] === 'string')
                           .map((e) => `kx-touch.txt:${e[1] + 1}: ${e[0][1]}: ${e[0][0].trim()}`);
      if (JSON.stringify(got.problems) !== JSON.stringify(refused))
        wrong.push(`problems ${JSON.stringify(got.problems)}, not ${JSON.stringify(refused)}`);
      // No more than 32 controls.
      if (many.controls.length !== 32 || many.problems.length !== 8 ||
          many.problems[0] !== 'kx-touch.txt:33: more than 32 controls')
        wrong.push(`40 taps: ${many.controls.length} controls, problems ${JSON.stringify(many.problems.slice(0, 2))}`);
      if (wrong.length) throw new Error(wrong.join('\n'));
    }],
    ['the index page reads on a phone', async () => {
      const page = await phonePage(browser, `${server.url}index.html`);
      const got = await page.evaluate(() => {
        const links = Array.from(document.querySelectorAll('a')).map((a) => a.getBoundingClientRect());
        return {width: document.documentElement.scrollWidth, font: parseFloat(getComputedStyle(document.body).fontSize),
                scale: window.visualViewport ? visualViewport.scale : 1,
                smallest: Math.min(...links.map((r) => r.height)), links: links.length};
      });
      await page.close();
      if (got.width > PHONE.width || got.scale !== 1 || got.font < 16 || got.links < 2 || got.smallest < 24)
        throw new Error(`the index on a phone: ${JSON.stringify(got)}`);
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
