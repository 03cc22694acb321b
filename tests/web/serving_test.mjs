// The game served by tarvoline-server itself in headless Chromium: the page, program and package
// come precompressed with the right types (the program compiles while it streams in) and the
// menu draws; a page of an allowed other origin reaches the service through its preflight, a
// page of any other origin does not.
//   node tests/web/serving_test.mjs [SITE_DIR=build/web/site]   (make it with scripts/web_sizes.sh)
import { serve, launch, openPage, waitForGame, colourCount, finish } from './harness.mjs';
import { startService } from './service.mjs';

const siteDir = process.argv[2] || 'build/web/site';
const problems = [];
const pages = await serve(siteDir);  // another origin: the harness's own static server
const allowed = `http://127.0.0.1:${pages.address().port}`;
const service = await startService(siteDir, [`--cors-origin=${allowed}`]);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(context, problems);
  const replies = {};
  page.on('response', (r) => {
    const name = new URL(r.url()).pathname;
    replies[name] = { status: r.status(), headers: r.headers() };
  });
  page.on('console', (m) => {
    if (/wasm streaming compile failed|falling back to ArrayBuffer/i.test(m.text()))
      problems.push(`the program did not compile while streaming: ${m.text()}`);
  });
  await page.goto(`${service.url}/?offline`);
  await waitForGame(page, problems);
  const expected = {
    '/': 'text/html; charset=utf-8',
    '/tarvoline.js': 'text/javascript; charset=utf-8',
    '/tarvoline.wasm': 'application/wasm',
    '/tarvoline.data': 'application/octet-stream',
  };
  for (const [path, type] of Object.entries(expected)) {
    const r = replies[path];
    if (!r) { problems.push(`${path} was never fetched`); continue; }
    if (r.status !== 200) problems.push(`${path}: status ${r.status}`);
    if (r.headers['content-type'] !== type) problems.push(`${path}: type ${r.headers['content-type']}`);
    if (r.headers['content-encoding'] !== 'br') problems.push(`${path}: encoding ${r.headers['content-encoding']}`);
    if (!/Accept-Encoding/.test(r.headers.vary || '')) problems.push(`${path}: no Vary: Accept-Encoding`);
  }
  const colours = await colourCount(page, await page.screenshot());
  console.log(`serving_test: menu drawn from tarvoline-server, ${colours} colours`);
  if (colours < 50) problems.push('the canvas looks blank');
  await context.close();

  // The service from pages of other origins: the allowed one, then one that is not.
  const hello = (url) => fetch(`${url}/hello`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ key: '', name: '', lang: 'en', os: 'Web', version: 'test' }),
  }).then((r) => r.json()).then((j) => (j.ok ? 'ok' : `refused: ${JSON.stringify(j)}`),
                                (e) => `blocked: ${e.message}`);
  const other = await browser.newContext();
  const p = await openPage(other, []);
  for (const [origin, want] of [[allowed, 'ok'],
                                [`http://localhost:${pages.address().port}`, 'blocked']]) {
    await p.goto(`${origin}/query.js`);
    const got = await p.evaluate(hello, service.url);
    console.log(`serving_test: /hello from ${origin}: ${got}`);
    if (!got.startsWith(want)) problems.push(`from ${origin}: ${got}, wanted ${want}`);
  }
  await other.close();
} catch (e) {
  problems.push(String(e));
} finally {
  await browser.close();
  pages.close();
  service.stop();
}
finish('serving_test', problems);
