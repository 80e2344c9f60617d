// Skyraid and the maze example in headless Chromium: the web build's pages, played with
// real key presses and clicks through DevTools, and replays both ways between the browser
// and the native game; characters beyond ASCII (box drawing joining at cell edges among
// them) on a page of their own and in the spectators' viewer.
//
//   node games_test.js SITE NATIVE_GAME_DIR REPLAY_DIR
//
// SITE is build-web/site, NATIVE_GAME_DIR the native build's game folder (skyraid and its
// data), REPLAY_DIR the kept recordings (tests/data/replay). The glyph page
// (kx_glyph_page.html) is taken from the web build beside SITE.
//
// Contents
//   helpers: the ship's column, inked pixels, the native game's replay
//   the glyph board: its lines and cells, where its cells meet, read back from the canvas
//   the spectators' viewer: the boxed title, its canvas read back, the viewer page
//   the program's end: replays that fail, floods of input, the page's address
//   the cases
'use strict';

const {execFileSync, spawn, spawnSync} = require('child_process');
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

// The glyph page's board (tests/web/wasm/glyph_page.cpp): its colours, and what the
// canvas shows of it. A line runs from one cell to another, across a row or down a
// column: through the middle of its first cell it shows `lines` thin lines, each inked
// all along without a gap. A cell's regions (fractions of the cell: left, top, right,
// bottom, then `low` and `high`) show the colour over between `low` and `high` of their
// pixels, give or take 4 %.
const WHITE = [255, 255, 255], YELLOW = [255, 255, 0], GREEN = [0, 255, 0];
const RED = [255, 0, 0], MAGENTA = [255, 0, 255];
const BOARD_LINES = [
  {what: '─ across ten cells', from: [5, 2], to: [14, 2], across: true, color: WHITE, lines: 1},
  {what: '═ across three cells', from: [5, 4], to: [7, 4], across: true, color: YELLOW, lines: 2},
  {what: '│ down three rows', from: [35, 2], to: [35, 4], across: false, color: WHITE, lines: 1},
  {what: '║ between ╔ and ╚', from: [20, 5], to: [20, 5], across: false, color: GREEN, lines: 2},
];
const FULL_BLOCK = {what: '█ fills its cell', cell: [5, 8], color: MAGENTA, regions: [[0, 0, 1, 1, 1, 1]]};
const HALF_BLOCK = {what: '▀ fills the upper half only', cell: [5, 8], color: MAGENTA,
                    regions: [[0, 0, 1, 0.5, 1, 1], [0, 0.5, 1, 1, 0, 0]]};
const BOARD_CELLS = [
  {what: '░ covers a quarter', cell: [30, 4], color: WHITE, regions: [[0, 0, 1, 1, 0.25, 0.25]]},
  {what: '▒ covers a half', cell: [31, 4], color: WHITE, regions: [[0, 0, 1, 1, 0.5, 0.5]]},
  {what: '▓ covers three quarters', cell: [32, 4], color: WHITE, regions: [[0, 0, 1, 1, 0.75, 0.75]]},
  {what: '▌ the left half', cell: [30, 6], color: RED, regions: [[0, 0, 0.5, 1, 1, 1], [0.5, 0, 1, 1, 0, 0]]},
  {what: '▐ the right half', cell: [31, 6], color: RED, regions: [[0, 0, 0.5, 1, 0, 0], [0.5, 0, 1, 1, 1, 1]]},
  {what: '▄ the lower half', cell: [32, 6], color: RED, regions: [[0, 0, 1, 0.5, 0, 0], [0, 0.5, 1, 1, 1, 1]]},
  {what: '╔ leaves its outer and inner corners empty', cell: [20, 4], color: GREEN,
   regions: [[0, 0, 0.25, 0.25, 0, 0], [0.75, 0.75, 1, 1, 0, 0]]},
  {what: 'é has the ink of a letter', cell: [20, 2], color: WHITE, regions: [[0, 0, 1, 1, 0.05, 0.4]]},
];

