// Keys pressed in the browser reach the game as the key, the character it typed and the
// modifiers: real key presses through DevTools into Skyraid's page at its title, read
// back from the recording the page offers when the game ends (a press line keeps what
// the engine was given: "N press KEY U+XXXX shift ctrl alt").
//
//   node keys_test.js SITE     SITE: the web build's pages (build-web/site)

const h = require('./harness');

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node keys_test.js SITE');
  process.exit(2);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TITLE = (t) => h.characters(t).includes('P  play');

// Held modifiers, a key, and the press line it must give (after "N press ").
const CASES = [
  {mods: ['Shift'], key: 'Period', line: 'PERIOD U+003E shift'},
  {mods: ['Shift'], key: 'KeyA', line: 'A U+0041 shift'},
  {mods: ['Control'], key: 'KeyX', line: 'X ctrl'},
  {mods: ['Alt'], key: 'KeyX', line: 'X U+0078 alt'},
  {mods: [], key: 'Home', line: 'HOME'},
  {mods: [], key: 'PageDown', line: 'PAGE_DOWN'},
  // DevTools' keypad is the one of Num Lock off: its key says "Home", "Delete".
  {mods: [], key: 'Numpad7', line: 'NUMPAD7'},
  {mods: [], key: 'NumpadDecimal', line: 'NUMPAD_DECIMAL'},
  {mods: [], key: 'F5', line: 'F5'},
  {mods: [], key: 'Minus', line: 'UNDEFINED_KEY U+002D'},
];

(async () => {
  const server = await h.serve([site]);
  const chromium = await h.launch();
  const failed = await h.runCases([
    ['skyraid: each key press gives its key, its character and its modifiers', async () => {
      const page = await h.openPage(chromium.browser, `${server.url}skyraid.html`);
      await h.waitForScreen(page, TITLE, 30000, 'the title');
      for (const c of CASES) {
        for (const mod of c.mods) await page.keyboard.down(mod);
        await page.keyboard.press(c.key);
        for (const mod of c.mods) await page.keyboard.up(mod);
        await sleep(120);
      }
      // Num Lock's keypad 7, and a character from a key without a code (a composed one),
      // through the page's own keyboard handler.
      await page.evaluate(() => {
        for (const init of [{key: '7', code: 'Numpad7'}, {key: 'é', code: ''}]) {
          window.dispatchEvent(new KeyboardEvent('keydown', init));
          window.dispatchEvent(new KeyboardEvent('keyup', init));
        }
      });
      await sleep(200);
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.kx.exited && window.kx.recording, {timeout: 20000});
      const text = await page.evaluate(() => new TextDecoder().decode(window.kx.recording));
      const presses = text.split('\n').map((line) => /^\d+ press (.*)$/.exec(line))
          .filter((m) => m).map((m) => m[1])
          .filter((p) => !/^(LEFT_SHIFT|LEFT_CONTROL|UNDEFINED_KEY)( shift| ctrl| alt)*$/.test(p));
      const expected = CASES.map((c) => c.line).concat(['NUMPAD7 U+0037', 'UNDEFINED_KEY U+00E9', 'Q U+0071']);
      if (JSON.stringify(presses) !== JSON.stringify(expected))
        throw new Error(`presses ${JSON.stringify(presses)}, expected ${JSON.stringify(expected)}`);
      await page.close();
    }],
  ]);
  await chromium.close();
  await server.close();
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
