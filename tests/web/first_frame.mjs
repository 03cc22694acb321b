// Loads the web build in headless Chromium and checks that the game draws its first menu
// frames: the page must not abort, log an uncaught error or show its failure message, and the
// canvas must hold a picture (many colours), not a blank or single-colour surface.
//   node tests/web/first_frame.mjs BUILD_DIR [QUERY] [WxH]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const buildDir = process.argv[2] || 'build/web';
const query = process.argv[3] || '?offline';
const [width, height] = (process.argv[4] || '1280x720').split('x').map(Number);
const shotDir = join(buildDir, 'shots');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

// A static server on a loopback port the system picks; paths cannot leave the build folder.
function serve() {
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

async function main() {
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/${query}`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu'],
  });
  const problems = [];
  let failed = false;
  try {
    const page = await browser.newPage({ viewport: { width, height } });
    page.on('console', (m) => {
      console.log(`[page ${m.type()}] ${m.text()}`);
      if (m.type() === 'error' && /abort|exception|GL_INVALID|WebGL: /i.test(m.text()))
        problems.push(m.text());
    });
    page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(url);
    // The loop runs once the package is in: wait for the status overlay to go, then a few frames.
    await page.waitForFunction(() => window.tarvolineError ||
        document.getElementById('status').style.display === 'none', null, { timeout: 120000 });
    const error = await page.evaluate(() => window.tarvolineError || null);
    if (error) problems.push(`page shows: ${error}`);
    await page.waitForTimeout(4000);
    const png = await page.screenshot({ path: join(shotDir, 'first_frame.png') });
    const colours = await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
      return seen.size;
    }, png.toString('base64'));
    console.log(`first_frame: ${colours} distinct colours in ${width}x${height}`);
    if (colours < 50) problems.push(`the canvas looks blank (${colours} colours)`);
  } catch (e) {
    problems.push(String(e));
  } finally {
    await browser.close();
    server.close();
  }
  for (const p of problems) { console.error(`first_frame: ${p}`); failed = true; }
  process.exit(failed ? 1 : 0);
}
main();