// What the page's canvas shows of the lines and cells (BOARD_LINES and BOARD_CELLS'
// form), read back in the page: per line the widths of the lines across its first cell
// and the pixels missing along each; per cell each region's coverage.
function readBoard(page, lines, cells) {
  return page.evaluate((lines, cells) => {
    const d = kxWeb.display, k = d.scale, canvas = d.canvas;
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const at = (x, y, channel) => image.data[(y * image.width + x) * 4 + channel] / 255;
    const box = (cell) => ({x0: Math.round(cell[0] * d.cellW * k),
                            x1: Math.round((cell[0] + 1) * d.cellW * k),
                            y0: Math.round(cell[1] * d.cellH * k),
                            y1: Math.round((cell[1] + 1) * d.cellH * k)});
    const channelOf = (color) => color.indexOf(255);
    const lineReadings = lines.map((line) => {
      const channel = channelOf(line.color), first = box(line.from), last = box(line.to);
      const across = line.across;
      // Across the first cell's middle: the runs of inked pixels.
      const inked = across ? (p) => at(Math.floor((first.x0 + first.x1) / 2), p, channel) > 0.9
                           : (p) => at(p, Math.floor((first.y0 + first.y1) / 2), channel) > 0.9;
      const runs = [];
      for (let p = across ? first.y0 : first.x0, end = across ? first.y1 : first.x1; p < end; p++)
        if (inked(p)) {
          if (runs.length && runs[runs.length - 1][1] === p) runs[runs.length - 1][1] = p + 1;
          else runs.push([p, p + 1]);
        }
      return runs.map((run) => {
        const middle = Math.floor((run[0] + run[1]) / 2);
        let missing = 0;
        for (let p = across ? first.x0 : first.y0, end = across ? last.x1 : last.y1; p < end; p++)
          if (!((across ? at(p, middle, channel) : at(middle, p, channel)) > 0.9)) missing++;
        return {width: run[1] - run[0], missing};
      });
    });
    const cellReadings = cells.map((cell) => cell.regions.map((g) => {
      const b = box(cell.cell), w = b.x1 - b.x0, h = b.y1 - b.y0, channel = channelOf(cell.color);
      // A pixel's margin inside the cell, where a region's edge may fall either way.
      const from = (f, size) => Math.ceil(f * size) + (f > 0 ? 1 : 0);
      const to = (f, size) => Math.floor(f * size) - (f < 1 ? 1 : 0);
      const x0 = b.x0 + from(g[0], w), x1 = b.x0 + to(g[2], w);
      const y0 = b.y0 + from(g[1], h), y1 = b.y0 + to(g[3], h);
      let sum = 0, n = 0;
      for (let y = y0; y < y1; y++)
        for (let x = x0; x < x1; x++, n++) sum += at(x, y, channel);
      return n ? sum / n : -1;
    }));
    return {lines: lineReadings, cells: cellReadings, cellSize: [d.cellW * k, d.cellH * k]};
  }, lines, cells);
}

// Where box drawing meets at a cell edge (`a` left of or above `b`): the pixels on either
// side of that edge, across it, show the same lines: no gap and no step. Where diagonals
// meet corner to corner: the corner pixels on either side both have ink.
const CYAN = [0, 255, 255];
const BOARD_JOINS = [
  {what: '╭ meets ─', a: [40, 2], b: [41, 2], across: true, color: CYAN},
  {what: '─ meets ╮', a: [41, 2], b: [42, 2], across: true, color: CYAN},
  {what: '╰ meets ─', a: [40, 4], b: [41, 4], across: true, color: CYAN},
  {what: '─ meets ╯', a: [41, 4], b: [42, 4], across: true, color: CYAN},
  {what: '╭ meets │ below', a: [40, 2], b: [40, 3], across: false, color: CYAN},
  {what: '│ meets ╰ below', a: [40, 3], b: [40, 4], across: false, color: CYAN},
  {what: '╮ meets │ below', a: [42, 2], b: [42, 3], across: false, color: CYAN},
  {what: '│ meets ╯ below', a: [42, 3], b: [42, 4], across: false, color: CYAN},
];
const BOARD_CORNERS = [
  {what: '╲ touches ╲ corner to corner', a: [45, 2], b: [46, 3], color: WHITE},
  {what: '╲ touches ╲ corner to corner, below', a: [46, 3], b: [47, 4], color: WHITE},
];

