// The page's query is the command line and the program's exit code reaches the page: each query
// runs to its end and leaves window.tarvolineExit, with its output in the console.
//   node tests/web/exit_code.mjs [BUILD_DIR]
import { serve, launch, openPage, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const cases = [
  { query: '?help', code: 0, output: /--fullscreen/ },
  { query: '?version', code: 0, output: /^tarvoline \d+\.\d+\.\d+$/m },
  { query: '?%ZZ&=x&version', code: 0, output: /^tarvoline / },  // malformed parts dropped
];
const problems = [];
const server = await serve(buildDir);
const browser = await launch();
try {
  for (const c of cases) {
    const context = await browser.newContext();
    const page = await openPage(context, problems);
    let output = '';
    page.on('console', (m) => { output += m.text() + '\n'; });
    await page.goto(`http://127.0.0.1:${server.address().port}/${c.query}`);
    await page.waitForFunction(() => window.tarvolineExit !== undefined, null, { timeout: 60000 })
      .catch(() => problems.push(`${c.query}: no exit code reached the page`));
    const code = await page.evaluate(() => window.tarvolineExit);
    if (code !== c.code) problems.push(`${c.query}: exit code ${code}, expected ${c.code}`);
    if (!c.output.test(output)) problems.push(`${c.query}: output ${JSON.stringify(output)}`);
    await context.close();
  }
} catch (e) {
  problems.push(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('exit_code', problems);
