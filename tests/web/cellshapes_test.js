// The cell shapes' geometry (web/cellshapes.js), in node alone: the script is loaded as a
// page would load it, in a context of its own, and its coverage read back.
//
//   node cellshapes_test.js
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const source = fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'cellshapes.js'), 'utf8');
const context = {};
vm.runInNewContext(source, context, {filename: 'cellshapes.js'});
const shapes = context.KestrixCellShapes;

const H_LINE = 0x2500, V_LINE = 0x2502, FULL_BLOCK = 0x2588;
const ARC_DR = 0x256D, ARC_DL = 0x256E, ARC_UL = 0x256F, ARC_UR = 0x2570;  // ╭ ╮ ╯ ╰
const RISING = 0x2571, FALLING = 0x2572, CROSS = 0x2573;                    // ╱ ╲ ╳

// Cell sizes: even and odd, tall and wide, fractions' neighbours (12/13, 16/17, 22/23), the
// smallest with room for a curve, and cells too small for one (the arcs' sizes leave them
// out: there the arms' ends round off too).
const SIZES = [[8, 8], [8, 16], [12, 32], [13, 32], [16, 41], [17, 42], [22, 56], [23, 56],
               [40, 20], [9, 9], [5, 7], [3, 3], [2, 2], [1, 1]];
const ARC_SIZES = SIZES.filter((size) => size[0] >= 3 && size[1] >= 3);

// A shape as a grid: at(x, y), a column, a row.
function shapeOf(code, w, h) {
  const a = shapes.shapeAlphas(code, w, h);
  return {
    a, w, h,
    at: (x, y) => a[y * w + x],
    column: (x) => Array.from({length: h}, (_, y) => a[y * w + x]),
    row: (y) => Array.from(a.subarray(y * w, (y + 1) * w)),
  };
}

// The light line's thickness, as ─ shows it (its inked rows).
function thickness(w, h) {
  return shapeOf(H_LINE, w, h).column(0).filter((v) => v === 255).length;
}

function mirrored(s, flipX, flipY) {
  const out = new Uint8Array(s.w * s.h);
  for (let y = 0; y < s.h; y++)
    for (let x = 0; x < s.w; x++)
      out[y * s.w + x] = s.at(flipX ? s.w - 1 - x : x, flipY ? s.h - 1 - y : y);
  return out;
}

function differences(a, b, w) {
  const wrong = [];
  for (let p = 0; p < a.length && wrong.length < 4; p++)
    if (a[p] !== b[p]) wrong.push(`(${p % w}, ${Math.floor(p / w)}) ${a[p]} vs ${b[p]}`);
  return wrong;
}

// Whether the inked pixels (any coverage) of a shape connect pixel `from` to any pixel
// `to` accepts, through neighbours that share an edge or a corner.
function connected(s, from, to) {
  const seen = new Uint8Array(s.w * s.h), queue = [from];
  seen[from[1] * s.w + from[0]] = 1;
  while (queue.length) {
    const p = queue.pop();
    if (to(p[0], p[1])) return true;
    for (let dy = -1; dy <= 1; dy++)
      for (let dx = -1; dx <= 1; dx++) {
        const x = p[0] + dx, y = p[1] + dy;
        if (x < 0 || y < 0 || x >= s.w || y >= s.h || seen[y * s.w + x] || !s.at(x, y)) continue;
        seen[y * s.w + x] = 1;
        queue.push([x, y]);
      }
  }
  return false;
}

// The arcs: which edges their arms reach.
const ARCS = [
  {code: ARC_DR, name: '╭', right: true, down: true},
  {code: ARC_DL, name: '╮', right: false, down: true},
  {code: ARC_UL, name: '╯', right: false, down: false},
  {code: ARC_UR, name: '╰', right: true, down: false},
];

