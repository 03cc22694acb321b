// The self-check tour in the browser, as scripts/tour.sh runs it on the desktop:
//   net       ?autotest&net at 1280×720 against the score service on loopback (fresh database)
//   portrait  ?autotest&offline&portrait at 720×1280
//   offline, storage_throws   ?tour&offline in a fresh profile, and with storage that throws
// Both run at once in one browser. Each waits (with a time-out) for the exit code through the
// page, then copies "renders/game" and "autotest.log" out of the page's file system into
// BUILD_DIR/tour/RUN/ beside console.txt. A run passes on exit code 0, "AUTOTEST DONE fails=0",
// autotest.log equal to the tour lines of the console, one capture of the window's size per
// "shot" line (checked by the release build's tour-check), no abort, uncaught error or WebGL
// error; the net run also needs the service to have greeted a player that said "os": "Web" (on
// the wire, and in every player row of its database) and to hold its score entries. summary.txt there has each run's wall time and "fps".
//   node tests/web/tour.mjs [BUILD_DIR] [RUN...]      (net and portrait when none is named)
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve, launch, openPage, startService, waitForGame } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const release = process.env.TARVOLINE_RELEASE || 'build/release';
// Software WebGL plays the tour at a few frames a second; on a 2-core machine, beside the other
// page checks, at 0.4 (one tour there took 12 minutes and ended just short of its end).
const TIME_OUT_MS = 25 * 60 * 1000;
const throwingStorage = () => {
  Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
};
const all = {
  net: { size: { width: 1280, height: 720 }, query: '?autotest&net', online: true },
  portrait: { size: { width: 720, height: 1280 }, query: '?autotest&offline&portrait' },
  // A fresh browser profile played to the end: the stored profile parses, holds no run, two
  // games and a best score; a reload comes up with it (its menu captured as reloaded.png).
  offline: { size: { width: 1280, height: 720 }, query: '?tour&offline', profile: true },
  // Storage that throws on every write: the saves fail quietly and the tour passes all the same.
  storage_throws: { size: { width: 1280, height: 720 }, query: '?tour&offline', init: throwingStorage },
};
// CI runs the two tours; the others on request (each is a few minutes of software WebGL).
const names = process.argv.slice(3).length ? process.argv.slice(3) : ['net', 'portrait'];

