// The browser tests' common parts: a small static server on 127.0.0.1 for the web build's
// pages, Debian's headless Chromium driven over DevTools (puppeteer-core), and waits
// bounded in time.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.replay': 'application/octet-stream',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Serves the files of `dirs` (the first that has the name wins) on a free port.
async function serve(dirs) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    if (name.includes('..')) { response.writeHead(403); response.end(); return; }
    for (const dir of dirs) {
      const file = path.join(dir, name || 'index.html');
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
        fs.createReadStream(file).pipe(response);
        return;
      }
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`,
          close: () => new Promise((resolve) => {
            // Idle keep-alive connections would hold the server open until they time out.
            if (server.closeAllConnections) server.closeAllConnections();
            server.close(resolve);
          })};
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kx-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.KX_CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`],
    userDataDir: profile,
    protocolTimeout: 120000,
  });
  return {browser, close: async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }};
}

// A page of the browser with its console kept (the engine's log goes there).
async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1024, height: 768});
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push(`pageerror: ${error.message}`));
  page.consoleLines = consoleLines;
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// Waits until the page's screen text passes `test`; fails after `ms` with what it showed.
async function waitForScreen(page, test, ms, what) {
  const end = Date.now() + ms;
  let text = '';
  while (Date.now() < end) {
    text = await page.evaluate(() => (window.kx ? window.kx.screenText() : ''));
    if (test(text)) return text;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what}: not seen in ${ms} ms; the screen:\n${text}\nconsole:\n` +
                  page.consoleLines.slice(-20).join('\n'));
}

// The characters of the screen text (the grid above the blank line).
function characters(text) {
  return text.split('\n\n')[0];
}

// Runs the named cases in order; a failing case fails the program. KX_WEB_ONLY (a regular
// expression) runs only the cases whose names it finds.
async function runCases(cases) {
  const only = process.env.KX_WEB_ONLY ? new RegExp(process.env.KX_WEB_ONLY) : null;
  let failed = 0;
  for (const [name, body] of cases) {
    if (only && !only.test(name)) continue;
    const start = Date.now();
    try {
      await body();
      console.log(`ok    ${name} (${Date.now() - start} ms)`);
    } catch (error) {
      failed++;
      console.log(`FAIL  ${name}: ${error.stack || error}`);
    }
  }
  return failed;
}

module.exports = {serve, launch, openPage, waitForScreen, characters, runCases};