const cases = [
  ['every code point from U+2500 to U+259F is a shape, none around them', () => {
    const wrong = [];
    for (let code = 0x2500; code <= 0x259F; code++) if (!shapes.isShape(code)) wrong.push(code.toString(16));
    for (const code of [0x24FF, 0x25A0, 0x41, 0x20, 0xFFFD, 0x1FB00])
      if (shapes.isShape(code)) wrong.push(`${code.toString(16)} (outside)`);
    return wrong;
  }],
  ['known coverages: 16 samples a pixel, rounded to 255ths', () => {
    // Worked by hand: ╲ in 8 x 8 (a stroke of 1 along x = y) covers 14 samples of the
    // corner pixel and 3 of its right neighbour; ╭ in 8 x 8 (centre lines at 3.5, radius
    // 2.5 about (6, 6)) covers 10 samples of pixel (4, 4) and all of its arm's edge pixel.
    // The ╭ of 11 x 21 (centre lines at 5.5 and 10.5, radius 4.5) is the window's case too.
    const table = [
      [FALLING, 8, 8, 0, 0, 223], [FALLING, 8, 8, 1, 0, 48], [FALLING, 8, 8, 7, 7, 223],
      [RISING, 8, 8, 7, 0, 223], [ARC_DR, 8, 8, 4, 4, 159], [ARC_DR, 8, 8, 7, 3, 255],
      [ARC_DR, 8, 8, 7, 4, 0], [ARC_DR, 8, 8, 0, 0, 0], [H_LINE, 8, 8, 0, 3, 255],
      [FULL_BLOCK, 8, 8, 7, 7, 255], [ARC_DR, 11, 21, 6, 12, 207], [ARC_DR, 11, 21, 6, 13, 80],
      [ARC_DR, 11, 21, 7, 14, 0], [ARC_DR, 11, 21, 10, 10, 255],
    ];
    const wrong = [];
    for (const [code, w, h, x, y, want] of table) {
      const got = shapeOf(code, w, h).at(x, y);
      if (got !== want) wrong.push(`U+${code.toString(16)} ${w}x${h} (${x}, ${y}): ${got}, not ${want}`);
    }
    return wrong;
  }],
  ['an arc\'s arms meet the edges exactly as ─ and │ do', () => {
    const wrong = [];
    for (const [w, h] of ARC_SIZES)
      for (const arc of ARCS) {
        const s = shapeOf(arc.code, w, h), line = shapeOf(H_LINE, w, h), bar = shapeOf(V_LINE, w, h);
        const x = arc.right ? w - 1 : 0, y = arc.down ? h - 1 : 0;
        if (s.column(x).join() !== line.column(x).join())
          wrong.push(`${arc.name} ${w}x${h}: column ${x} ${s.column(x)}, ─ ${line.column(x)}`);
        if (s.row(y).join() !== bar.row(y).join())
          wrong.push(`${arc.name} ${w}x${h}: row ${y} ${s.row(y)}, │ ${bar.row(y)}`);
        // The far edges have no ink: the arms reach two edges only.
        if (s.column(w - 1 - x).some((v, r) => v && r !== y) && w > 2)
          wrong.push(`${arc.name} ${w}x${h}: ink on the far column ${w - 1 - x}`);
        if (s.row(h - 1 - y).some((v, c) => v && c !== x) && h > 2)
          wrong.push(`${arc.name} ${w}x${h}: ink on the far row ${h - 1 - y}`);
      }
    return wrong;
  }],
  ['an arc is one stroke from one arm\'s edge to the other\'s', () => {
    const wrong = [];
    for (const [w, h] of ARC_SIZES)
      for (const arc of ARCS) {
        const s = shapeOf(arc.code, w, h), x = arc.right ? w - 1 : 0, y = arc.down ? h - 1 : 0;
        const start = s.column(x).findIndex((v) => v === 255);
        if (start < 0 || !connected(s, [x, start], (px, py) => py === y && s.at(px, py) === 255))
          wrong.push(`${arc.name} ${w}x${h}: its arms do not join`);
      }
    return wrong;
  }],
  ['the four arcs mirror each other where the centre lines sit in the middle', () => {
    const wrong = [];
    let sizes = 0;
    for (const [w, h] of SIZES) {
      const t = thickness(w, h);
      if ((w - t) % 2 || (h - t) % 2) continue;
      sizes++;
      const first = shapeOf(ARC_DR, w, h);
      for (const [code, flipX, flipY] of [[ARC_DL, true, false], [ARC_UR, false, true], [ARC_UL, true, true]]) {
        const got = shapeOf(code, w, h).a, want = mirrored(first, flipX, flipY);
        const diff = differences(got, want, w);
        if (diff.length) wrong.push(`U+${code.toString(16)} ${w}x${h}: ${diff.join(', ')}`);
      }
    }
    if (sizes < 3) wrong.push(`only ${sizes} sizes with centred lines`);
    return wrong;
  }],
  ['╲ and ╱ mirror each other and reach the cell\'s corners', () => {
    const wrong = [];
    for (const [w, h] of SIZES) {
      const falling = shapeOf(FALLING, w, h), rising = shapeOf(RISING, w, h);
      const diff = differences(rising.a, mirrored(falling, true, false), w);
      if (diff.length) wrong.push(`${w}x${h}: ${diff.join(', ')}`);
      for (const [s, x, y, name] of [[falling, 0, 0, '╲'], [falling, w - 1, h - 1, '╲'],
                                     [rising, w - 1, 0, '╱'], [rising, 0, h - 1, '╱']])
        if (s.at(x, y) < 64) wrong.push(`${name} ${w}x${h}: corner (${x}, ${y}) ${s.at(x, y)}`);
      // Nowhere far from the line: the other two corners stay empty.
      if (w >= 8 && h >= 8 && (falling.at(w - 1, 0) || falling.at(0, h - 1)))
        wrong.push(`╲ ${w}x${h}: ink in an empty corner`);
    }
    return wrong;
  }],
  ['╳ is the union of ╱ and ╲, never more than full', () => {
    const wrong = [];
    let overlaps = 0;
    for (const [w, h] of SIZES) {
      const cross = shapeOf(CROSS, w, h).a, rising = shapeOf(RISING, w, h).a;
      const falling = shapeOf(FALLING, w, h).a;
      for (let p = 0; p < cross.length; p++) {
        // (A share rounded to 255ths: a union of two may round one above their sum.)
        const most = Math.min(255, rising[p] + falling[p] + 1);
        if (cross[p] < Math.max(rising[p], falling[p]) || cross[p] > most)
          wrong.push(`${w}x${h} (${p % w}, ${Math.floor(p / w)}): ${cross[p]} from ${rising[p]} and ${falling[p]}`);
        // Where the lines cross below full coverage, a sample inside both counts once.
        if (rising[p] && falling[p] && cross[p] < most - 2) overlaps++;
      }
    }
    if (!overlaps) wrong.push('no crossing pixel counts a shared sample once');
    return wrong;
  }],
  ['coverage stays within 0 to 255 and the shapes fill the whole cell array', () => {
    const wrong = [];
    for (const [w, h] of SIZES)
      for (const code of [ARC_DR, ARC_DL, ARC_UL, ARC_UR, RISING, FALLING, CROSS, H_LINE, FULL_BLOCK]) {
        const a = shapes.shapeAlphas(code, w, h);
        if (Object.prototype.toString.call(a) !== '[object Uint8Array]' || a.length !== w * h)
          wrong.push(`U+${code.toString(16)} ${w}x${h}: ${a.length} values`);
      }
    const full = shapeOf(FULL_BLOCK, 13, 32).a;
    if (full.some((v) => v !== 255)) wrong.push('█ leaves pixels out');
    return wrong;
  }],
];

let failed = 0;
for (const [name, body] of cases) {
  let wrong;
  try {
    wrong = body();
  } catch (error) {
    wrong = [error.stack || String(error)];
  }
  if (wrong.length) {
    failed++;
    console.log(`FAIL  cell shapes: ${name}:\n  ${wrong.slice(0, 12).join('\n  ')}`);
  } else {
    console.log(`ok    cell shapes: ${name}`);
  }
}
console.log(failed ? `${failed} failed` : 'all passed');
process.exit(failed ? 1 : 0);
