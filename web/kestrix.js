// Kestrix in the browser: the page's side of the web front end. Packed into every web
// game's .js (--pre-js), so it shares the module's scope (FS, HEAP32, HEAPF32, ...). The
// engine calls the global kxWeb; the page (web/shell.html) sets Module.kxPage. Box drawing
// and block elements are drawn as cell shapes (web/cellshapes.js, packed before this).
//
// Contents
//   display: the canvas, the glyph atlas, whole and partial repaints, figures
//   input: the keyboard and mouse as a queue of events for the engine
//   audio: Web Audio buffers, started at the player's first key or click
//   the program's end: main's status once it has finished, however long it slept
//   page: options from the address, the replay file, the recording's download, window.kx

var kxWeb = (function () {
  'use strict';

  // ---- display -------------------------------------------------------------------
  const RECORD = 8;  // floats per record: kind, then seven values (WebBackend.cpp)
  const LAST_CODE = 0x10FFFF, REPLACEMENT = 0xFFFD;
  // Bounds of what is kept per character: slots of the glyph atlas (a character in a
  // colour), the atlas's side in pixels, and the characters' ink for the pixel buffer.
  const MAX_SLOTS = 2048, MAX_ATLAS_SIDE = 2048, MAX_MASKS = 1024;
  // Box drawing and block elements fill their cells in device pixels (web/cellshapes.js).
  const isShape = KestrixCellShapes.isShape, shapeAlphas = KestrixCellShapes.shapeAlphas;
  const display = {
    canvas: null, ctx: null, width: 0, height: 0, columns: 0, rows: 0,
    cellW: 0, cellH: 0, size: 0, background: 0, scale: 1,
    ink: null, measured: new Uint8Array((LAST_CODE >> 3) + 1), measurer: null,
    metrics: null, atlas: null, atlasCtx: null, slots: new Map(), slotW: 0, slotH: 0,
    originX: 0, originY: 0, atlasColumns: 1, atlasRows: 1,
    last: null, lastCount: 0, lastCells: null, lastIndex: null,
    image: null, pixels: null, masks: new Map(), pixelsShown: false,
    limits: {slots: MAX_SLOTS, masks: MAX_MASKS},
  };

  function css(rgb, alpha) {
    const r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return alpha === undefined ? `rgb(${r},${g},${b})` : `rgba(${r},${g},${b},${alpha / 255})`;
  }

  function fontOf(px) { return `bold ${px}px kx-font`; }

  // What is measured from here on starts from nothing: the cell's width, no height.
  function forgetGlyphs() {
    display.ink = {left: 0, right: display.cellW, ascent: 0, descent: 0};
    display.measured.fill(0);
    display.measurer = document.createElement('canvas').getContext('2d');
    display.measurer.font = fontOf(display.size);
  }

  // The box of every character drawn so far around its origin (the cell's left edge, on
  // the baseline), in the engine's pixels: each character's ink is measured the first
  // time it is drawn, within a cell of its own all round. True when the box grew.
  function measureGlyph(code) {
    const ink = display.ink, size = display.size, cellW = display.cellW, cellH = display.cellH;
    let left = ink.left, right = ink.right, ascent = ink.ascent, descent = ink.descent;
    if (isShape(code)) {
      ascent = Math.max(ascent, size);
      descent = Math.max(descent, cellH - size);
    } else if (hasInk(code)) {
      const m = display.measurer.measureText(String.fromCodePoint(code));
      left = Math.max(-cellW, Math.min(left, -m.actualBoundingBoxLeft));
      right = Math.min(2 * cellW, Math.max(right, m.actualBoundingBoxRight));
      ascent = Math.min(size + cellH, Math.max(ascent, m.actualBoundingBoxAscent));
      descent = Math.min(2 * cellH - size, Math.max(descent, m.actualBoundingBoxDescent));
    }
    if (left === ink.left && right === ink.right && ascent === ink.ascent && descent === ink.descent)
      return false;
    display.ink = {left, right, ascent, descent};
    return true;
  }

  // Makes every glyph record's character one that can be drawn (anything else becomes
  // U+FFFD) and measures those not seen before. True when the glyph box grew.
  function learnGlyphs(r, count) {
    const measured = display.measured;
    let grown = false;
    for (let n = 0; n < count; n++) {
      const i = n * RECORD;
      if (r[i] !== 0) continue;
      let code = r[i + 5];
      if ((code >>> 0) !== code || code > LAST_CODE || (code & 0x1FF800) === 0xD800)
        r[i + 5] = code = REPLACEMENT;
      const bit = 1 << (code & 7);
      if (measured[code >> 3] & bit) continue;
      measured[code >> 3] |= bit;
      if (measureGlyph(code)) grown = true;
    }
    return grown;
  }

  // Slots of the atlas: one per character and colour, drawn once at the canvas's
  // device-pixel scale; at most MAX_SLOTS of them, in at most MAX_ATLAS_SIDE squared.
  function resetAtlas() {
    const ink = display.ink, k = display.scale;
    // A pixel to spare all round.
    const m = display.metrics = {left: ink.left - 1, right: ink.right + 1, ascent: ink.ascent + 1,
                                 descent: ink.descent + 1};
    display.slotW = Math.ceil((m.right - m.left) * k) + 2;
    display.slotH = Math.ceil((m.ascent + m.descent) * k) + 2;
    display.originX = Math.ceil(-m.left * k) + 1;
    display.originY = Math.ceil(m.ascent * k) + 1;
    display.atlasColumns = Math.max(1, Math.floor(MAX_ATLAS_SIDE / display.slotW));
    display.atlasRows = Math.max(1, Math.min(Math.floor(MAX_ATLAS_SIDE / display.slotH),
                                             Math.ceil(MAX_SLOTS / display.atlasColumns)));
    if (!display.atlas) display.atlas = document.createElement('canvas');
    display.atlas.width = display.atlasColumns * display.slotW;
    display.atlas.height = Math.min(display.atlasRows, 16) * display.slotH;
    display.atlasCtx = display.atlas.getContext('2d');
    display.slots.clear();
  }

  // The top-left corner of the next free slot in the atlas (kept under `key`); a full
  // atlas starts again.
  function takeSlot(key) {
    let index = display.slots.size;
    if (index >= display.atlasColumns * display.atlasRows) {
      resetAtlas();
      index = 0;
    }
    const atlas = display.atlas;
    if ((Math.floor(index / display.atlasColumns) + 1) * display.slotH > atlas.height) {
      const copy = document.createElement('canvas');
      copy.width = atlas.width;
      copy.height = Math.min(display.atlasRows * display.slotH, atlas.height * 2);
      copy.getContext('2d').drawImage(atlas, 0, 0);
      display.atlas = copy;
      display.atlasCtx = copy.getContext('2d');
    }
    const slot = {x: (index % display.atlasColumns) * display.slotW,
                  y: Math.floor(index / display.atlasColumns) * display.slotH};
    display.slots.set(key, slot);
    display.atlasCtx.clearRect(slot.x, slot.y, display.slotW, display.slotH);
    return slot;
  }

  function slotOf(code, rgb) {
    const key = (rgb * 0x110000 + code) * 4;
    let slot = display.slots.get(key);
    if (slot !== undefined) return slot;
    slot = takeSlot(key);
    const x = slot.x, y = slot.y, text = String.fromCodePoint(code);
    const ctx = display.atlasCtx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, display.slotW, display.slotH);
    ctx.clip();
    ctx.font = fontOf(display.size * display.scale);
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = css(rgb);
    ctx.fillText(text, x + display.originX, y + display.originY);
    // Only the glyph's own ink box is copied when it is drawn (pixels to spare all round).
    const m = ctx.measureText(text);
    ctx.restore();
    const left = Math.max(0, Math.floor(display.originX - m.actualBoundingBoxLeft) - 2);
    const top = Math.max(0, Math.floor(display.originY - m.actualBoundingBoxAscent) - 2);
    const right = Math.min(display.slotW, Math.ceil(display.originX + m.actualBoundingBoxRight) + 2);
    const bottom = Math.min(display.slotH, Math.ceil(display.originY + m.actualBoundingBoxDescent) + 2);
    Object.assign(slot, {left, top, width: Math.max(1, right - left), height: Math.max(1, bottom - top)});
    return slot;
  }

  // A cell shape in a colour, w x h device pixels, at the slot's top-left corner.
  function shapeSlotOf(code, rgb, w, h) {
    const key = (rgb * 0x110000 + code) * 4 + (w - Math.floor(display.cellW * display.scale) & 1) +
                (h - Math.floor(display.cellH * display.scale) & 1) * 2;
    let slot = display.slots.get(key);
    if (slot !== undefined) return slot;
    slot = takeSlot(key);
    const alphas = shapeAlphas(code, w, h), image = display.atlasCtx.createImageData(w, h);
    const data = image.data, red = rgb >> 16 & 0xff, green = rgb >> 8 & 0xff, blue = rgb & 0xff;
    for (let p = 0; p < alphas.length; p++) {
      data[p * 4] = red;
      data[p * 4 + 1] = green;
      data[p * 4 + 2] = blue;
      data[p * 4 + 3] = alphas[p];
    }
    display.atlasCtx.putImageData(image, slot.x, slot.y);
    return slot;
  }

  function hasInk(code) { return code !== 32 && code !== 9 && code !== 10 && code !== 0; }

  // An upright glyph sits on whole device pixels, crisp; a turned one is filtered.
  function paintGlyph(r, i) {
    const code = r[i + 5];
    if (!hasInk(code)) return;
    const x = r[i + 1] + r[i + 3], y = r[i + 2] + r[i + 4], angle = r[i + 7];
    if (isShape(code)) return paintShape(code, r[i + 6], x, y, angle);
    const ctx = display.ctx, k = display.scale, slot = slotOf(code, r[i + 6]);
    if (angle === 0) {
      ctx.drawImage(display.atlas, slot.x + slot.left, slot.y + slot.top, slot.width, slot.height,
                    Math.round(x * k) - display.originX + slot.left,
                    Math.round((y + display.size) * k) - display.originY + slot.top,
                    slot.width, slot.height);
      return;
    }
    ctx.setTransform(k, 0, 0, k, 0, 0);
    ctx.translate(x, y);
    ctx.rotate(angle * Math.PI / 180);
    ctx.drawImage(display.atlas, slot.x, slot.y, display.slotW, display.slotH,
                  -display.originX / k, display.size - display.originY / k,
                  display.slotW / k, display.slotH / k);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  }

  // The device pixels [start, end) of a cell from `v` (engine pixels) along an axis of
  // cells `cell` wide. On the grid (v a float's rounding away from a cell's edge) both
  // edges come from the cell's index, so that a cell and its neighbour round to the same
  // device pixel between them.
  function cellSpan(v, cell, k) {
    const index = Math.round(v / cell);
    if (Math.abs(v - index * cell) < 1e-3)
      return [Math.round(index * cell * k), Math.round((index + 1) * cell * k)];
    return [Math.round(v * k), Math.round((v + cell) * k)];
  }

  // A cell shape fills its cell: upright, exactly its device pixels; turned, filtered.
  function paintShape(code, rgb, x, y, angle) {
    const ctx = display.ctx, k = display.scale;
    if (angle === 0) {
      const across = cellSpan(x, display.cellW, k), down = cellSpan(y, display.cellH, k);
      const left = across[0], top = down[0], w = across[1] - left, h = down[1] - top;
      const slot = shapeSlotOf(code, rgb, w, h);
      ctx.drawImage(display.atlas, slot.x, slot.y, w, h, left, top, w, h);
      return;
    }
    const w = Math.round(display.cellW * k), h = Math.round(display.cellH * k);
    const slot = shapeSlotOf(code, rgb, w, h);
    ctx.setTransform(k, 0, 0, k, 0, 0);
    ctx.translate(x, y);
    ctx.rotate(angle * Math.PI / 180);
    ctx.drawImage(display.atlas, slot.x, slot.y, w, h, 0, 0, display.cellW, display.cellH);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  }

  // The cell's background, a fifth of a cell down and a tenth to the left, turned with
  // the glyph (as the window front end paints it); it only shows over a figure.
  function paintRectangle(r, i) {
    const ctx = display.ctx, k = display.scale;
    ctx.setTransform(k, 0, 0, k, 0, 0);
    ctx.translate(r[i + 1] - display.cellW / 10, r[i + 2] + display.cellH / 5);
    ctx.rotate(r[i + 7] * Math.PI / 180);
    ctx.fillStyle = css(display.background);
    ctx.fillRect(0, 0, display.cellW, display.cellH);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  }

  // A regular polygon: its corners on a circle, the first at the top, turned about the
  // corner of its bounding box.
  function paintFigure(r, i) {
    const ctx = display.ctx, k = display.scale;
    const points = r[i + 1], radius = r[i + 2];
    if (!(points >= 3) || !(radius > 0)) return;
    ctx.setTransform(k, 0, 0, k, 0, 0);
    ctx.translate(r[i + 4], r[i + 5]);
    ctx.rotate(r[i + 3] * Math.PI / 180);
    ctx.beginPath();
    for (let p = 0; p < points; p++) {
      const a = p * 2 * Math.PI / points - Math.PI / 2;
      ctx.lineTo(radius + radius * Math.cos(a), radius + radius * Math.sin(a));
    }
    ctx.closePath();
    ctx.fillStyle = css(r[i + 6], r[i + 7]);
    ctx.fill();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  }

  // The cell, 0 to count - 1, that a position in pixels falls in along one axis, -1
  // outside: the cell of the nearest cell corner, floor(v + 0.5), worked out in single
  // precision step by step as the engine does (cellOfPixel, engine/core/internal/
  // CellRule.h), so that the page and the window put a glyph in the same cell.
  // tests/data/cell-rule.txt pins both to one table.
  function cellOfPixel(pixel, cellSize, count) {
    const position = Math.fround(Math.fround(pixel) / Math.fround(cellSize));
    const cell = Math.floor(Math.fround(position + 0.5));
    return cell >= 0 && cell < count ? cell : -1;
  }

  function cellOf(r, i) {
    const column = cellOfPixel(r[i + 1], display.cellW, display.columns);
    const row = cellOfPixel(r[i + 2], display.cellH, display.rows);
    if (column < 0 || row < 0) return -1;
    return row * display.columns + column;
  }

  // The characters of records [from, to): a later character in a cell hides an earlier
  // one; the backgrounds first, when something other than the background is below.
  function paintRun(r, from, to, rectangles) {
    const lastIn = new Map();
    for (let n = from; n < to; n++) {
      const cell = cellOf(r, n * RECORD);
      if (cell >= 0) lastIn.set(cell, n);
    }
    if (rectangles) for (let n = from; n < to; n++) paintRectangle(r, n * RECORD);
    for (let n = from; n < to; n++) {
      const cell = cellOf(r, n * RECORD);
      if (cell < 0 || lastIn.get(cell) === n) paintGlyph(r, n * RECORD);
    }
  }

  function paintWhole(r, count) {
    const ctx = display.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = css(display.background);
    ctx.fillRect(0, 0, display.canvas.width, display.canvas.height);
    let from = 0, touched = false;
    for (let n = 0; n < count; n++) {
      if (r[n * RECORD] !== 1) continue;
      paintRun(r, from, n, touched);
      paintFigure(r, n * RECORD);
      touched = true;
      from = n + 1;
    }
    paintRun(r, from, count, touched);
  }

  // The cells of a frame of upright, unshaken characters on the grid and nothing else
  // (the common case): per cell the character and colour (or -1) and the record; null
  // for any other frame.
  function cellsOf(r, count) {
    const cells = new Float64Array(display.columns * display.rows).fill(-1);
    const index = new Int32Array(cells.length).fill(-1);
    for (let n = 0; n < count; n++) {
      const i = n * RECORD;
      if (r[i] !== 0 || r[i + 3] !== 0 || r[i + 4] !== 0 || r[i + 7] !== 0) return null;
      const cx = r[i + 1] / display.cellW, cy = r[i + 2] / display.cellH;
      if (Math.abs(cx - Math.round(cx)) > 1e-3 || Math.abs(cy - Math.round(cy)) > 1e-3) return null;
      const cell = cellOf(r, i);
      if (cell < 0) return null;
      cells[cell] = hasInk(r[i + 5]) ? r[i + 6] * 0x110000 + r[i + 5] : -1;
      index[cell] = n;
    }
    return {cells, index};
  }

  // Frames on the grid are painted into a buffer of pixels of our own and put on the
  // canvas in one call: in a canvas without a GPU, copying glyph pixels ourselves costs a
  // fraction of a drawImage or fillText per cell. Each character's ink is taken from the
  // font the first time it is drawn, at the canvas's scale, as the pixels it covers and
  // how much (xs and ys from the glyph box's corner); the last MAX_MASKS are kept.
  function keepMask(key, mask) {
    if (display.masks.size >= MAX_MASKS) display.masks.delete(display.masks.keys().next().value);
    display.masks.set(key, mask);
    return mask;
  }

  function maskOf(code) {
    const mask = display.masks.get(code);
    if (mask) return mask;
    const scratch = document.createElement('canvas');
    scratch.width = display.slotW;
    scratch.height = display.slotH;
    const ctx = scratch.getContext('2d', {willReadFrequently: true});
    ctx.font = fontOf(display.size * display.scale);
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#fff';
    ctx.fillText(String.fromCodePoint(code), display.originX, display.originY);
    const data = ctx.getImageData(0, 0, display.slotW, display.slotH).data;
    const xs = [], ys = [], alphas = [];
    for (let y = 0; y < display.slotH; y++)
      for (let x = 0; x < display.slotW; x++) {
        const a = data[(y * display.slotW + x) * 4 + 3];
        if (a) { xs.push(x); ys.push(y); alphas.push(a); }
      }
    return keepMask(code, {xs: Int16Array.from(xs), ys: Int16Array.from(ys),
                           alphas: Uint8Array.from(alphas), w: display.slotW, h: display.slotH});
  }

  // The ink of a cell shape w x h device pixels, from the cell's corner.
  function shapeMaskOf(code, w, h) {
    const key = (w * 4096 + h) * 0x200000 + code;
    const mask = display.masks.get(key);
    if (mask) return mask;
    const coverage = shapeAlphas(code, w, h), xs = [], ys = [], alphas = [];
    for (let p = 0; p < coverage.length; p++)
      if (coverage[p]) { xs.push(p % w); ys.push(Math.floor(p / w)); alphas.push(coverage[p]); }
    return keepMask(key, {xs: Int16Array.from(xs), ys: Int16Array.from(ys),
                          alphas: Uint8Array.from(alphas), w, h});
  }

  function resetPixels() {
    const canvas = display.canvas;
    display.image = display.ctx.createImageData(canvas.width, canvas.height);
    display.pixels = new Uint32Array(display.image.data.buffer);
    display.masks.clear();
    display.pixelsShown = false;
  }

  // The pixel value (RGBA in memory order) of a packed 0xRRGGBB colour.
  function pixelOf(rgb) {
    return (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
  }

  // The top-left corner of a cell's glyph box on the canvas, in device pixels.
  function boxOf(cell) {
    const column = cell % display.columns, row = Math.floor(cell / display.columns);
    return [Math.round(column * display.cellW * display.scale) - display.originX,
            Math.round((row * display.cellH + display.size) * display.scale) - display.originY];
  }

  // Blends record n's character into the pixels, only inside [x0, x1) x [y0, y1).
  function blendGlyph(r, n, x0, y0, x1, y1) {
    const i = n * RECORD, code = r[i + 5];
    if (!hasInk(code)) return;
    const x = r[i + 1] + r[i + 3], y = r[i + 2] + r[i + 4], k = display.scale;
    let mask, bx, by;
    if (isShape(code)) {  // the cell's own device pixels
      const across = cellSpan(x, display.cellW, k), down = cellSpan(y, display.cellH, k);
      bx = across[0];
      by = down[0];
      mask = shapeMaskOf(code, across[1] - bx, down[1] - by);
    } else {
      mask = maskOf(code);
      bx = Math.round(x * k) - display.originX;
      by = Math.round((y + display.size) * k) - display.originY;
    }
    blendMask(mask, r[i + 6], bx, by, x0, y0, x1, y1);
  }

  // Blends a mask in a colour into the pixels at (bx, by), only inside [x0, x1) x [y0, y1).
  function blendMask(mask, rgb, bx, by, x0, y0, x1, y1) {
    const solid = pixelOf(rgb), red = rgb >> 16 & 0xff, green = rgb >> 8 & 0xff, blue = rgb & 0xff;
    const pixels = display.pixels, stride = display.image.width;
    // (No destructuring here or below: Emscripten's minifier loses it.)
    const xs = mask.xs, ys = mask.ys, alphas = mask.alphas;
    if (bx >= x0 && by >= y0 && bx + mask.w <= x1 && by + mask.h <= y1) {
      // Wholly inside: the ink's offsets in the buffer, made once per buffer width.
      if (mask.stride !== stride) {
        mask.offsets = new Int32Array(xs.length);
        for (let p = 0; p < xs.length; p++) mask.offsets[p] = ys[p] * stride + xs[p];
        mask.stride = stride;
      }
      const offsets = mask.offsets, base = by * stride + bx;
      for (let p = 0; p < offsets.length; p++) {
        const at = base + offsets[p], a = alphas[p];
        if (a === 255) { pixels[at] = solid; continue; }
        const d = pixels[at], t = a / 255;
        const dr = d & 0xff, dg = d >> 8 & 0xff, db = d >> 16 & 0xff;
        pixels[at] = (0xff000000 | (db + (blue - db) * t + 0.5) << 16 |
                      (dg + (green - dg) * t + 0.5) << 8 | (dr + (red - dr) * t + 0.5)) >>> 0;
      }
      return;
    }
    for (let p = 0; p < xs.length; p++) {
      const x = bx + xs[p], y = by + ys[p];
      if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
      const at = y * stride + x, a = alphas[p];
      if (a === 255) { pixels[at] = solid; continue; }
      const d = pixels[at], t = a / 255;
      const dr = d & 0xff, dg = d >> 8 & 0xff, db = d >> 16 & 0xff;
      pixels[at] = (0xff000000 | (db + (blue - db) * t + 0.5) << 16 |
                    (dg + (green - dg) * t + 0.5) << 8 | (dr + (red - dr) * t + 0.5)) >>> 0;
    }
  }

  // A frame of upright characters (no figures, no turns), wherever they are: the
  // background, then every character not hidden by a later one in its cell.
  function paintPixelsWhole(r, count) {
    const image = display.image;
    display.pixels.fill(pixelOf(display.background));
    const lastIn = new Map();
    for (let n = 0; n < count; n++) {
      const cell = cellOf(r, n * RECORD);
      if (cell >= 0) lastIn.set(cell, n);
    }
    for (let n = 0; n < count; n++) {
      const cell = cellOf(r, n * RECORD);
      if (cell < 0 || lastIn.get(cell) === n) blendGlyph(r, n, 0, 0, image.width, image.height);
    }
    display.ctx.putImageData(image, 0, 0);
    display.pixelsShown = true;
  }

  function uprightOnly(r, count) {
    for (let n = 0; n < count; n++) if (r[n * RECORD] !== 0 || r[n * RECORD + 7] !== 0) return false;
    return true;
  }

  // Only the changed cells are painted again: in each one's glyph box, the background,
  // then every character whose box reaches in, in drawing order.
  function paintCellsChanged(r, changed, cells) {
    const image = display.image, pixels = display.pixels, stride = image.width;
    const background = pixelOf(display.background);
    const reachX = Math.ceil(display.slotW / (display.cellW * display.scale));
    const reachY = Math.ceil(display.slotH / (display.cellH * display.scale));
    let left = image.width, top = image.height, right = 0, bottom = 0;
    for (const cell of changed) {
      const box = boxOf(cell), bx = box[0], by = box[1];
      const x0 = Math.max(0, bx), y0 = Math.max(0, by);
      const x1 = Math.min(image.width, bx + display.slotW), y1 = Math.min(image.height, by + display.slotH);
      if (x0 >= x1 || y0 >= y1) continue;
      for (let y = y0; y < y1; y++) pixels.fill(background, y * stride + x0, y * stride + x1);
      const column = cell % display.columns, row = Math.floor(cell / display.columns);
      const near = [];
      for (let dy = -reachY; dy <= reachY; dy++)
        for (let dx = -reachX; dx <= reachX; dx++) {
          const x = column + dx, y = row + dy;
          if (x < 0 || x >= display.columns || y < 0 || y >= display.rows) continue;
          const n = cells.index[y * display.columns + x];
          if (n >= 0) near.push(n);
        }
      near.sort((a, b) => a - b);
      for (const n of near) blendGlyph(r, n, x0, y0, x1, y1);
      left = Math.min(left, x0);
      top = Math.min(top, y0);
      right = Math.max(right, x1);
      bottom = Math.max(bottom, y1);
    }
    if (right > left && bottom > top)
      display.ctx.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  }

  function present(records, count) {
    if (!display.ctx) return;
    if (learnGlyphs(records, count)) {  // a larger glyph box: the atlas and ink anew
      resetAtlas();
      display.masks.clear();
      display.pixelsShown = false;
    }
    const now = cellsOf(records, count), before = display.lastCells;
    display.last = records;
    display.lastCount = count;
    display.lastCells = now;
    if (!uprightOnly(records, count)) {
      display.pixelsShown = false;  // the canvas now holds what the pixels do not
      return paintWhole(records, count);
    }
    if (!now || !before || !display.pixelsShown) return paintPixelsWhole(records, count);
    const changed = [];
    for (let c = 0; c < now.cells.length; c++) if (now.cells[c] !== before.cells[c]) changed.push(c);
    if (changed.length * 3 > now.cells.length) return paintPixelsWhole(records, count);
    if (changed.length > 0) paintCellsChanged(records, changed, now);
  }

  // The grid fills the browser's window, its cells' aspect kept, at the screen's
  // device-pixel ratio.
  function fit() {
    const canvas = display.canvas;
    const scale = Math.min(window.innerWidth / display.width, window.innerHeight / display.height);
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = `${display.width * scale}px`;
    canvas.style.height = `${display.height * scale}px`;
    display.scale = scale * ratio;
    canvas.width = Math.max(1, Math.round(display.width * display.scale));
    canvas.height = Math.max(1, Math.round(display.height * display.scale));
    resetAtlas();
    resetPixels();
    const last = display.last || new Float32Array(0);
    display.lastCells = null;
    present(last, display.last ? display.lastCount : 0);
  }

  async function open(width, height, columns, rows, fontScale, background, fontPath) {
    if (typeof document === 'undefined') return -1;
    try {
      const bytes = FS.readFile(fontPath);
      const face = new FontFace('kx-font', bytes.buffer.slice(bytes.byteOffset,
                                                              bytes.byteOffset + bytes.byteLength));
      await face.load();
      document.fonts.add(face);
    } catch (e) {
      console.error('Kestrix: the font did not load:', e);
      return -1;
    }
    let canvas = document.getElementById('kx-canvas');
    if (!canvas) {
      canvas = document.createElement('canvas');
      canvas.id = 'kx-canvas';
      document.body.appendChild(canvas);
    }
    Object.assign(display, {
      canvas, ctx: canvas.getContext('2d', {alpha: false}), width, height, columns, rows,
      cellW: width / columns, cellH: height / rows, background, last: null, lastCells: null,
    });
    display.size = Math.floor(fontScale * Math.min(display.cellW, display.cellH));
    forgetGlyphs();
    fit();
    window.addEventListener('resize', fit);
    input.attach(canvas);
    return 0;
  }

  function close() {
    input.detach();
    window.removeEventListener('resize', fit);
  }

  // ---- input ---------------------------------------------------------------------
  const KEY_DOWN = 1, KEY_UP = 2, POINTER_MOVE = 3, BUTTON_DOWN = 4, BUTTON_UP = 5;
  // A flood of input (a script's, a stuck key's) is bounded: with MAX_QUEUE events
  // waiting, presses, clicks and moves are dropped, but the release of a key or button
  // whose press is queued always gets in, so that nothing stays held. (The engine takes
  // at most 256 events a step: the rest wait here.)
  const MAX_QUEUE = 4096;
  const input = {
    // keys and buttons: those whose press was queued and not yet their release.
    queue: [], keys: new Set(), buttons: new Set(), canvas: null, listeners: [],

    push(event) {
      if (this.queue.length >= MAX_QUEUE) return false;
      this.queue.push(event);
      return true;
    },
    // The pointer in the engine's pixels.
    where(e) {
      const box = this.canvas.getBoundingClientRect();
      return {x: (e.clientX - box.left) * display.width / Math.max(1, box.width),
              y: (e.clientY - box.top) * display.height / Math.max(1, box.height)};
    },
    // A key's or button's release: always queued when its press was.
    releaseKey(code) {
      if (this.keys.delete(code)) this.queue.push({kind: KEY_UP, code});
      else this.push({kind: KEY_UP, code});
    },
    releaseButton(button, at) {
      if (this.buttons.delete(button)) this.queue.push(Object.assign({kind: BUTTON_UP, button}, at));
    },
    // Keys and buttons held when the page loses the focus are let go.
    releaseAll() {
      for (const code of Array.from(this.keys)) this.releaseKey(code);
      for (const button of Array.from(this.buttons)) this.releaseButton(button, {x: 0, y: 0});
    },
    on(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      this.listeners.push([target, type, handler, options]);
    },
    attach(canvas) {
      this.canvas = canvas;
      this.on(window, 'keydown', (e) => {
        audio.unlock();
        // The browser keeps its own shortcuts (with Ctrl or Meta, and the F keys).
        if (!e.ctrlKey && !e.metaKey && !/^F\d+$/.test(e.code)) e.preventDefault();
        // What the key typed: `key` when it is one character (not "Enter", "Dead"), none
        // with Ctrl (but AltGr, which is Ctrl and Alt to some); it travels as the event's
        // x, and Shift, Ctrl and Alt (1, 2, 4) as its button.
        const typed = Array.from(e.key || '');
        const text = typed.length === 1 && (!e.ctrlKey || e.altKey) ? typed[0].codePointAt(0) : 0;
        const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
        const press = {kind: KEY_DOWN, code: e.code, repeat: e.repeat, button: mods, x: text};
        if (this.push(press)) this.keys.add(e.code);
      });
      this.on(window, 'keyup', (e) => this.releaseKey(e.code));
      this.on(window, 'mousemove', (e) => {
        const at = this.where(e), last = this.queue[this.queue.length - 1];
        if (last && last.kind === POINTER_MOVE) Object.assign(last, at);
        else this.push(Object.assign({kind: POINTER_MOVE}, at));
      });
      this.on(canvas, 'mousedown', (e) => {
        audio.unlock();
        e.preventDefault();
        if (this.push(Object.assign({kind: BUTTON_DOWN, button: e.button}, this.where(e))))
          this.buttons.add(e.button);
      });
      this.on(window, 'mouseup', (e) => this.releaseButton(e.button, this.where(e)));
      this.on(canvas, 'contextmenu', (e) => e.preventDefault());
      this.on(window, 'blur', () => this.releaseAll());
      this.on(document, 'visibilitychange', () => { if (document.hidden) this.releaseAll(); });
    },
    detach() {
      // (No destructuring in the loop's head: Emscripten's minifier loses it.)
      for (const listener of this.listeners)
        listener[0].removeEventListener(listener[1], listener[2], listener[3]);
      this.listeners = [];
      this.queue = [];
    },
  };

  // Fills the engine's buffers with the next event; its kind, or 0 when there is none.
  function nextEvent(ints, floats, code, codeSize) {
    const e = input.queue.shift();
    if (!e) return 0;
    HEAP32[ints] = e.repeat ? 1 : 0;
    HEAP32[ints + 1] = e.button | 0;
    HEAPF32[floats] = e.x || 0;
    HEAPF32[floats + 1] = e.y || 0;
    const name = e.code || '';
    let n = 0;
    for (; n < name.length && n < codeSize - 1; n++) HEAPU8[code + n] = name.charCodeAt(n) & 127;
    HEAPU8[code + n] = 0;
    return e.kind;
  }

  // ---- audio ---------------------------------------------------------------------
  const audio = {
    context: null, players: [],

    ready() {
      if (this.context) return this.context;
      const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (Context) {
        try { this.context = new Context(); } catch (e) { this.context = null; }
      }
      return this.context;
    },
    // Browsers start sound at a key or click only: the first one resumes the context
    // (music asked for before it starts then).
    unlock() {
      if (this.context && this.context.state === 'suspended') this.context.resume();
    },
    create() {
      this.players.push({buffer: null, source: null});
      return this.players.length - 1;
    },
    destroy(id) {
      this.stop(id);
      this.players[id] = null;
    },
    async load(id, path) {
      const player = this.players[id];
      if (!player) return -1;
      let bytes;
      try { bytes = FS.readFile(path); } catch (e) { return -1; }
      const context = this.ready();
      if (!context) {  // no Web Audio (node): the file is taken by its signature, silent
        const head = String.fromCharCode.apply(null, bytes.subarray(0, 4));
        return head === 'RIFF' || head === 'OggS' ? 0 : -1;
      }
      try {
        const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        player.buffer = await context.decodeAudioData(data);
        return 0;
      } catch (e) {
        return -1;
      }
    },
    play(id, loop, music) {
      const player = this.players[id], context = this.context;
      if (!player || !player.buffer || !context) return;
      if (!music && context.state !== 'running') return;
      this.stop(id);
      const source = context.createBufferSource();
      source.buffer = player.buffer;
      source.loop = loop;
      source.connect(context.destination);
      source.onended = () => { if (player.source === source) player.source = null; };
      source.start();
      player.source = source;
    },
    stop(id) {
      const player = this.players[id];
      if (!player || !player.source) return;
      const source = player.source;
      player.source = null;
      source.onended = null;
      try { source.stop(); } catch (e) { /* never started */ }
      source.disconnect();
    },
    playing(id) {
      const player = this.players[id];
      return !!(player && player.source);
    },
  };

  // A turn for the page that a hidden page's slowed timers do not hold up: a message to
  // itself (the engine's breath during a replay at full speed, web/WebBackend.cpp).
  function yieldToPage() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(0);
    });
  }

  return {open, present, close, nextEvent, audio, display, input, yieldToPage, cellOfPixel,
          events: {KEY_DOWN, KEY_UP, POINTER_MOVE, BUTTON_DOWN, BUTTON_UP}};
})();

