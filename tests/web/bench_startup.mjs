// Start-up of the web build to its first drawn menu frame in headless Chromium (software WebGL2),
// served by the real tarvoline-server as a player gets it (precompressed, revalidated by ETag).
// Cold: a browser with a new profile (empty cache). Warm: the same browser opening the game
// again in a new tab (its disk cache revalidated, compiled code cached). Each start-up
// is split into download, compile, package, the program's own start (profile and window, sound
// and effects, scene: its --dbg "startup" line) and the first frame; the median of RUNS is
// printed, with the peak memory of the browser's processes and the program's heap.
//   node tests/web/bench_startup.mjs [SITE_DIR=build/web/site] [RUNS=3]
// Make SITE_DIR with scripts/web_sizes.sh. A measured run, not a test: it fails only when the
// menu never draws.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage } from './harness.mjs';
import { browserPid, launchWithProfile, peakMemory, startService } from './service.mjs';

const siteDir = process.argv[2] || 'build/web/site';
const runs = Number(process.argv[3] || 3);
const probe = readFileSync(fileURLToPath(new URL('./startup_probe.js', import.meta.url)), 'utf8');

// One start-up in page: waits for the first drawn frame, then reads the page's records.
async function measure(page, startupLine) {
  await page.waitForFunction(() => window.__startup && window.__startup.frames.length > 0 ||
      window.tarvolineError, null, { timeout: 120000 });
  const r = await page.evaluate(() => {
    const S = window.__startup;
    const entry = (name) => {
      const e = performance.getEntriesByType('resource').find((x) => x.name.split('?')[0].endsWith(name));
      return e ? { start: e.startTime, end: e.responseEnd, transfer: e.transferSize,
                   body: e.encodedBodySize } : null;
    };
    const nav = performance.getEntriesByType('navigation')[0];
    return { error: window.tarvolineError || null, nav: nav ? nav.responseEnd : 0,
             js: entry('tarvoline.js'), wasm: entry('tarvoline.wasm'), data: entry('tarvoline.data'),
             instantiate: S.instantiate, package: S.package, main: S.main, frame: S.frames[0],
             heap: window.Module && Module.HEAP8 ? Module.HEAP8.length : 0 };
  });
  if (r.error) throw new Error(`page shows: ${r.error}`);
  const downloadEnd = Math.max(r.nav, r.js.end, r.wasm.end, r.data.end);
  const packaging = r.package.reduce((a, [s, e]) => Math.max(a, e - s), 0);
  const m = /profile and window ([\d.]+) ms, sound and effects ([\d.]+) ms, scene ([\d.]+) ms/.exec(startupLine.text || '');
  return {
    'page to first request': r.js.start,
    download: downloadEnd - r.js.start,
    'download js': r.js.end - r.js.start,
    'download wasm': r.wasm.end - r.wasm.start,
    'download data': r.data.end - r.data.start,
    'compile (whole)': r.instantiate[1] - r.instantiate[0],
    'compile after download': Math.max(0, r.instantiate[1] - Math.max(r.instantiate[0], r.wasm.end)),
    package: packaging,
    'main to first frame': r.frame[0] - r.main,
    'profile and window': m ? Number(m[1]) : NaN,
    'sound and effects': m ? Number(m[2]) : NaN,
    scene: m ? Number(m[3]) : NaN,
    'first frame': r.frame[1] - r.frame[0],
    'total to first frame': r.frame[1],
    'bytes over the wire': r.js.transfer + r.wasm.transfer + r.data.transfer,
    'wasm heap': r.heap,
  };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const service = await startService(siteDir);
const results = { cold: [], warm: [] };
const memory = [];
let failed = false;
// One tab's start-up in context.
async function startOnce(context, problems) {
  const page = await openPage(context, problems);
  const startupLine = {};
  page.on('console', (msg) => { if (/startup: /.test(msg.text())) startupLine.text = msg.text(); });
  await page.goto(`${service.url}/?offline&dbg`);
  const r = await measure(page, startupLine);
  await page.close();
  return r;
}
try {
  for (let i = 0; i < runs; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'tarvoline-bench-profile-'));
    const context = await launchWithProfile(profile, { width: 1280, height: 720 });
    await context.addInitScript({ content: probe });
    const problems = [];
    try {
      results.cold.push(await startOnce(context, problems));
      results.warm.push(await startOnce(context, problems));
      memory.push(peakMemory(browserPid(profile)));
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
    if (problems.length) { console.error(problems.join('\n')); failed = true; }
  }
} catch (e) {
  console.error(`bench_startup: ${e.message}`);
  failed = true;
} finally {
  service.stop();
}

if (results.cold.length) {
  console.log(`bench_startup: ${siteDir}, 1280x720, median of ${results.cold.length} (ms unless said)`);
  console.log(`${'phase'.padEnd(26)}${'cold'.padStart(12)}${'warm'.padStart(12)}`);
  for (const key of Object.keys(results.cold[0])) {
    const c = median(results.cold.map((r) => r[key])), w = median(results.warm.map((r) => r[key]));
    const fmt = (v) => (/heap/.test(key) ? `${(v / 1e6).toFixed(1)} MB`
      : /bytes/.test(key) ? `${(v / 1e3).toFixed(1)} kB` : v.toFixed(0));
    console.log(`${key.padEnd(26)}${fmt(c).padStart(12)}${fmt(w).padStart(12)}`);
  }
  const peak = {};
  for (const m of memory) for (const [k, v] of Object.entries(m)) peak[k] = Math.max(peak[k] || 0, v);
  console.log('peak resident memory: ' +
      Object.entries(peak).map(([k, v]) => `${k} ${(v / 1e6).toFixed(0)} MB`).join(', '));
}
process.exit(failed ? 1 : 0);
