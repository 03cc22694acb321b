// Shared by the browser tests: a static server of the web build on a loopback port the system
// picks, Debian's chromium with software WebGL2, and a page that records every abort, uncaught
// error and WebGL error as a problem.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

export function serve(buildDir) {
  const server = createServer(async (req, res) => {
    let path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path.includes('..')) { res.writeHead(400).end(); return; }
    if (path === '/') path = '/index.html';
    try {
      const body = await readFile(join(buildDir, path));
      res.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch { res.writeHead(404).end(); }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu'],
  });
}

// Opens a page that logs its console and collects problems into `problems`.
export async function openPage(context, problems) {
  const page = await context.newPage();
  page.on('console', (m) => {
    if (/GPU stall due to ReadPixels/.test(m.text())) return;
    console.log(`[page ${m.type()}] ${m.text()}`);
    if (m.type() === 'error' && /abort|exception|GL_INVALID|WebGL: /i.test(m.text()))
      problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  return page;
}

// Waits until the game runs (the loading overlay has gone) or the page shows its failure text;
// returns the milliseconds that took from the page's start.
export async function waitForGame(page, problems) {
  await page.waitForFunction(() => window.tarvolineError ||
      document.getElementById('status').style.display === 'none', null, { timeout: 120000 });
  const error = await page.evaluate(() => window.tarvolineError || null);
  if (error) problems.push(`page shows: ${error}`);
  const ms = await page.evaluate(() => performance.now());
  await page.waitForTimeout(1500);
  return ms;
}

// How many distinct colours (5 bits a channel, sampled) a screenshot holds: a drawn frame has
// hundreds, a blank canvas one.
export async function colourCount(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97)
      seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
    return seen.size;
  }, png.toString('base64'));
}

export function finish(name, problems) {
  for (const p of problems) console.error(`${name}: ${p}`);
  console.log(`${name}: ${problems.length ? 'FAILED' : 'ok'}`);
  process.exit(problems.length ? 1 : 0);
}