// ---- touch controls ------------------------------------------------------------------
// A game declares its on-screen controls in kx-touch.txt, packed with its data (docs/web.md,
// "Touch controls"): buttons bound to keys, a stick or a D-pad bound to four keys, swipes
// on the play area as four keys, and taps on it as the mouse's left button at the finger.
// They show on a touch screen only (a coarse pointer, or the first touch), as HTML elements
// over the page, and reach the game as the very key and mouse events they stand for, in
// kxWeb's input queue: a recording made by touch replays as any other.
var kxTouch = (function () {
  'use strict';
  const MAX_CONTROLS = 32, SWIPE_PX = 24, STICK_DEAD = 0.25, DIAGONAL = 0.383;
  const CODE = /^[A-Za-z0-9]{1,24}$/;
  const touch = {controls: [], layer: null, canvas: null, owners: new Map(), shown: false,
                 timer: 0, tap: false, swipe: null, problems: []};

  // The declarations' text as controls; a line that cannot be read is left out and said.
  function parse(text) {
    const controls = [], problems = [];
    const place = (words, at) => {
      if (words[at] !== 'at' || words.length < at + 3) return null;
      const x = Number(words[at + 1]), y = Number(words[at + 2]);
      return x >= 0 && x <= 100 && y >= 0 && y <= 100 ? {x, y} : null;
    };
    text.split('\n').forEach((raw, index) => {
      const line = raw.trim(), where = `kx-touch.txt:${index + 1}`;
      if (!line || line.startsWith('#')) return;
      const when = line.indexOf(' when ');
      const head = (when >= 0 ? line.slice(0, when) : line).split(/\s+/);
      const shownWhen = when >= 0 ? line.slice(when + 6).trim().split('|').filter(Boolean) : null;
      const kind = head[0];
      let control = null;
      if (kind === 'button' && head.length === 6 && CODE.test(head[1])) {
        const at = place(head, 3);
        if (at) control = {kind, keys: [head[1]], label: head[2].replace(/_/g, ' '), at};
      } else if ((kind === 'stick' || kind === 'dpad') && head.length === 8 &&
                 head.slice(1, 5).every((code) => CODE.test(code))) {
        const at = place(head, 5);
        if (at) control = {kind, keys: head.slice(1, 5), at};
      } else if (kind === 'swipe' && head.length === 5 && head.slice(1).every((code) => CODE.test(code))) {
        control = {kind, keys: head.slice(1)};
      } else if (kind === 'tap' && head.length === 1) {
        control = {kind};
      }
      if (!control) return problems.push(`${where}: not a control: ${line}`);
      if (controls.length >= MAX_CONTROLS) return problems.push(`${where}: more than ${MAX_CONTROLS} controls`);
      control.when = shownWhen;
      controls.push(control);
    });
    return {controls, problems};
  }

  // The events they stand for, as the keyboard and mouse listeners queue them.
  const input = () => kxWeb.input, events = () => kxWeb.events;
  function pressKey(code) {
    kxWeb.audio.unlock();
    if (input().push({kind: events().KEY_DOWN, code, repeat: false})) input().keys.add(code);
  }
  function releaseKey(code) { input().releaseKey(code); }
  function movePointer(point) {
    const queue = input().queue, last = queue[queue.length - 1], at = input().where(point);
    if (last && last.kind === events().POINTER_MOVE) Object.assign(last, at);
    else input().push(Object.assign({kind: events().POINTER_MOVE}, at));
  }
  function pressButton(point) {
    kxWeb.audio.unlock();
    movePointer(point);
    if (input().push(Object.assign({kind: events().BUTTON_DOWN, button: 0}, input().where(point))))
      input().buttons.add(0);
  }
  function releaseButton(point) { input().releaseButton(0, input().where(point)); }

  // Which keys a stick's or swipe's offset holds: up, left, down, right.
  function heldBy(dx, dy, dead, diagonals) {
    const length = Math.hypot(dx, dy);
    if (length <= dead) return [false, false, false, false];
    if (!diagonals) {
      const across = Math.abs(dx) > Math.abs(dy);
      return [!across && dy < 0, across && dx < 0, !across && dy > 0, across && dx > 0];
    }
    return [dy / length < -DIAGONAL, dx / length < -DIAGONAL, dy / length > DIAGONAL, dx / length > DIAGONAL];
  }
  // Holds what `want` says of a control's keys, letting go of the rest.
  function hold(control, want) {
    control.keys.forEach((code, i) => {
      if (want[i] && !control.held[i]) pressKey(code);
      if (!want[i] && control.held[i]) releaseKey(code);
      control.held[i] = want[i];
    });
  }

  const STYLE = `
    #kx-touch { position: fixed; inset: 0; pointer-events: none; z-index: 2; display: none; }
    #kx-touch.kx-shown { display: block; }
    #kx-touch .kx-control { position: absolute; transform: translate(-50%, -50%); pointer-events: auto;
      touch-action: none; user-select: none; -webkit-user-select: none; box-sizing: border-box;
      border: 2px solid rgba(200, 220, 255, 0.55); background: rgba(120, 140, 170, 0.25);
      color: #eef; font: bold 16px sans-serif; display: flex; align-items: center; justify-content: center; }
    #kx-touch .kx-control[hidden] { display: none; }
    #kx-touch .kx-button { min-width: 56px; height: 56px; padding: 0 10px; border-radius: 28px; }
    #kx-touch .kx-button.kx-down, #kx-touch .kx-pad.kx-down { background: rgba(160, 190, 255, 0.6); }
    #kx-touch .kx-stick { width: 132px; height: 132px; border-radius: 50%; }
    #kx-touch .kx-knob { width: 52px; height: 52px; border-radius: 50%; background: rgba(200, 220, 255, 0.6);
      pointer-events: none; }
    #kx-touch .kx-dpad { width: 150px; height: 150px; border: none; background: none; }
    #kx-touch .kx-pad { position: absolute; width: 50px; height: 50px; border-radius: 10px; transform: none;
      border: 2px solid rgba(200, 220, 255, 0.55); background: rgba(120, 140, 170, 0.25);
      display: flex; align-items: center; justify-content: center; color: #eef; }`;

  function element(className, parent) {
    const e = document.createElement('div');
    e.className = className;
    parent.appendChild(e);
    return e;
  }

  function build(control) {
    const layer = touch.layer;
    if (control.kind === 'button') {
      const e = control.element = element('kx-control kx-button', layer);
      e.textContent = control.label;
      e.dataset.kxKey = control.keys[0];
    } else if (control.kind === 'stick') {
      const e = control.element = element('kx-control kx-stick', layer);
      control.knob = element('kx-knob', e);
      e.dataset.kxStick = control.keys.join(' ');
    } else if (control.kind === 'dpad') {
      const e = control.element = element('kx-control kx-dpad', layer);
      e.dataset.kxDpad = control.keys.join(' ');
      control.pads = [[50, 0, '▲'], [0, 50, '◀'], [50, 100, '▼'], [100, 50, '▶']].map((p, i) => {
        const pad = element('kx-pad', e);
        pad.style.left = `calc(${p[0]}% - ${p[0] / 2}px)`;
        pad.style.top = `calc(${p[1]}% - ${p[1] / 2}px)`;
        pad.textContent = p[2];
        pad.dataset.kxKey = control.keys[i];
        return pad;
      });
    } else {
      return;
    }
    control.element.style.left = `${control.at.x}%`;
    control.element.style.top = `${control.at.y}%`;
    control.held = [false, false, false, false];
  }

  // A finger's start: on a control it holds that control's key; on the canvas it is the
  // mouse (tap) or a swipe, when the game declares them (else the browser's own handling
  // stays). One finger at a time is the canvas's. Every finger is followed to its end by
  // its identifier.
  function started(e) {
    show();
    for (const t of Array.from(e.changedTouches)) {
      const target = document.elementFromPoint(t.clientX, t.clientY) || e.target;
      const control = touch.controls.find((c) => c.element && c.element.contains(target) && !c.element.hidden);
      if (control) {
        e.preventDefault();
        if (control.kind === 'button') {
          hold(control, [true]);
          control.element.classList.add('kx-down');
          touch.owners.set(t.identifier, {control});
        } else if (control.kind === 'dpad') {
          const pad = control.pads.indexOf(target);
          if (pad < 0) continue;
          hold(control, [0, 1, 2, 3].map((i) => i === pad));
          target.classList.add('kx-down');
          touch.owners.set(t.identifier, {control, pad: target});
        } else {
          touch.owners.set(t.identifier, {control});
          moved(control, t);
        }
      } else if ((touch.tap || touch.swipe) && target === touch.canvas &&
                 !Array.from(touch.owners.values()).some((o) => o.area)) {
        e.preventDefault();
        const owner = {area: true, x: t.clientX, y: t.clientY};
        touch.owners.set(t.identifier, owner);
        if (touch.tap) pressButton(t);
      }
    }
  }

  function moved(control, t) {
    const box = control.element.getBoundingClientRect(), r = box.width / 2;
    let dx = t.clientX - (box.left + r), dy = t.clientY - (box.top + r);
    const length = Math.hypot(dx, dy);
    if (length > r) {
      dx = dx * r / length;
      dy = dy * r / length;
    }
    control.knob.style.transform = `translate(${dx}px, ${dy}px)`;
    hold(control, heldBy(dx, dy, STICK_DEAD * r, true));
  }

  function dragged(e) {
    for (const t of Array.from(e.changedTouches)) {
      const owner = touch.owners.get(t.identifier);
      if (!owner) continue;
      e.preventDefault();
      if (owner.control && owner.control.kind === 'stick') moved(owner.control, t);
      if (!owner.area) continue;
      if (touch.tap) movePointer(t);
      if (touch.swipe && !owner.swiped) {
        const want = heldBy(t.clientX - owner.x, t.clientY - owner.y, SWIPE_PX, false);
        if (want.some(Boolean)) {
          owner.swiped = true;
          hold(touch.swipe, want);
        }
      }
    }
  }

  function ended(e) {
    for (const t of Array.from(e.changedTouches)) {
      const owner = touch.owners.get(t.identifier);
      if (!owner) continue;
      touch.owners.delete(t.identifier);
      e.preventDefault();
      if (owner.area) {
        if (touch.tap) releaseButton(t);
        if (owner.swiped) hold(touch.swipe, [false, false, false, false]);
        continue;
      }
      const control = owner.control;
      hold(control, control.keys.map(() => false));
      if (control.knob) control.knob.style.transform = '';
      control.element.classList.remove('kx-down');
      if (owner.pad) owner.pad.classList.remove('kx-down');
    }
  }

  // Controls shown only on some screens follow the game's screen text.
  function follow() {
    const text = window.kx ? window.kx.screenText() : '';
    for (const control of touch.controls) {
      if (!control.when || !control.element) continue;
      const hidden = !control.when.some((phrase) => text.includes(phrase));
      if (hidden === control.element.hidden) continue;
      control.element.hidden = hidden;
      if (hidden) {
        for (const entry of Array.from(touch.owners.entries()))
          if (entry[1].control === control) ended({changedTouches: [{identifier: entry[0]}], preventDefault() {}});
      }
    }
  }

  function show() {
    if (touch.shown || !touch.layer) return;
    touch.shown = true;
    touch.layer.classList.add('kx-shown');
  }

  // Reads the declarations at `path` in the page's file system and sets the controls up
  // (nothing when there are none). Returns what could not be read.
  function start(path) {
    let text;
    try { text = new TextDecoder().decode(FS.readFile(path)); } catch (e) { return []; }
    const parsed = parse(text);
    for (const problem of parsed.problems) console.error(`Kestrix: ${problem}`);
    touch.problems = parsed.problems;
    touch.controls = parsed.controls;
    touch.canvas = document.getElementById('kx-canvas');
    touch.tap = touch.controls.some((c) => c.kind === 'tap');
    touch.swipe = touch.controls.find((c) => c.kind === 'swipe') || null;
    if (touch.swipe) touch.swipe.held = [false, false, false, false];
    if (!touch.controls.length || !touch.canvas) return parsed.problems;
    const style = document.createElement('style');
    style.textContent = STYLE;
    document.head.appendChild(style);
    touch.layer = document.createElement('div');
    touch.layer.id = 'kx-touch';
    document.body.appendChild(touch.layer);
    touch.controls.forEach(build);
    const options = {passive: false};
    window.addEventListener('touchstart', started, options);
    window.addEventListener('touchmove', dragged, options);
    window.addEventListener('touchend', ended, options);
    window.addEventListener('touchcancel', ended, options);
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) show();
    follow();
    touch.timer = setInterval(follow, 200);
    return parsed.problems;
  }

  // The program has ended: the controls go, letting go of what they held.
  function stop() {
    clearInterval(touch.timer);
    for (const id of Array.from(touch.owners.keys()))
      ended({changedTouches: [{identifier: id}], preventDefault() {}});
    if (touch.layer) touch.layer.remove();
    touch.layer = null;
  }

  return {start, stop, parse, state: touch};
})();

