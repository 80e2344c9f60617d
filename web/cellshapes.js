// Cell shapes: box drawing (U+2500 to U+257F) and block elements (U+2580 to U+259F) are
// not taken from a font but computed as the coverage of each device pixel of the cell,
// filling it from edge to edge, so that neighbours join with no gap whatever the font and
// scale. A plain script defining the global KestrixCellShapes: packed before kestrix.js
// into every game's .js, and inlined into the spectators' viewer page.
//
//   KestrixCellShapes.isShape(code)           true for U+2500 to U+259F
//   KestrixCellShapes.shapeAlphas(code, w, h) the coverage (0 to 255) of each of the
//                                              w x h pixels, row by row
//
// Straight lines and blocks are whole pixels; the arcs (╭ ╮ ╯ ╰) and diagonals (╱ ╲ ╳)
// are strokes of the light line's thickness along the light lines' centre lines, each
// pixel covered by as many of its 16 sample points as lie within the stroke.
//
// (No destructuring anywhere: Emscripten's minifier loses it.)

var KestrixCellShapes = (function () {
  'use strict';

  const FIRST = 0x2500, FIRST_BLOCK = 0x2580, LAST = 0x259F;
  const FIRST_ARC = 0x256D, LAST_ARC = 0x2570, LAST_DIAGONAL = 0x2573;

  // The arms of each box-drawing character from U+2500, four digits each: left, right,
  // up, down; 0 none, 1 light, 2 heavy, 3 double ('-': an arc or a diagonal, drawn as a
  // stroke instead).
  const ARMS =
      '1100220000110022110022000011002211002200001100220101020101020202' +  // 2500
      '1001200110022002011002100120022010102010102020200111021101210112' +  // 2510
      '0122022102120222101120111021101210222021201220221101210112012201' +  // 2520
      '1102210212022202111021101210221011202120122022201111211112112211' +  // 2530
      '1121111211222121122121121212222122122122122222221100220000110022' +  // 2540
      '3300003303010103030330011003300303100130033030101030303003110133' +  // 2550
      '0333301110333033330111033303331011303330331111333333------------' +  // 2560
      '----------------100000100100000120000020020000021200001221000021';   // 2570
  // Dashed lines: how many dashes a cell holds.
  const DASHES = {0x2504: 3, 0x2505: 3, 0x2506: 3, 0x2507: 3, 0x2508: 4, 0x2509: 4, 0x250A: 4,
                  0x250B: 4, 0x254C: 2, 0x254D: 2, 0x254E: 2, 0x254F: 2};
  // Block elements from U+2580 as rectangles in eighths of the cell (left, top, right,
  // bottom); the shades (░ ▒ ▓) as a coverage of the whole cell instead.
  const HALF = 4, FULL = 8;
  const UL = [0, 0, HALF, HALF], UR = [HALF, 0, FULL, HALF];
  const LL = [0, HALF, HALF, FULL], LR = [HALF, HALF, FULL, FULL];
  const BLOCKS = [
    [[0, 0, 8, 4]], [[0, 7, 8, 8]], [[0, 6, 8, 8]], [[0, 5, 8, 8]],  // ▀ ▁ ▂ ▃
    [[0, 4, 8, 8]], [[0, 3, 8, 8]], [[0, 2, 8, 8]], [[0, 1, 8, 8]],  // ▄ ▅ ▆ ▇
    [[0, 0, 8, 8]], [[0, 0, 7, 8]], [[0, 0, 6, 8]], [[0, 0, 5, 8]],  // █ ▉ ▊ ▋
    [[0, 0, 4, 8]], [[0, 0, 3, 8]], [[0, 0, 2, 8]], [[0, 0, 1, 8]],  // ▌ ▍ ▎ ▏
    [[4, 0, 8, 8]], 64, 128, 191,                                    // ▐ ░ ▒ ▓
    [[0, 0, 8, 1]], [[7, 0, 8, 8]], [LL], [LR],                      // ▔ ▕ ▖ ▗
    [UL], [UL, LL, LR], [UL, LR], [UL, UR, LL],                      // ▘ ▙ ▚ ▛
    [UL, UR, LR], [UR], [UR, LL], [UR, LL, LR],                      // ▜ ▝ ▞ ▟
  ];

  function isShape(code) { return code >= FIRST && code <= LAST; }

  // The light line's thickness in a cell w x h pixels, and where a band of `width`
  // pixels across `size` starts so that it sits in the middle.
  function lightLine(w, h) { return Math.max(1, Math.round(Math.min(w, h) / 8)); }
  function start(size, width) { return Math.floor((size - width) / 2); }

  // The coverage (0 to 255) of each of the w x h pixels of a cell showing `code`.
  function shapeAlphas(code, w, h) {
    const alphas = new Uint8Array(w * h);
    if (!isShape(code)) return alphas;
    const fill = (left, top, right, bottom, alpha) => {
      left = Math.max(0, left);
      right = Math.min(w, right);
      for (let y = Math.max(0, top); y < Math.min(h, bottom); y++)
        if (right > left) alphas.fill(alpha, y * w + left, y * w + right);
    };
    if (code >= FIRST_BLOCK) {
      const block = BLOCKS[code - FIRST_BLOCK];
      if (typeof block === 'number') return alphas.fill(block);
      for (const b of block)
        fill(Math.round(b[0] * w / 8), Math.round(b[1] * h / 8), Math.round(b[2] * w / 8),
             Math.round(b[3] * h / 8), 255);
      return alphas;
    }
    if (code >= FIRST_ARC && code <= LAST_DIAGONAL) return strokeAlphas(alphas, code, w, h);
    drawArms(code, w, h, fill);
    const dashes = DASHES[code];
    if (dashes) {  // the line's gaps cut out, one at the end of each dash
      const across = (code - 0x2504) % 4 < 2;  // horizontal
      const length = across ? w : h, gap = Math.max(1, Math.round(length / dashes / 4));
      for (let d = 1; d <= dashes; d++) {
        const end = Math.round(d * length / dashes), stop = end - gap;
        if (across) fill(stop, 0, end, h, 0);
        else fill(0, stop, w, end, 0);
      }
    }
    return alphas;
  }

  // Lines from the cell's edges to its middle, light, heavy or double. An arm reaches
  // across the line it meets, so that corners and crossings are closed; a double line's
  // gap is cut out so that its corners nest, and a lone single arm meeting a double line
  // that goes on both ways stops at its near side.
  function drawArms(code, w, h, fill) {
    const at = (code - FIRST) * 4, arm = (d) => ARMS.charCodeAt(at + d) - 48;
    const L = arm(0), R = arm(1), U = arm(2), D = arm(3);
    const t = lightLine(w, h);
    const widthOf = (weight) => (weight === 3 ? 3 * t : weight * t);
    // The bands where the vertical and horizontal lines run (empty: the middle).
    const vw = Math.max(widthOf(U), widthOf(D)), hw = Math.max(widthOf(L), widthOf(R));
    const vx0 = start(w, vw), vx1 = vx0 + vw, hy0 = start(h, hw), hy1 = hy0 + hw;
    const vDouble = U === 3 || D === 3, hDouble = L === 3 || R === 3;
    const loneH = (L === 0) !== (R === 0) && U === 3 && D === 3 && !hDouble;
    const loneV = (U === 0) !== (D === 0) && L === 3 && R === 3 && !vDouble;
    const across = (weight, size) => {
      const from = start(size, widthOf(weight));
      return [from, from + widthOf(weight)];
    };
    if (L) { const b = across(L, h); fill(0, b[0], loneH ? vx0 + t : vx1, b[1], 255); }
    if (R) { const b = across(R, h); fill(loneH ? vx0 + 2 * t : vx0, b[0], w, b[1], 255); }
    if (U) { const b = across(U, w); fill(b[0], 0, b[1], loneV ? hy0 + t : hy1, 255); }
    if (D) { const b = across(D, w); fill(b[0], loneV ? hy0 + 2 * t : hy0, b[1], h, 255); }
    // The gaps of double lines, from the edge to where the line they meet lets them.
    const vCross = vw > 0 && !loneV, hCross = hw > 0 && !loneH;
    if (L === 3) fill(0, hy0 + t, vDouble ? vx0 + 2 * t : vCross ? vx0 : vx1, hy0 + 2 * t, 0);
    if (R === 3) fill(vDouble ? vx0 + t : vCross ? vx1 : vx0, hy0 + t, w, hy0 + 2 * t, 0);
    if (U === 3) fill(vx0 + t, 0, vx0 + 2 * t, hDouble ? hy0 + 2 * t : hCross ? hy0 : hy1, 0);
    if (D === 3) fill(vx0 + t, hDouble ? hy0 + t : hCross ? hy1 : hy0, vx0 + 2 * t, h, 0);
  }

  // The distance from (px, py) to the segment from (ax, ay) to (bx, by): to the nearest
  // point of the segment, the projection clamped to its ends.
  function segmentDistance(px, py, ax, ay, bx, by) {
    const dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    let along = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    along = Math.max(0, Math.min(1, along));
    const ex = px - (ax + along * dx), ey = py - (ay + along * dy);
    return Math.sqrt(ex * ex + ey * ey);
  }

  // The paths of an arc or a diagonal: a function giving a point's distance to it.
  // An arc is light: its arms run along the light lines' centre lines from the cell's
  // edges to a quarter circle that joins them, whose radius stops one pixel short of the
  // nearest edge. A diagonal runs from corner to corner of the cell, past them.
  function pathOf(code, w, h, t) {
    if (code > LAST_ARC) {
      const norm = Math.sqrt(w * w + h * h);
      const falling = (x, y) => Math.abs(h * x - w * y) / norm;          // ╲
      const rising = (x, y) => Math.abs(h * x + w * y - w * h) / norm;   // ╱
      if (code === 0x2571) return rising;
      if (code === 0x2572) return falling;
      return (x, y) => Math.min(rising(x, y), falling(x, y));            // ╳
    }
    const cx = start(w, t) + t / 2.0, cy = start(h, t) + t / 2.0;
    const r = Math.max(0, Math.min(cx, w - cx, cy, h - cy) - 1);
    // Which way the arms go: ╭ right and down, ╮ left and down, ╯ left and up, ╰ right and up.
    const sx = code === 0x256D || code === 0x2570 ? 1 : -1;
    const sy = code === 0x256D || code === 0x256E ? 1 : -1;
    const ox = cx + sx * r, oy = cy + sy * r;  // the circle's centre
    const edgeX = sx > 0 ? w : 0, edgeY = sy > 0 ? h : 0;
    return (x, y) => {
      const dx = x - ox, dy = y - oy;
      // The circle counts within its quarter (seen from the centre, away from the arms);
      // beyond it the nearest point is one of the quarter's ends, which end the arms too.
      const onQuarter = dx * sx <= 0 && dy * sy <= 0;
      const toQuarter = onQuarter ? Math.abs(Math.sqrt(dx * dx + dy * dy) - r) : Infinity;
      return Math.min(toQuarter, segmentDistance(x, y, edgeX, cy, ox, cy),
                      segmentDistance(x, y, cx, edgeY, cx, oy));
    };
  }

  // An arc or diagonal: each pixel's coverage is the share of its 4 x 4 sample points
  // within half the light line's thickness of the path.
  function strokeAlphas(alphas, code, w, h) {
    const t = lightLine(w, h), reach = t / 2.0, distance = pathOf(code, w, h, t);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        let count = 0;
        for (let j = 0; j < 4; j++)
          for (let i = 0; i < 4; i++)
            if (distance(x + (i + 0.5) / 4, y + (j + 0.5) / 4) <= reach) count++;
        alphas[y * w + x] = Math.floor((count * 255 + 8) / 16);
      }
    return alphas;
  }

  return {isShape, shapeAlphas};
})();
