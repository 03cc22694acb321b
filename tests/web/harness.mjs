// Shared by the browser tests: a static server of the web build on a loopback port the system
// picks, Debian's chromium with software WebGL2, and a page that records every abort, uncaught
// error and WebGL error as a problem.
import { spawn, spawnSync } from 'node:child_process';
import { createServer, request as httpRequest } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.ogg': 'audio/ogg' };

// The build's files; with options.service (a score service's base URL) every other path is
// passed to it, so the page and the service share one origin. options.onRequest(method, path,
// body) sees each request passed on. options.answer(path) may change how a build file is
// served: it resolves to { delayMs, status } (either optional; a status answers with an empty
// body instead of the file).
export function serve(buildDir, options = {}) {
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    } catch { res.writeHead(400).end(); return; }
    if (path.includes('..')) { res.writeHead(400).end(); return; }
    if (path === '/') path = '/index.html';
    const how = options.answer ? (await options.answer(path)) || {} : {};
    if (how.delayMs) await new Promise((ok) => setTimeout(ok, how.delayMs));
    if (how.status) { res.writeHead(how.status).end(); return; }
    try {
      const body = await readFile(join(buildDir, path));
      res.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      if (options.service) passOn(options, req, res);
      else res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

function passOn(options, req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks);
    if (options.onRequest) options.onRequest(req.method, req.url, body.toString());
    const headers = { ...req.headers };
    delete headers.host;
    const out = httpRequest(new URL(req.url, options.service), { method: req.method, headers }, (reply) => {
      res.writeHead(reply.statusCode, reply.headers);
      reply.pipe(res);
    });
    out.on('error', () => res.writeHead(502).end());
    out.end(body);
  });
}

// The score service (build/release/tarvoline-server) on a loopback port it picks, with a fresh
// SQLite database in a folder of its own. Resolves to { url, port, db, web, stop() }: web says
// whether this server can serve the page itself (--web=DIR, probed in its --help); stop() ends
// it by its process id and removes the folder. Rejects when it does not start.
export function startService(binary = 'build/release/tarvoline-server', webDir = null) {
  const help = spawnSync(binary, ['--help'], { encoding: 'utf8' });
  const web = /--web=/.test(`${help.stdout}${help.stderr}`);
  const dir = mkdtempSync(join(tmpdir(), 'tarvoline-service-'));
  const db = join(dir, 'scores.db');
  const args = [`--db=${db}`, '--port=0', '--listen=127.0.0.1'];
  if (web && webDir) args.push(`--web=${webDir}`);
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (d) => { errors += d; });
  const stop = () => new Promise((ok) => {
    const done = () => { rmSync(dir, { recursive: true, force: true }); ok(); };
    if (child.exitCode !== null || child.signalCode !== null) { done(); return; }
    child.once('exit', done);
    process.kill(child.pid, 'SIGTERM');
  });
  return new Promise((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => { stop(); fail(new Error(`the service did not start: ${errors}`)); }, 10000);
    child.on('exit', (code) => { clearTimeout(timer); fail(new Error(`the service ended (${code}): ${errors}`)); });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^listening on 127\.0\.0\.1:(\d+)$/m.exec(out);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const port = Number(m[1]);
      ok({ url: `http://127.0.0.1:${port}`, port, db, web: web && !!webDir, stop });
    });
  });
}

// extraArgs: more switches for chromium (e.g. an autoplay policy).
export function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu',
           ...extraArgs],
  });
}

// The game's read-only state (window.tarvolineState()), null before it runs.
export function gameState(page) {
  return page.evaluate(() => (window.tarvolineState ? window.tarvolineState() : null));
}

// Waits until test(state) holds; false after timeoutMs.
export async function waitForState(page, test, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await gameState(page);
    if (s && test(s)) return true;
    if (Date.now() > end) return false;
    await page.waitForTimeout(200);
  }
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