// The engine's clock in a page: the time the page was hidden is left out
// (core/internal/Platform.cpp).
if (typeof document !== 'undefined' && !globalThis.kxPageClock) {
  globalThis.kxPageClock = (function () {
    let hiddenTotal = 0, hiddenSince = document.hidden ? performance.now() : -1;
    document.addEventListener('visibilitychange', function () {
      const now = performance.now();
      if (document.hidden && hiddenSince < 0) hiddenSince = now;
      if (!document.hidden && hiddenSince >= 0) {
        hiddenTotal += now - hiddenSince;
        hiddenSince = -1;
      }
    });
    return {
      now: () => (hiddenSince >= 0 ? hiddenSince : performance.now()) - hiddenTotal,
      hidden: () => document.hidden,
    };
  })();
}

// ---- the program's end ----------------------------------------------------------------
// With ASYNCIFY, main returns to the browser at its first sleep and the runtime takes that
// for its end: the status main returns once it has really finished is lost, and when it
// finishes after a promise (the font, a sound, a breath) rather than a timer, nothing
// ends the program at all. So while main is still asleep after its first call the runtime
// is kept alive, and when main has finished (Asyncify.whenDone: its last resumption) the
// program exits with main's status; an exit() called on the way has its own.
Module.postRun = [].concat(Module.postRun || [], [function () {
  if (typeof Asyncify === 'undefined' || !Asyncify.currData || ABORT) return;
  runtimeKeepalivePush();
  const finish = (status) => {
    if (ABORT) return;
    runtimeKeepaliveCounter = 0;  // main is done: nothing else keeps the program
    try {
      exit(status);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  };
  Asyncify.whenDone().then(finish, (e) => {
    if (e instanceof ExitStatus) return finish(e.status);
    throw e;  // a crash stays one
  });
}]);

// ---- a run as a link ------------------------------------------------------------------
// A recording compressed in zlib's format (deflate with an Adler-32 checksum) and written
// in base64url after "#run=" in the address's fragment, which never reaches a server. The
// native game reads the same text (core/ReplayLink.cpp): both check a link alike, in the
// same order, and refuse it with the same reasons.
var kxRunLink = (function () {
  'use strict';
  const MARK = '#run=';
  const MAX_LINK_BYTES = 64 * 1024, MAX_REPLAY_BYTES = 16 * 1024 * 1024;
  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

  function toBase64url(bytes) {
    let out = '', bits = 0, held = 0;
    for (let i = 0; i < bytes.length; i++) {
      bits = (bits << 8) | bytes[i];
      held += 8;
      while (held >= 6) {
        held -= 6;
        out += ALPHABET[(bits >> held) & 63];
      }
      bits &= (1 << held) - 1;
    }
    if (held > 0) out += ALPHABET[(bits << (6 - held)) & 63];
    return out;
  }

  // The bytes of a link's run, or a thrown reason.
  function fromBase64url(text) {
    let length = text.length;
    while (length > 0 && text[length - 1] === '=' && text.length - length < 2) length--;
    if (length === 0) throw new Error('it holds no run');
    if (length > Math.floor((MAX_LINK_BYTES * 4 + 2) / 3))
      throw new Error(`it holds more than ${MAX_LINK_BYTES / 1024} KB compressed`);
    const bytes = new Uint8Array(Math.floor(length * 6 / 8));
    let bits = 0, held = 0, n = 0;
    for (let i = 0; i < length; i++) {
      const value = ALPHABET.indexOf(text[i]);
      if (value < 0) throw new Error(`character ${i + 1} of the run is not base64url`);
      bits = (bits << 6) | value;
      held += 6;
      if (held >= 8) {
        held -= 8;
        bytes[n++] = (bits >> held) & 255;
        bits &= (1 << held) - 1;
      }
    }
    if (held >= 6) throw new Error('it is cut short (its run is not whole base64url)');
    return bytes.subarray(0, n);
  }

  function adler32(bytes) {
    let a = 1, b = 0;
    for (let i = 0; i < bytes.length; i++) {
      a = (a + bytes[i]) % 65521;
      b = (b + a) % 65521;
    }
    return (b * 65536 + a) >>> 0;
  }

  // The whole output of a stream of bytes, at most `bound` bytes of it.
  async function readAll(stream, bound, tooLarge) {
    const reader = stream.getReader(), chunks = [];
    let total = 0;
    for (;;) {
      const next = await reader.read();
      if (next.done) break;
      total += next.value.length;
      if (total > bound) {
        reader.cancel().catch(() => {});
        throw tooLarge;
      }
      chunks.push(next.value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  // The fragment ("#run=...") of a recording's link, or null when it compresses to more
  // than a link may hold.
  async function make(recording) {
    const stream = new Blob([recording]).stream().pipeThrough(new CompressionStream('deflate'));
    const packed = await readAll(stream, MAX_LINK_BYTES, null).catch((e) => {
      if (e === null) return null;
      throw e;
    });
    return packed ? MARK + toBase64url(packed) : null;
  }

  // The recording a link (an address, or its fragment) holds; a refused link throws an
  // Error whose message is "the link: " and the reason.
  async function open(link) {
    try {
      const at = link.indexOf(MARK);
      if (at < 0) throw new Error('it holds no #run=');
      const bytes = fromBase64url(link.slice(at + MARK.length));
      const n = bytes.length;
      if (n < 6 || (bytes[0] & 0x0f) !== 8 || (bytes[0] >> 4) > 7 ||
          ((bytes[0] << 8) | bytes[1]) % 31 !== 0 || (bytes[1] & 0x20) !== 0)
        throw new Error('its data is not a compressed run');
      const tooLarge = new Error(`its run is larger than ${MAX_REPLAY_BYTES / (1024 * 1024)} MB`);
      const stream = new Blob([bytes.subarray(2, n - 4)]).stream()
                         .pipeThrough(new DecompressionStream('deflate-raw'));
      const replay = await readAll(stream, MAX_REPLAY_BYTES, tooLarge).catch((e) => {
        throw e === tooLarge ? e : new Error('its data is damaged or cut short');
      });
      const recorded = (bytes[n - 4] * 16777216 + (bytes[n - 3] << 16 | bytes[n - 2] << 8 | bytes[n - 1])) >>> 0;
      if (adler32(replay) !== recorded) throw new Error('its checksum does not match its run');
      return replay;
    } catch (e) {
      throw new Error(`the link: ${e.message}`);
    }
  }

  return {MARK, MAX_LINK_BYTES, MAX_REPLAY_BYTES, make, open,
          isLink: (text) => typeof text === 'string' && text.startsWith(MARK)};
})();

// ---- page ----------------------------------------------------------------------------
// The page's options: ?replay=FILE (a replay file served beside the page) or a run's link
// (#run=..., kxRunLink above), and &fast=1 (or true); without a replay the game is
// recorded in memory and offered at its end for download and, when it is small enough, as
// a link. A link is replayed at its recorded speed, with a button that opens it fast. An
// address the page cannot follow (replay= naming nothing, another fast value, fast without
// a replay, both replay= and a link) is refused with its reason, and the game does not
// start; so is a broken link.
// Offline play: where the site serves sw.js beside the page (web/sw.js), the page registers
// it once loaded and hands it the addresses it loaded before the worker took over (the
// page, its scripts, and each script's program and data), which the worker keeps; what
// comes later the worker keeps by itself. Resolves to how many it kept (0 without a worker).
function kxKeepForOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(window.location.protocol)) {
    return Promise.resolve(0);
  }
  const urls = [window.location.href.split('#')[0]];
  for (const entry of performance.getEntriesByType('resource')) urls.push(entry.name);
  for (const script of document.scripts) {
    if (!/\.js$/.test(script.src)) continue;
    urls.push(script.src, script.src.replace(/\.js$/, '.wasm'), script.src.replace(/\.js$/, '.data'));
  }
  return navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (event) => resolve(event.data.kept);
        registration.active.postMessage({keep: urls}, [channel.port2]);
      }))
      .catch(() => 0);
}