// What a canvas shows where cells meet (BOARD_JOINS and BOARD_CORNERS' form), read back in
// the page: per join the pixels on each side of the shared edge as '#' (inked), '.'
// (empty) or '+' (partly); per corner the ink of the two corner pixels. `viewer`: the
// spectators' viewer's canvas, otherwise the game page's.
function readJoins(page, joins, corners, viewer) {
  return page.evaluate((joins, corners, viewer) => {
    let canvas, box;
    if (viewer) {
      canvas = document.getElementById('screen');
      box = (cell) => window.kxViewer.cellBox(cell[0], cell[1]);
    } else {
      const d = kxWeb.display, k = d.scale;
      canvas = d.canvas;
      box = (cell) => ({x0: Math.round(cell[0] * d.cellW * k), x1: Math.round((cell[0] + 1) * d.cellW * k),
                        y0: Math.round(cell[1] * d.cellH * k), y1: Math.round((cell[1] + 1) * d.cellH * k)});
    }
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const at = (x, y, color) => image.data[(y * image.width + x) * 4 + color.indexOf(255)] / 255;
    const mark = (v) => (v > 0.9 ? '#' : v < 0.1 ? '.' : '+');
    const joinReadings = joins.map((join) => {
      const a = box(join.a), b = box(join.b);
      let before = '', after = '';
      if (join.across)
        for (let y = a.y0; y < a.y1; y++) {
          before += mark(at(a.x1 - 1, y, join.color));
          after += mark(at(b.x0, y, join.color));
        }
      else
        for (let x = a.x0; x < a.x1; x++) {
          before += mark(at(x, a.y1 - 1, join.color));
          after += mark(at(x, b.y0, join.color));
        }
      return {before, after};
    });
    const cornerReadings = corners.map((corner) => {
      const a = box(corner.a), b = box(corner.b);
      return [at(a.x1 - 1, a.y1 - 1, corner.color), at(b.x0, b.y0, corner.color)];
    });
    return {joins: joinReadings, corners: cornerReadings};
  }, joins, corners, viewer);
}

// What is wrong where the cells of `joins` and `corners` meet on the canvas.
async function checkJoins(page, joins, corners, viewer) {
  const read = await readJoins(page, joins, corners, viewer);
  const wrong = [];
  joins.forEach((join, n) => {
    const got = read.joins[n];
    if (got.before !== got.after || !got.before.includes('#'))
      wrong.push(`${join.what}: ${got.before} | ${got.after} (the same lines on both sides wanted)`);
  });
  corners.forEach((corner, n) => {
    const got = read.corners[n];
    if (!(got[0] >= 0.25 && got[1] >= 0.25))
      wrong.push(`${corner.what}: corner pixels inked ${got.map((v) => v.toFixed(2))}, not both`);
  });
  return wrong;
}

// Checks the board on the canvas; `how` names the way the page painted it.
async function checkBoard(page, how, cells) {
  const read = await readBoard(page, BOARD_LINES, cells);
  const wrong = await checkJoins(page, BOARD_JOINS, BOARD_CORNERS, false);
  BOARD_LINES.forEach((line, n) => {
    const runs = read.lines[n], thin = (line.across ? read.cellSize[1] : read.cellSize[0]) / 4;
    if (runs.length !== line.lines || runs.some((run) => run.width > thin || run.missing > 0))
      wrong.push(`${line.what}: ${JSON.stringify(runs)} (${line.lines} wanted, each thinner than ${thin} ` +
                 'and missing no pixel)');
  });
  cells.forEach((cell, n) => cell.regions.forEach((g, r) => {
    const got = read.cells[n][r];
    if (!(got >= g[4] - 0.04 && got <= g[5] + 0.04))
      wrong.push(`${cell.what}: region ${g.slice(0, 4)} covered ${got.toFixed(3)}, not ${g[4]} to ${g[5]}`);
  }));
  if (wrong.length) throw new Error(`${how}:\n  ${wrong.join('\n  ')}`);
}

// A free port on 127.0.0.1 (free a moment ago).
// The spectators' viewer page of a game starting to listen on `port`, once it is connected.
async function openViewer(browser, port) {
  let page = null;
  for (let i = 0; i < 100 && !page; i++) {
    await sleep(100);
    page = await h.openPage(browser, `http://127.0.0.1:${port}/`).catch(() => null);
  }
  if (!page) throw new Error('the game never listened');
  await page.waitForFunction(() => window.kxViewer && window.kxViewer.connected, {timeout: 10000});
  return page;
}

