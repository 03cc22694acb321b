// The real tarvoline-server for the browser benchmarks and serving checks: started on a loopback
// port it picks, serving a build's site folder (--web) beside the service with a fresh database
// in a folder of its own, stopped by its process id.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function startService(webDir, extra = []) {
  const bin = process.env.TARVOLINE_SERVER || 'build/release/tarvoline-server';
  const dataDir = mkdtempSync(join(tmpdir(), 'tarvoline-web-'));
  const child = spawn(bin, ['--port=0', '--listen=127.0.0.1', `--db=${join(dataDir, 'scores.db')}`,
                            `--web=${webDir}`, ...extra], { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error('tarvoline-server did not start')), 30000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) { clearTimeout(timer); ok(Number(m[1])); }
    });
    child.on('exit', (code) => { clearTimeout(timer); fail(new Error(`tarvoline-server exited ${code}`)); });
    child.on('error', (e) => { clearTimeout(timer); fail(new Error(`${bin}: ${e.message}`)); });
  });
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    stop() {
      try { process.kill(child.pid, 'SIGTERM'); } catch { /* already gone */ }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// The highest resident memory (VmHWM, bytes) of each process under pid, by its Chromium type.
export function peakMemory(rootPid) {
  const children = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const out = {};
  const visit = (pid) => {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (/--type=([\w-]+)/.exec(cmd) || [null, 'browser'])[1];
      const hwm = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (hwm) out[type] = Math.max(out[type] || 0, Number(hwm[1]) * 1024);
    } catch { /* gone */ }
    for (const c of children.get(pid) || []) visit(c);
  };
  visit(rootPid);
  return out;
}

// Chromium as the harness launches it, but with a profile folder of its own, so its cache is
// on disk as a player's is (an in-memory context keeps no large file).
export async function launchWithProfile(profileDir, viewport) {
  const { chromium } = await import('playwright-core');
  return chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu'],
    viewport,
  });
}

// The process id of the Chromium started with profileDir, 0 when none.
export function browserPid(profileDir) {
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const cmd = readFileSync(`/proc/${d}/cmdline`, 'utf8').split('\0');
      if (!cmd.some((a) => a.startsWith('--type=')) && cmd.includes(`--user-data-dir=${profileDir}`))
        return Number(d);
    } catch { /* gone */ }
  }
  return 0;
}