// window.kx is the page's face for tests: screenText(), steps(), summary, exited, status
// (the program's exit status), refused (why the address or link was refused), recording
// (the bytes offered for download), runLink (its link once made, or null), lines (what
// the program printed), errors (what it printed on standard error) and offline (a promise
// of how many addresses the service worker kept for offline play).
if (typeof window !== 'undefined' && Module.kxPage) {
  (function () {
    const params = new URLSearchParams(window.location.search);
    const recording = '/kx-recording.replay';
    const kx = window.kx = {summary: null, exited: false, status: null, lines: [], errors: [],
                            offline: new Promise((resolve) => window.addEventListener(
                                'load', () => kxKeepForOffline().then(resolve))),
                            screenText() {
                              // A direct call: ccall may not be used while the game sleeps.
                              try { return UTF8ToString(Module._kx_screen_text()); }
                              catch (e) { return ''; }
                            },
                            steps() {
                              try { return Module._kx_step_count(); } catch (e) { return -1; }
                            }};
    const say = (text) => {
      const status = document.getElementById('kx-status');
      if (status) status.textContent = text;
    };

    // What the address asks for: {replay, fast}, or {refused: reason}.
    const FAST = new Map([['1', true], ['true', true], ['0', false], ['false', false]]);
    const runLink = kxRunLink.isLink(window.location.hash) ? window.location.hash : null;
    const options = (() => {
      const replay = params.has('replay') ? params.get('replay').trim() : null;
      if (replay !== null && runLink)
        return {refused: 'The address holds both replay=FILE and a run\'s link (#run=): give one.'};
      if (replay === '')
        return {refused: 'The address asks for a replay but names no file: give replay=FILE, ' +
                         'a replay file served beside this page.'};
      let fast = false;
      if (params.has('fast')) {
        const value = params.get('fast');
        if (!FAST.has(value))
          return {refused: `fast=${value} is not understood: give fast=1 (or true) to replay at ` +
                           'full speed, fast=0 (or false) or nothing for the recorded speed.'};
        fast = FAST.get(value);
        if (fast && replay === null && !runLink)
          return {refused: 'fast=1 is for replays: give replay=FILE too.'};
      }
      return {replay: replay === null && runLink ? 'run.replay' : replay, fast, link: runLink};
    })();
    const replay = options.replay;
    // The replay is kept in the page's file system under its own name, which the
    // program's messages give.
    const base = replay ? replay.split(/[/?#]/).filter(Boolean).pop() || '' : '';
    const replayFile = `/replay/${/^[A-Za-z0-9._-]+$/.test(base) && !/^\.+$/.test(base) ? base : 'replay'}`;
    let fetchProblem = null;

    if (options.refused) {
      // Nothing runs: the page says why, and ends as a program refusing its options would.
      Module.noInitialRun = true;
      kx.exited = true;
      kx.status = 2;
      kx.refused = options.refused;
    }
    Module.onRuntimeInitialized = () => {
      say(options.refused || '');
      if (!replay && !options.refused) kxTouch.start('/kx-touch.txt');  // the player's own input only
    };
    const args = [];
    if (replay) {
      args.push('--replay', replayFile);
      if (options.fast) args.push('--fast');
    } else {
      args.push('--record', recording);
    }
    Module.arguments = args;
    const print = (line) => {
      console.log(line);
      kx.lines.push(line);
      if (/^steps \d+ hash [0-9a-f]+$/.test(line)) {
        kx.summary = line;
        document.title = line;
      }
    };
    Module.print = print;
    Module.printErr = (line) => {
      console.error(line);
      kx.lines.push(line);
      kx.errors.push(line);
      say(line);
    };
    Module.preRun = [].concat(Module.preRun || [], [function () {
      if (options.link && !options.refused) return openRunLink(options.link);
      if (!replay || options.refused) return;
      addRunDependency('kx-replay');
      fetch(replay).then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        return response.arrayBuffer();
      }).then((data) => {
        FS.mkdirTree('/replay');
        FS.writeFile(replayFile, new Uint8Array(data));
      }).catch((e) => {
        fetchProblem = `the replay ${replay} could not be fetched (${e.message})`;
        say(`The ${fetchProblem}.`);
      }).finally(() => removeRunDependency('kx-replay'));
    }]);
    // The run a link holds goes where a fetched replay would; a refused link stops the
    // page before the game starts, with its reason, as refused options do.
    const openRunLink = (link) => {
      addRunDependency('kx-run-link');
      if (!options.fast) offerFast();
      kxRunLink.open(link).then((data) => {
        FS.mkdirTree('/replay');
        FS.writeFile(replayFile, data);
        removeRunDependency('kx-run-link');
      }, (e) => {
        kx.exited = true;
        kx.status = 2;
        kx.refused = e.message;
        const fast = document.getElementById('kx-fast');
        if (fast) fast.remove();
        say(`The run's link is refused: ${e.message}.`);
      });
    };
    // The button that opens the same link again at full speed.
    const offerFast = () => {
      const button = document.createElement('button');
      button.id = 'kx-fast';
      button.textContent = 'Fast';
      button.title = 'Replay this run again at full speed';
      button.addEventListener('click', () => {
        const address = new URL(window.location.href);
        address.searchParams.set('fast', '1');
        window.location.assign(address.href);
      });
      document.body.appendChild(button);
    };
    // Beside the download, the recording as a link to this page, when it fits in one.
    const offerLink = (data, line) => {
      kxRunLink.make(data).then((fragment) => {
        const address = new URL(window.location.href);
        address.search = '';
        address.hash = '';
        if (fragment) {
          const link = document.createElement('a');
          link.id = 'kx-run-link';
          link.href = address.href + fragment;
          link.textContent = 'a link that replays it';
          line.append(' or ', link);
          kx.runLink = link.href;
        } else {
          line.append(` (too long for a link: over ${kxRunLink.MAX_LINK_BYTES / 1024} KB compressed)`);
          kx.runLink = null;
        }
      }, (e) => {
        console.error('Kestrix: the recording could not be made a link:', e);
        kx.runLink = null;
      });
    };
    Module.onExit = function (status) {
      kxTouch.stop();
      const fast = document.getElementById('kx-fast');
      if (fast) fast.remove();
      kx.exited = true;
      kx.status = status;
      let data = null;
      try { data = FS.readFile(recording); } catch (e) { data = null; }
      // A failed run keeps its reason on the page: what the program said last on its
      // standard error (a replay's departure from its recording, a refused file).
      const last = kx.errors.length ? kx.errors[kx.errors.length - 1] : '';
      const reason = status === 0 ? '' : fetchProblem ? `: ${fetchProblem}` : last ? `: ${last}` : '';
      if (!data || !data.length) return say(`The game ended (status ${status})${reason || '.'}`);
      const link = document.getElementById('kx-download') || document.createElement('a');
      link.id = 'kx-download';
      link.href = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
      link.download = `${document.title.replace(/[^A-Za-z0-9_-]+/g, '-') || 'game'}.replay`;
      link.textContent = 'Download the recording of this game';
      const status_line = document.getElementById('kx-status') || document.body;
      status_line.textContent = status === 0 ? 'The game ended. ' : `The game ended (status ${status})${reason}. `;
      status_line.appendChild(link);
      kx.recording = data;
      offerLink(data, status_line);
    };
  })();
}