// A game folder for the spectators' viewer case: Skyraid's sprites, its title's frame of
// + - | drawn in box-drawing characters instead (its corners rounded) and its name's # in
// full blocks. The caller removes it.
function boxedTitle() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kx-web-boxed-'));
  fs.mkdirSync(path.join(dir, 'sprites'));
  for (const name of fs.readdirSync(path.join(nativeDir, 'sprites'))) {
    let sprite = fs.readFileSync(path.join(nativeDir, 'sprites', name), 'utf8');
    if (name === 'gamestart-spr.txt') {
      let corners = 0;
      sprite = sprite.split('\n').map((line) => {
        if (/^`+\+-+\+`+$/.test(line)) {
          const top = corners++ === 0;
          return line.replace(/-/g, '─').replace('+', top ? '╭' : '╰').replace('+', top ? '╮' : '╯');
        }
        if (/^`+\|.*\|`+$/.test(line)) return line.replace(/\|/g, '│');
        return /^[`#]+$/.test(line) ? line.replace(/#/g, '█') : line;
      }).join('\n');
    }
    fs.writeFileSync(path.join(dir, 'sprites', name), sprite);
  }
  return dir;
}

// What the viewer's canvas shows of the boxed title's ─ row (the runs of inked pixel rows
// across its first ─ cell, and the pixels missing along the run's middle from the last
// column of ╭ to the first of ╮) and of a █ (its cell's pixels not inked).
function readViewerArt(page, top, left, right, block) {
  return page.evaluate((top, left, right, block) => {
    const canvas = document.getElementById('screen'), v = window.kxViewer;
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const inked = (x, y) => image.data[(y * image.width + x) * 4] > 0.9 * 255;
    const first = v.cellBox(left + 1, top), middle = Math.floor((first.x0 + first.x1) / 2);
    const runs = [];
    for (let y = first.y0; y < first.y1; y++)
      if (inked(middle, y)) {
        if (runs.length && runs[runs.length - 1][1] === y) runs[runs.length - 1][1] = y + 1;
        else runs.push([y, y + 1]);
      }
    let gaps = 0;
    if (runs.length === 1) {
      const y = Math.floor((runs[0][0] + runs[0][1]) / 2);
      for (let x = v.cellBox(left, top).x1 - 1; x <= v.cellBox(right, top).x0; x++) if (!inked(x, y)) gaps++;
    }
    const b = v.cellBox(block[0], block[1]);
    let empty = 0;
    for (let y = b.y0; y < b.y1; y++) for (let x = b.x0; x < b.x1; x++) if (!inked(x, y)) empty++;
    return {runs, gaps, empty, blockPixels: (b.x1 - b.x0) * (b.y1 - b.y0)};
  }, top, left, right, block);
}

// Checks the boxed title (its screen text `text`) on the viewer's canvas at a whole and a
// fractional scale: the frame's lines unbroken and joining its arcs with no step, a full
// block covering its cell.
async function checkViewerArt(page, text) {
  const rows = h.characters(text).split('\n').map((line) => Array.from(line));
  const top = rows.findIndex((line) => line.includes('╭')), bottom = top + 2;
  const left = rows[top].indexOf('╭'), right = rows[top].indexOf('╮');
  const blockRow = rows.findIndex((line) => line.includes('█'));
  const block = [rows[blockRow].indexOf('█'), blockRow];
  const joins = [
    {what: '╭ meets ─', a: [left, top], b: [left + 1, top], across: true, color: YELLOW},
    {what: '─ meets ╮', a: [right - 1, top], b: [right, top], across: true, color: YELLOW},
    {what: '╰ meets ─', a: [left, bottom], b: [left + 1, bottom], across: true, color: YELLOW},
    {what: '─ meets ╯', a: [right - 1, bottom], b: [right, bottom], across: true, color: YELLOW},
    {what: '╭ meets │ below', a: [left, top], b: [left, top + 1], across: false, color: YELLOW},
    {what: '│ meets ╯ below', a: [right, top + 1], b: [right, bottom], across: false, color: YELLOW},
  ];
  for (const view of [{width: 1024, height: 768, deviceScaleFactor: 1},
                      {width: 900, height: 700, deviceScaleFactor: 2}]) {
    await page.setViewport(view);
    await sleep(300);
    const wrong = await checkJoins(page, joins, [], true);
    const art = await readViewerArt(page, top, left, right, block);
    if (art.runs.length !== 1 || art.gaps) wrong.push(`the ─ row: lines ${JSON.stringify(art.runs)}, ${art.gaps} gaps`);
    if (art.empty || !art.blockPixels) wrong.push(`█ leaves ${art.empty} of ${art.blockPixels} pixels empty`);
    if (wrong.length) throw new Error(`${view.width} x ${view.height} at ${view.deviceScaleFactor}:\n  ${wrong.join('\n  ')}`);
  }
}

// ---- the program's end ------------------------------------------------------------------

// The native game's exit status and standard error for a replay, headless at full speed.
function nativeRun(file) {
  const log = path.join(os.tmpdir(), `kx-web-native-${process.pid}.log`);
  try {
    const run = spawnSync(path.join(nativeDir, 'skyraid'), ['--headless', '--fast', '--replay', file],
                          {cwd: nativeDir, timeout: 120000,
                           env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env, {KESTRIX_LOG: log})});
    return {status: run.status, err: run.stderr.toString()};
  } finally {
    fs.rmSync(log, {force: true});
  }
}

// Replays made from the kept recording (its lines in, its lines out) that fail in known
// ways, and what the page must then say after "The game ended (status N)".
const BAD_REPLAYS = [
  {what: 'departs from the recording at step 300', file: 'departs.replay', status: 1,
   said: /: skyraid: \/replay\/departs\.replay: the replay departs from the recording at step 300 /,
   change: (lines) => {
     // A world hash at step 300 that the run does not have, among the steps in order.
     const at = lines.findIndex((line) => /^\d+ /.test(line) && parseInt(line, 10) > 300);
     return lines.slice(0, at).concat(['300 hash 0000000000000000'], lines.slice(at));
   }},
  {what: 'ends on another hash', file: 'other-end.replay', status: 1,
   said: /: skyraid: \/replay\/other-end\.replay: the replay ended at step \d+ .*the recording ended at step \d+ with hash 0123456789abcdef/,
   change: (lines) => lines.map((line) => line.replace(/^(end \d+ hash )[0-9a-f]{16}$/, '$10123456789abcdef'))},
  {what: 'was recorded with another frame time', file: 'frame-time.replay', status: 2,
   said: /: skyraid: \/replay\/frame-time\.replay:4: recorded with frame_time 20; this run has 33$/,
   change: (lines) => lines.map((line) => (line === 'config frame_time 33' ? 'config frame_time 20' : line))},
];

// Writes BAD_REPLAYS' files into `dir`.
function writeBadReplays(dir) {
  const lines = fs.readFileSync(path.join(replayDir, 'skyraid-game.replay'), 'utf8').trim().split('\n');
  for (const bad of BAD_REPLAYS) {
    const changed = bad.change(lines);
    if (changed.join('\n') === lines.join('\n')) throw new Error(`${bad.file}: nothing changed`);
    fs.writeFileSync(path.join(dir, bad.file), `${changed.join('\n')}\n`);
  }
}

// Floods of input dispatched at the title in one go, far more than a step takes: key
// presses and releases, clicks (a press and a release each), presses each followed by the
// page losing the focus.
const FLOODS = [
  {what: '40,000 key events', kind: 'keys', count: 20000},
  {what: '20,000 button events', kind: 'buttons', count: 10000},
  {what: '2,000 key presses, each followed by a blur', kind: 'blurs', count: 2000},
];

function flood(page, kind, count) {
  return page.evaluate((kind, count) => {
    const canvas = document.getElementById('kx-canvas');
    const key = (type) => window.dispatchEvent(new KeyboardEvent(type, {code: 'KeyX'}));
    for (let n = 0; n < count; n++) {
      if (kind === 'keys') {
        key('keydown');
        key('keyup');
      } else if (kind === 'buttons') {
        canvas.dispatchEvent(new MouseEvent('mousedown', {button: 0, clientX: 500, clientY: 300}));
        window.dispatchEvent(new MouseEvent('mouseup', {button: 0, clientX: 500, clientY: 300}));
      } else {
        key('keydown');
        window.dispatchEvent(new Event('blur'));
      }
    }
    return kxWeb.input.queue.length;
  }, kind, count);
}

// The most events (presses, releases, moves, clicks, closes) a replay file holds in one
// step, and all of them.
function eventsPerStep(text) {
  const counts = new Map();
  for (const line of text.split('\n')) {
    const m = /^(\d+) (press|release|move|click|close)\b/.exec(line);
    if (m) counts.set(m[1], (counts.get(m[1]) || 0) + 1);
  }
  const all = Array.from(counts.values());
  return {most: Math.max(0, ...all), all: all.reduce((a, b) => a + b, 0)};
}

// The page's end: exited, its status and what its status line says (polled from here:
// a hidden page runs no animation frames, which waitForFunction would wait on).
async function pageEnd(page, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const state = await page.evaluate(() => ({exited: window.kx.exited, status: window.kx.status,
                                              said: document.getElementById('kx-status').textContent,
                                              steps: window.kx.steps(), summary: window.kx.summary,
                                              hidden: document.hidden}));
    if (state.exited) return state;
    await sleep(100);
  }
  throw new Error(`the program had not exited ${ms} ms on; it printed:\n` +
                  (await page.evaluate(() => window.kx.lines.slice(-5).join('\n'))));
}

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
  const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'kx-web-replays-'));
  writeBadReplays(fixtures);
  const server = await h.serve([site, replayDir, fixtures, path.join(site, '..', 'tests', 'web', 'wasm')]);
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
    ['skyraid: a replay that fails ends the page\'s program with the native status and its reason', async () => {
      const wrong = [];
      for (const bad of BAD_REPLAYS) {
        const native = nativeRun(path.join(fixtures, bad.file));
        const page = await h.openPage(browser, `${server.url}skyraid.html?replay=${bad.file}&fast=1`);
        const end = await pageEnd(page, 60000);
        await page.close();
        const said = end.said.replace(/^The game ended \(status \d+\)/, '');
        if (native.status !== bad.status) wrong.push(`${bad.what}: native status ${native.status}`);
        if (end.status !== bad.status || !end.said.startsWith(`The game ended (status ${bad.status}):`) ||
            !bad.said.test(said))
          wrong.push(`${bad.what}: status ${end.status}, the page says '${end.said}'`);
      }
      if (wrong.length) throw new Error(wrong.join('\n'));
    }],
    ['skyraid: the address: replay= naming nothing and fast values not understood are refused; fast=1 and true are fast', async () => {
      const CASES = [
        {query: 'replay=', refused: /names no file/},
        {query: 'replay=%20', refused: /names no file/},
        {query: 'replay=skyraid-game.replay&fast=yes', refused: /fast=yes is not understood/},
        {query: 'replay=skyraid-game.replay&fast=toString', refused: /fast=toString is not understood/},
        {query: 'fast=1', refused: /fast=1 is for replays/},
        {query: 'replay=skyraid-game.replay&fast=1', fast: true},
        {query: 'replay=skyraid-game.replay&fast=true', fast: true},
        {query: 'replay=skyraid-game.replay&fast=false', fast: false},
      ];
      const wrong = [];
      for (const c of CASES) {
        const page = await h.openPage(browser, `${server.url}skyraid.html?${c.query}`);
        if (c.refused) {
          await sleep(500);  // the runtime has started by now, and main has not run
          const state = await page.evaluate(() => ({exited: kx.exited, status: kx.status, steps: kx.steps(),
                                                    said: document.getElementById('kx-status').textContent,
                                                    lines: kx.lines.length}));
          if (!state.exited || state.status !== 2 || !c.refused.test(state.said) || state.steps > 0 ||
              state.lines > 0)
            wrong.push(`${c.query}: ${JSON.stringify(state)}`);
        } else if (c.fast) {
          // 1902 steps of 33 ms at the recorded speed: over a minute.
          const end = await pageEnd(page, 30000).catch((e) => ({error: e.message}));
          if (end.status !== 0 || !/^steps 1902 hash /.test(end.summary || ''))
            wrong.push(`${c.query}: ${JSON.stringify(end)}`);
        } else {
          await page.waitForFunction(() => kx.steps() > 0, {timeout: 30000});
          const first = await page.evaluate(() => kx.steps());
          await sleep(2000);
          const later = await page.evaluate(() => ({steps: kx.steps(), exited: kx.exited}));
          // About 60 steps in two seconds at 33 ms a step; a fast replay would have ended.
          if (later.exited || later.steps - first > 120 || later.steps - first < 20)
            wrong.push(`${c.query}: ${later.steps - first} steps in 2 s, exited ${later.exited}`);
        }
        await page.close();
      }
      if (wrong.length) throw new Error(wrong.join('\n'));
    }],
    ['skyraid: a fast replay in a background tab exits at its end', async () => {
      const page = await browser.newPage();
      const front = await browser.newPage();
      await front.bringToFront();  // the replay's tab is hidden from its start
      await page.goto(`${server.url}skyraid.html?replay=skyraid-game.replay&fast=1`, {waitUntil: 'load'});
      const end = await pageEnd(page, 60000);
      const text = fs.readFileSync(path.join(replayDir, 'skyraid-game.replay'), 'utf8');
      const recorded = text.trim().split('\n').pop().slice(4);  // "end N hash H"
      await front.close();
      await page.close();
      if (!end.hidden) throw new Error('the replay\'s tab was not hidden');
      if (end.status !== 0 || end.summary !== `steps ${recorded}`)
        throw new Error(`status ${end.status}, summary '${end.summary}', recorded '${recorded}'`);
    }],
    ['skyraid: floods of input are spread over steps, and the recording replays natively', async () => {
      const wrong = [];
      for (const f of FLOODS) {
        const page = await h.openPage(browser, `${server.url}skyraid.html`);
        await h.waitForScreen(page, TITLE, 30000, 'the title');
        const waiting = await flood(page, f.kind, f.count);
        // The page keeps a bounded queue; the engine takes at most 256 events a step.
        if (waiting > 4200) wrong.push(`${f.what}: ${waiting} events waiting`);
        const drained = Date.now() + 20000;
        while (Date.now() < drained && await page.evaluate(() => kxWeb.input.queue.length) > 0) await sleep(100);
        await page.keyboard.press('KeyQ');
        await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
        const got = await page.evaluate(() => ({summary: kx.summary, status: kx.status,
                                                text: new TextDecoder().decode(kx.recording)}));
        await page.close();
        const counts = eventsPerStep(got.text);
        // Spread: steps full to the bound, and no step beyond it.
        if (counts.most !== 256 || counts.all < 1000)
          wrong.push(`${f.what}: at most ${counts.most} events in a step, ${counts.all} in all`);
        const file = path.join(os.tmpdir(), `kx-web-flood-${process.pid}.replay`);
        fs.writeFileSync(file, got.text);
        try {
          const native = nativeReplay(file);
          if (got.status !== 0 || native !== got.summary)
            wrong.push(`${f.what}: native '${native}', browser '${got.summary}' (status ${got.status})`);
        } catch (e) {
          wrong.push(`${f.what}: the native replay failed: ${e.stderr || e.message}`);
        } finally {
          fs.rmSync(file, {force: true});
        }
      }
      if (wrong.length) throw new Error(wrong.join('\n'));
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
        const page = await openViewer(browser, port);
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
    ['glyph page: beyond ASCII in the screen text, and on the canvas painted each way', async () => {
      const page = await h.openPage(browser, `${server.url}kx_glyph_page.html`);
      const text = h.characters(await h.waitForScreen(page, (t) => t.includes('──────────'), 30000,
                                                      'the board'));
      const rows = text.split('\n');
      for (const [column, row, shown] of [[5, 2, '──────────'], [20, 2, 'é Ωß'], [20, 4, '╔═╗'],
                                          [20, 5, '║ ║'], [30, 4, '░▒▓'], [30, 6, '▌▐▄'], [5, 8, '█'],
                                          [35, 3, '│'], [40, 2, '╭─╮'], [40, 3, '│ │'], [40, 4, '╰─╯'],
                                          [45, 2, '╲'], [46, 3, '╲'], [47, 4, '╲']]) {
        const got = Array.from(rows[row] || '').slice(column, column + Array.from(shown).length).join('');
        if (got !== shown) throw new Error(`row ${row} from column ${column}: '${got}', not '${shown}'`);
      }
      // Cells of whole device pixels, and of fractions of them (their widths alternate).
      for (const view of [{width: 1024, height: 768, deviceScaleFactor: 1},
                          {width: 1333, height: 1000, deviceScaleFactor: 1},
                          {width: 900, height: 700, deviceScaleFactor: 2}]) {
        const at = `${view.width} x ${view.height} at ${view.deviceScaleFactor}`;
        await page.setViewport(view);
        await sleep(300);
        await checkBoard(page, `${at}, own pixels, whole`, BOARD_CELLS.concat([FULL_BLOCK]));
        // A turned character: whole frames from the glyph atlas.
        await page.keyboard.press('KeyT');
        await h.waitForScreen(page, (t) => h.characters(t).includes('A'), 5000, 'the turned A');
        await sleep(300);
        await checkBoard(page, `${at}, glyph atlas`, BOARD_CELLS.concat([FULL_BLOCK]));
        await page.keyboard.press('KeyT');
        await h.waitForScreen(page, (t) => !h.characters(t).includes('A'), 5000, 'no turned A');
        await sleep(300);
        // One cell changes: repainted alone, what the full block covered goes.
        await page.keyboard.press('KeyB');
        await h.waitForScreen(page, (t) => h.characters(t).includes('▀'), 5000, 'the half block');
        await sleep(300);
        await checkBoard(page, `${at}, own pixels, one cell repainted`, BOARD_CELLS.concat([HALF_BLOCK]));
        await page.keyboard.press('KeyB');
        await h.waitForScreen(page, (t) => h.characters(t).includes('█'), 5000, 'the full block');
      }
      const errors = page.consoleLines.filter((line) => line.startsWith('pageerror'));
      if (errors.length) throw new Error(errors.join('\n'));
      await page.close();
    }],
    ['glyph page: many distinct characters keep the caches bounded; bad code points draw', async () => {
      const page = await h.openPage(browser, `${server.url}kx_glyph_page.html`);
      await h.waitForScreen(page, (t) => t.includes('──────────'), 30000, 'the board');
      const kept = await page.evaluate(() => {
        const d = kxWeb.display, cells = d.columns * d.rows, count = 1200;
        const records = (first, angle) => {
          const r = new Float32Array(count * 8);
          for (let n = 0; n < count; n++)
            r.set([0, (n % d.columns) * d.cellW, Math.floor(n / d.columns) % d.rows * d.cellH, 0, 0,
                   first + n, 0xffffff, n === 0 ? angle : 0], n * 8);
          return r;
        };
        let most = {masks: 0, slots: 0};
        for (let round = 0; round < 2 && count <= cells; round++) {
          const first = 0x4E00 + round * count;
          kxWeb.present(records(first, 0), count);   // upright: ink for the pixel buffer
          kxWeb.present(records(first, 30), count);  // one turned: the glyph atlas
          most = {masks: Math.max(most.masks, d.masks.size), slots: Math.max(most.slots, d.slots.size)};
        }
        // Code points no character has, and values no code point is: U+FFFD.
        const bad = [-1, 0x110000, 0xD800, 0xDFFF, 65.5, NaN, 2 ** 32];
        const r = new Float32Array(bad.length * 8);
        bad.forEach((code, n) => r.set([0, n * d.cellW, 0, 0, 0, code, 0xffffff, 0], n * 8));
        kxWeb.present(r, bad.length);
        const shown = Array.from(r.filter((v, i) => i % 8 === 5));
        return {most, limits: d.limits, shown};
      });
      if (kept.most.masks > kept.limits.masks || kept.most.slots > kept.limits.slots)
        throw new Error(`kept ${JSON.stringify(kept.most)}, limits ${JSON.stringify(kept.limits)}`);
      if (kept.shown.some((code) => code !== 0xFFFD)) throw new Error(`drawn as ${kept.shown}`);
      const inked = await inkedPixels(page);
      if (inked < 100) throw new Error(`only ${inked} pixels drawn after the bad code points`);
      const errors = page.consoleLines.filter((line) => line.startsWith('pageerror'));
      if (errors.length) throw new Error(errors.join('\n'));
      await page.close();
    }],
    ['native spectators: box drawing reaches the viewer as UTF-8, cut anywhere, drawn as cell shapes', async () => {
      const dir = boxedTitle();
      const port = await freePort();
      const game = spawn(path.resolve(nativeDir, 'skyraid'), ['--headless', '--spectate', `${port}`],
                         {cwd: dir, stdio: 'ignore',
                          env: Object.assign({ALSOFT_DRIVERS: 'null'}, process.env,
                                             {KESTRIX_LOG: path.join(dir, 'game.log'),
                                              LC_ALL: 'C.UTF-8'})});
      try {
        const page = await openViewer(browser, port);
        const framed = (t) => t.includes('╭─────') && t.includes('│  P  play') && t.includes('quit │') &&
                              t.includes('─────╯') && t.includes('█');
        const end = Date.now() + 20000;
        let text = '';
        while (Date.now() < end && !framed(text)) {
          text = await page.evaluate(() => window.kxViewer.screenText());
          await sleep(100);
        }
        if (!framed(text)) throw new Error(`the viewer shows:\n${text}`);
        await checkViewerArt(page, text);
        game.kill('SIGTERM');
        await page.waitForFunction(() => window.kxViewer.closed, {timeout: 10000});
        // The viewer's decoder, given bytes cut between messages anywhere: each case on a
        // row of its own below the game's.
        const utf8 = (t) => Array.from(Buffer.from(t, 'utf8'));
        const cases = [
          ['╬ cut after each byte', utf8('╬'), [1, 2], '╬'],
          ['é cut in two', utf8('xé'), [2], 'xé'],
          ['four bytes cut after each', utf8('𐍈!'), [1, 2, 3], '𐍈!'],
          ['a character cut short by a sequence', [0xE2, 0x95, 27, 91, 109, 0x41], [1], '\uFFFDA'],
          ['a byte that starts nothing', [0x41, 0xFF, 0x42], [2], 'A\uFFFDB'],
          ['control characters take no cell', [0x41, 0x0D, 0x0A, 0xC2, 0x85, 0x42], [4], 'AB'],
        ];
        const wrong = [];
        for (let n = 0; n < cases.length; n++) {
          const [what, bytes, cuts, shown] = cases[n];
          const row = 40 + n, message = utf8(`\x1b[${row};1H`).concat(bytes);
          const offset = message.length - bytes.length;
          let from = 0;
          for (const cut of cuts.concat([bytes.length])) {
            const piece = message.slice(from, offset + cut);
            await page.evaluate((bytes) => window.kxViewer.feed(bytes), piece);
            from = offset + cut;
          }
          const text = await page.evaluate(() => window.kxViewer.screenText());
          const line = h.characters(text).split('\n')[row - 1];
          const got = Array.from(line || '').slice(0, Array.from(shown).length).join('');
          if (got !== shown) wrong.push(`${what}: '${got}', not '${shown}'`);
        }
        if (wrong.length) throw new Error(wrong.join('\n'));
        await page.close();
      } finally {
        game.kill('SIGTERM');
        fs.rmSync(dir, {recursive: true, force: true});
      }
    }],
  ]);

  await chromium.close();
  await server.close();
  fs.rmSync(fixtures, {recursive: true, force: true});
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
