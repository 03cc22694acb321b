// The busiest frame in the browser: the viewer's busy kitchen (75 mice of the busiest wave, five
// traps, crumbs, effects, the slipper, frozen) drawn at 1280x720 in headless Chromium with
// software WebGL2, against a frame that only clears, in the same page and the same WebGL
// context. Every frame is ended by a one-pixel read-back, so its GPU work is counted. Prints
// the median milliseconds of each and their ratio, the peak memory, and saves the page's
// picture as BUILD/shots/busy_kitchen.png to be looked at.
//   node tests/web/bench_frame.mjs [SITE_DIR=build/web/site] [FRAMES=60] [QUALITY=high]
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { openPage } from './harness.mjs';
import { browserPid, launchWithProfile, peakMemory, startService } from './service.mjs';

const siteDir = process.argv[2] || 'build/web/site';
const frames = Number(process.argv[3] || 60);
const quality = process.argv[4] || 'high';  // the viewer's --quality: low, medium, high
const size = { width: 1280, height: 720 };

// The viewer in a page of its own (the build has the game's page only).
const viewerPage = `<!doctype html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: #000; } canvas { display: block; width: ${size.width}px; height: ${size.height}px; }
</style></head><body><canvas id="canvas" width="${size.width}" height="${size.height}"></canvas><script>
window.Module = { canvas: document.getElementById('canvas'),
  arguments: ['--scene=busy_kitchen', '--size=${size.width}x${size.height}', '--quality=${quality}'],
  print: (t) => console.log(t), printErr: (t) => console.error(t),
  onExit: (code) => { window.viewerExit = code; } };
</script><script src="viewer.js"></script></body></html>`;

// Times every animation frame that draws, ended by a read-back; while `hold` is set the page's
// own frames wait and clear-only frames are timed instead.
const probe = `(() => {
  const S = (window.__frames = { busy: [], clear: [], draws: 0, hold: false, held: [] });
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
    const f = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...a) { S.draws++; S.gl = this; return f.apply(this, a); };
  }
  const pixel = new Uint8Array(4);
  const readBack = (gl) => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (S.hold) { S.held.push(cb); return; }
    const start = performance.now(), draws = S.draws;
    cb(t);
    if (S.draws === draws || !S.gl) return;
    readBack(S.gl);
    S.busy.push(performance.now() - start);
  });
  // n frames that clear the canvas and read one pixel back, the page's own frames held meanwhile.
  S.clearFrames = (n) => new Promise((done) => {
    S.hold = true;
    const gl = S.gl;
    const step = () => {
      const start = performance.now();
      const fb = gl.getParameter(gl.FRAMEBUFFER_BINDING), vp = gl.getParameter(gl.VIEWPORT);
      const scissor = gl.isEnabled(gl.SCISSOR_TEST), cc = gl.getParameter(gl.COLOR_CLEAR_VALUE);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.disable(gl.SCISSOR_TEST);
      gl.clearColor(0.2, 0.3, 0.4, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
      readBack(gl);
      gl.clearColor(cc[0], cc[1], cc[2], cc[3]);
      if (scissor) gl.enable(gl.SCISSOR_TEST);
      gl.viewport(vp[0], vp[1], vp[2], vp[3]);
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      S.clear.push(performance.now() - start);
      if (--n > 0) { raf(step); return; }
      S.hold = false;
      const held = S.held.splice(0);
      for (const cb of held) window.requestAnimationFrame(cb);
      done();
    };
    raf(step);
  });
})();`;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const service = await startService(siteDir);
const profile = mkdtempSync(join(tmpdir(), 'tarvoline-bench-profile-'));
const problems = [];
let failed = false;
let context;
try {
  context = await launchWithProfile(profile, size);
  await context.addInitScript({ content: probe });
  await context.route(`${service.url}/bench_viewer.html`,
                      (route) => route.fulfill({ contentType: 'text/html', body: viewerPage }));
  const page = await openPage(context, problems);
  await page.goto(`${service.url}/bench_viewer.html`);
  const count = (what) => page.evaluate((w) => window.__frames[w].length, what);
  await page.waitForFunction(() => window.__frames.busy.length >= 20 || window.viewerExit !== undefined,
                             null, { timeout: 180000 });
  if (await page.evaluate(() => window.viewerExit !== undefined)) throw new Error('the viewer exited');
  const shot = join(dirname(siteDir), 'shots', 'busy_kitchen.png');
  mkdirSync(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot });
  // Busy and clear frames in turns, so both see the same state of the machine.
  const busy = [], clear = [];
  for (let round = 0; round < 3; ++round) {
    const from = await count('busy');
    await page.waitForFunction((n) => window.__frames.busy.length >= n, from + Math.ceil(frames / 3),
                               { timeout: 300000 });
    busy.push(...(await page.evaluate((f) => window.__frames.busy.slice(f), from)));
    const clearFrom = await count('clear');
    await page.evaluate((n) => window.__frames.clearFrames(n), Math.ceil(frames / 3));
    clear.push(...(await page.evaluate((f) => window.__frames.clear.slice(f), clearFrom)));
  }
  const b = median(busy), c = median(clear);
  console.log(`bench_frame: busy kitchen ${size.width}x${size.height} (software WebGL2, quality ${quality}), ` +
              `${busy.length} busy and ${clear.length} clear frames, each ended by a read-back`);
  console.log(`  busiest frame median ${b.toFixed(2)} ms, clear-only frame median ${c.toFixed(2)} ms, ` +
              `ratio ${(b / c).toFixed(1)}`);
  const heap = await page.evaluate(() => (window.Module && Module.HEAP8 ? Module.HEAP8.length : 0));
  const peak = peakMemory(browserPid(profile));
  console.log(`  wasm heap ${(heap / 1e6).toFixed(1)} MB; peak resident memory: ` +
              Object.entries(peak).map(([k, v]) => `${k} ${(v / 1e6).toFixed(0)} MB`).join(', '));
  console.log(`  picture: ${shot}`);
} catch (e) {
  console.error(`bench_frame: ${e.message}`);
  failed = true;
} finally {
  if (context) await context.close();
  rmSync(profile, { recursive: true, force: true });
  service.stop();
}
for (const p of problems) console.error(`bench_frame: ${p}`);
process.exit(failed || problems.length ? 1 : 0);
