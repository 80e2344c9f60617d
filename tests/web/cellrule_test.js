// The page's pixel-to-cell rule (web/kestrix.js's cellOfPixel) against the table the
// engine's own rule is pinned to (tests/data/cell-rule.txt), in node alone: the page's
// scripts are loaded as a page would load them, in a context of their own.
//
//   node cellrule_test.js
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const root = path.join(__dirname, '..', '..');
const context = {Module: {}};
for (const script of ['web/cellshapes.js', 'web/kestrix.js']) {
  vm.runInNewContext(fs.readFileSync(path.join(root, script), 'utf8'), context, {filename: script});
}
const cellOfPixel = vm.runInNewContext('kxWeb.cellOfPixel', context);

const wrong = [];
let cases = 0;
for (const line of fs.readFileSync(path.join(root, 'tests', 'data', 'cell-rule.txt'), 'utf8').split('\n')) {
  if (!line.trim() || line.startsWith('#')) continue;
  const [pixel, pixels, cells, expected] = line.trim().split(/\s+/);
  // The page's cell size, as kestrix.js's open works it out.
  const got = cellOfPixel(Number(pixel), Number(pixels) / Number(cells), Number(cells));
  if (got !== Number(expected)) wrong.push(`${line}: got ${got}`);
  cases++;
}
if (cases < 20) wrong.push(`only ${cases} cases read`);
if (wrong.length) {
  console.log(`FAIL  cell rule: the page's cells differ from the table:\n  ${wrong.join('\n  ')}`);
  process.exit(1);
}
console.log(`ok    cell rule: ${cases} pixels in the cells of the shared table`);
