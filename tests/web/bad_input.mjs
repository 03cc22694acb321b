// What a hostile or broken browser gives the page never ends in an abort: no WebGL2 and a
// download cut short each show the plain English and Russian message; odd queries and a score
// service that is down still bring up the menu that plays.
//   node tests/web/bad_input.mjs [BUILD_DIR]
import { serve, launch, openPage, waitForGame, gameState, waitForState, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const problems = [];
const fail = (what) => problems.push(what);
const server = await serve(buildDir);
const origin = `http://127.0.0.1:${server.address().port}`;
const size = { width: 1280, height: 720 };
const leaderboard = { x: 498, y: 422 };  // on the 1280×720 menu

const noWebGL2 = () => {
  const real = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return type === 'webgl2' ? null : real.call(this, type, ...rest);
  };
};

// Cases that must end on the page's message: [name, init script, route pattern, cut].
const failures = [
  { name: 'no WebGL2', init: noWebGL2, message: /needs WebGL2/ },
  { name: 'package cut short', cut: '**/tarvoline.data', message: /could not be downloaded|stopped/ },
  { name: 'program cut short', cut: '**/tarvoline.wasm', message: /could not be downloaded|stopped/ },
];

const browser = await launch();
try {
  for (const c of failures) {
    const context = await browser.newContext({ viewport: size });
    if (c.init) await context.addInitScript(c.init);
    if (c.cut) {
      await context.route(c.cut, async (route) => {
        const reply = await route.fetch();
        const body = await reply.body();
        await route.fulfill({ response: reply, body: body.subarray(0, body.length >> 1) });
      });
    }
    const seen = [];
    const page = await openPage(context, seen);
    await page.goto(`${origin}/`);
    const ok = await page.waitForFunction(() => window.tarvolineError, null, { timeout: 60000 })
      .then(() => true, () => false);
    const shown = await page.evaluate(() => document.getElementById('message').innerText);
    if (!ok || !c.message.test(shown)) fail(`${c.name}: the page shows ${JSON.stringify(shown)}`);
    if (!/[а-я]/i.test(shown)) fail(`${c.name}: no Russian text`);
    // The page's own report is the expected outcome here; anything uncaught is not.
    for (const p of seen) if (/^uncaught/.test(p)) fail(`${c.name}: ${p}`);
    await context.close();
  }

  // Odd queries and a service that is down (nothing listens on port 9): the menu comes up and
  // the leaderboard says so instead of stopping the game.
  for (const query of ['?%ZZ&=&&lang=&=x', '?api=http%3A%2F%2F127.0.0.1%3A9']) {
    const context = await browser.newContext({ viewport: size });
    const page = await openPage(context, problems);
    await page.goto(`${origin}/${query}`);
    await waitForGame(page, problems);
    const s = await gameState(page);
    if (!s || s.gs !== 'MENU') fail(`${query}: no menu (${JSON.stringify(s)})`);
    await page.mouse.click(leaderboard.x, leaderboard.y);
    await page.waitForTimeout(3000);
    if (!(await waitForState(page, (t) => t.gs === 'MENU', 5000))) fail(`${query}: the game left the menu`);
    await context.close();
  }
} catch (e) {
  fail(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('bad_input', problems);