// The page's files as { name: base64 } (a folder that is missing gives none).
function readPageFiles(page, folder) {
  return page.evaluate((dir) => {
    const FS = Module.FS;
    const out = {};
    const base64 = (bytes) => {
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const add = (path, name) => { if (FS.isFile(FS.stat(path).mode)) out[name] = base64(FS.readFile(path)); };
    try {
      for (const n of FS.readdir(dir)) if (n !== '.' && n !== '..') add(`${dir}/${n}`, n);
    } catch { /* no such folder */ }
    return out;
  }, folder);
}

function sqlite(db, query) {
  const r = spawnSync('sqlite3', [db, query], { encoding: 'utf8' });
  return r.status === 0 ? Number(r.stdout.trim()) : NaN;
}

async function runTour(browser, name) {
  const spec = all[name];
  const dir = join(buildDir, 'tour', name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const problems = [];
  const fail = (what) => problems.push(what);
  let service = null, server = null;
  const greetings = [];
  const t0 = Date.now();
  let fps = '-', code;
  try {
    let origin;
    if (spec.online) {
      service = await startService(join(release, 'tarvoline-server'), buildDir);
      if (service.web) {
        origin = service.url;  // the service serves the page itself: one origin
      } else {
        server = await serve(buildDir, {
          service: service.url,
          onRequest: (method, path, body) => { if (path === '/hello') greetings.push(body); },
        });
        origin = `http://127.0.0.1:${server.address().port}`;
      }
    } else {
      server = await serve(buildDir);
      origin = `http://127.0.0.1:${server.address().port}`;
    }
    const context = await browser.newContext({ viewport: spec.size });
    if (spec.init) await context.addInitScript(spec.init);
    const page = await openPage(context, problems);
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${origin}/${spec.query}`);  // the service: the page's origin, by default
    await page.waitForFunction(() => window.tarvolineExit !== undefined || window.tarvolineError,
                               null, { timeout: TIME_OUT_MS, polling: 1000 })
      .catch(() => fail(`no exit code within ${TIME_OUT_MS / 60000} minutes`));
    code = await page.evaluate(() => window.tarvolineExit);
    const error = await page.evaluate(() => window.tarvolineError || null);
    if (error) fail(`the page shows: ${error}`);
    if (code !== 0) fail(`exit code ${code}`);

    const shots = await readPageFiles(page, '/renders/game');
    for (const [file, data] of Object.entries(shots)) writeFileSync(join(dir, file), Buffer.from(data, 'base64'));
    const root = await readPageFiles(page, '/');
    const log = root['autotest.log'] ? Buffer.from(root['autotest.log'], 'base64').toString() : null;
    if (log !== null) writeFileSync(join(dir, 'autotest.log'), log);
    writeFileSync(join(dir, 'console.txt'), lines.join('\n') + '\n');
    if (spec.profile) {
      const stored = await page.evaluate(() => localStorage.getItem('tarvoline.cfg'));
      if (stored === null) fail('no profile stored');
      else {
        writeFileSync(join(dir, 'tarvoline.cfg'), stored);
        const check = spawnSync(join(release, 'tour-check'), ['profile', join(dir, 'tarvoline.cfg'), 'en'],
                                { encoding: 'utf8' });
        if (check.status !== 0) fail(`the stored profile: ${check.stdout}${check.stderr}`.trim());
      }
      // A reload (an ordinary start, no tour) shows the menu with the stored best.
      await page.goto(`${origin}/?offline`);
      await waitForGame(page, problems);
      await page.screenshot({ path: join(dir, 'reloaded.png') });
      const again = await page.evaluate(() => localStorage.getItem('tarvoline.cfg'));
      if (again !== stored) fail('the stored profile changed on reload');
    }
    if (spec.init === throwingStorage) {
      const stored = await page.evaluate(() => localStorage.getItem('tarvoline.cfg'));
      if (stored !== null) fail('throwing storage still holds a profile');
    }
    await context.close();

    const tourLines = lines.filter((l) => l.startsWith('AUTOTEST ') && !l.startsWith('AUTOTEST impact '));
    if (!tourLines.includes('AUTOTEST DONE fails=0')) fail('no "AUTOTEST DONE fails=0"');
    for (const l of tourLines) if (l.startsWith('AUTOTEST FAIL')) fail(l);
    if (log === null) fail('no autotest.log');
    else if (log !== tourLines.map((l) => `${l}\n`).join('')) fail('autotest.log differs from the tour lines of the console');
    const fpsLine = tourLines.find((l) => l.startsWith('AUTOTEST fps '));
    if (fpsLine) fps = fpsLine.slice('AUTOTEST fps '.length);
    const named = tourLines.filter((l) => l.startsWith('AUTOTEST shot ')).map((l) => `${l.slice(14)}.png`);
    const missing = named.filter((f) => !(f in shots));
    if (missing.length) fail(`captures missing: ${missing.join(', ')}`);
    if (named.length && !missing.length) {
      const size = `${spec.size.width}x${spec.size.height}`;
      const check = spawnSync(join(release, 'tour-check'), ['shots', size, ...named.map((f) => join(dir, f))],
                              { encoding: 'utf8' });
      if (check.status !== 0) fail(`screenshots: ${check.stdout}${check.stderr}`.trim());
    }
    if (spec.online) {
      // What reached the service: a greeting from the browser, a cleared wave, both game overs.
      const hellos = greetings.map((b) => { try { return JSON.parse(b); } catch { return {}; } });
      if (!service.web) {
        if (!hellos.length) fail('the page never greeted the service');
        for (const h of hellos) if (h.os !== 'Web') fail(`the greeting says "os": ${JSON.stringify(h.os)}`);
      }
      const players = sqlite(service.db, 'SELECT COUNT(*) FROM players');
      const cleared = sqlite(service.db, 'SELECT COUNT(*) FROM scores WHERE final = 0');
      const finals = sqlite(service.db, 'SELECT COUNT(*) FROM scores WHERE final = 1');
      if (!(players >= 1)) fail('the service holds no greeted player');
      // Every player here came from the page: each row keeps the platform it last said.
      const notWeb = sqlite(service.db, "SELECT COUNT(*) FROM players WHERE os IS NOT 'Web'");
      if (notWeb !== 0) fail(`the service holds ${notWeb} players whose os is not 'Web'`);
      if (!(cleared >= 1)) fail('the service holds no cleared-wave entry');
      if (!(finals >= 2)) fail(`the service holds ${finals} final entries, not 2`);
    }
  } catch (e) {
    fail(String(e));
  } finally {
    if (server) server.close();
    if (service) await service.stop();
  }
  const secs = ((Date.now() - t0) / 1000).toFixed(1);
  for (const p of problems) console.error(`tour: ${name}: ${p}`);
  console.log(`tour: ${name}: ${problems.length ? 'FAILED' : 'passed'} in ${secs} s, fps ${fps}`);
  return { name, ok: !problems.length, line: `${name.padEnd(10)} ${secs.padStart(6)} s  fps ${fps}  exit ${code}` };
}

const unknown = names.filter((n) => !(n in all));
if (unknown.length) {
  console.error(`tour: no run ${unknown.join(', ')}`);
  process.exit(2);
}
const browser = await launch();
const results = await Promise.all(names.map((n) => runTour(browser, n)));
await browser.close();
mkdirSync(join(buildDir, 'tour'), { recursive: true });
writeFileSync(join(buildDir, 'tour', 'summary.txt'), results.map((r) => r.line).join('\n') + '\n');
process.exit(results.every((r) => r.ok) ? 0 : 1);
