// The page's behaviour in headless Chromium, read through the game's read-only page state
// (window.tarvolineState()): a real click on PLAY starts a run; one touch tap on the table makes
// exactly one slam; a landscape window turned portrait is laid out again; at device pixel ratio
// 2 the canvas's backing is twice its CSS size while the game and its clicks stay in CSS pixels,
// and a phone-sized page gets an interface scaled to fit;
// a blur in play pauses and stores the run; sound is held until the first gesture, effects made
// meanwhile are dropped (not kept for a burst) and it runs after one click. Any abort, uncaught
// error or WebGL error fails it. Screenshots land in BUILD_DIR/shots/.
//   node tests/web/page.mjs [BUILD_DIR]
import { join } from 'node:path';
import { serve, launch, openPage, waitForGame, gameState, waitForState, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const problems = [];
const fail = (what) => problems.push(what);
const server = await serve(buildDir);
const url = `http://127.0.0.1:${server.address().port}/?offline`;
// PLAY on the menu, in CSS pixels, at 1280×720 and 720×1280.
const play = { landscape: { x: 640, y: 335 }, portrait: { x: 360, y: 560 } };
const table = { x: 640, y: 560 };  // the near half of the table at 1280×720

// Headless Chromium counts every page as already used (navigator.userActivation), so the
// browser's hold on sound is made here as a browser applies it: every audio context starts
// suspended and may resume only once the page has had a real (trusted) click, tap or key.
function holdSoundUntilGesture() {
  const Native = window.AudioContext;
  let gesture = false;
  for (const type of ['pointerdown', 'keydown', 'touchend'])
    window.addEventListener(type, (e) => { if (e.isTrusted) gesture = true; }, true);
  window.AudioContext = class extends Native {
    constructor(options) {
      super(options);
      super.suspend();
    }
    resume() {
      return gesture ? super.resume()
                     : Promise.reject(new DOMException('no gesture yet', 'NotAllowedError'));
    }
  };
}
// OpenAL sources that are playing (0x1012, AL_PLAYING) in the game's one audio context.
const playingSources = (page) => page.evaluate(() =>
  Object.values(AL.currentCtx.sources).filter((s) => s.state === 0x1012).length);

async function open(browser, options, init) {
  const context = await browser.newContext(options);
  if (init) await context.addInitScript(init);
  const page = await openPage(context, problems);
  await page.goto(url);
  await waitForGame(page, problems);
  return { context, page };
}

async function startRun(page, at, how = 'mouse') {
  if (how === 'touch') await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
  return waitForState(page, (s) => s.gs === 'PLAY' && s.wave >= 1);
}

const browser = await launch();
try {
  {
    // Sound held back before the first gesture; the menu's demo slams meanwhile play nothing.
    const { context, page } = await open(browser, { viewport: { width: 1280, height: 720 } },
                                         holdSoundUntilGesture);
    await page.waitForTimeout(6000);  // the menu's demo slams a few mice
    const held = await gameState(page);
    if (held.sound.output !== 'held') fail(`before any gesture the sound is ${held.sound.output}`);
    const waiting = await playingSources(page);
    if (waiting > 1) fail(`${waiting} sounds wait for the gesture (only the music may)`);
    // A real click on PLAY: sound runs, and the run starts.
    if (!(await startRun(page, play.landscape))) fail('a click on PLAY did not start a run');
    if (!(await waitForState(page, (s) => s.sound.output === 'running', 5000)))
      fail('the sound does not run after a click');
    // A blur in play pauses and stores the run.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    if (!(await waitForState(page, (s) => s.paused, 5000))) fail('a blur in play did not pause');
    const stored = await page.evaluate(() => localStorage.getItem('tarvoline.cfg'));
    if (!stored || !/^\[run\]/m.test(stored)) fail(`the blur stored no run: ${JSON.stringify(stored)}`);
    await page.screenshot({ path: join(buildDir, 'shots', 'page_blur_paused.png') });
    await context.close();
  }
  {
    // One touch tap on the table is one slam: the browser's emulated mouse events are not a second.
    const { context, page } = await open(browser, { viewport: { width: 1280, height: 720 }, hasTouch: true });
    if (!(await startRun(page, play.landscape, 'touch'))) fail('a tap on PLAY did not start a run');
    await page.waitForTimeout(1500);
    const before = (await gameState(page)).slams;
    await page.touchscreen.tap(table.x, table.y);
    await page.waitForTimeout(2500);
    const after = (await gameState(page)).slams;
    if (after - before !== 1) fail(`one tap made ${after - before} slams`);
    await context.close();
  }
  {
    // Landscape turned portrait: a new window size, and PLAY is found where the portrait menu has it.
    const { context, page } = await open(browser, { viewport: { width: 1280, height: 720 } });
    await page.setViewportSize({ width: 720, height: 1280 });
    if (!(await waitForState(page, (s) => s.window.width === 720 && s.window.height === 1280, 10000)))
      fail(`after the resize the window is ${JSON.stringify((await gameState(page)).window)}`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: join(buildDir, 'shots', 'page_turned_portrait.png') });
    if (!(await startRun(page, play.portrait))) fail('PLAY is not where the portrait menu has it');
    await context.close();
  }
  // Window shapes: the game's window is in points, CSS pixels unless the page's short side is
  // under 640 (then scaled up to 640, so a phone's panels fit); the backing is the CSS size times
  // the ratio (at most 2), never fewer pixels than points; clicks land in CSS pixels. PLAY is
  // where each menu has it, in CSS pixels.
  const shapes = [
    { css: [800, 640], ratio: 2, window: [800, 640], backing: [1600, 1280], play: { x: 400, y: 284 } },
    { css: [390, 844], ratio: 3, window: [640, 1385], backing: [780, 1688], play: { x: 195, y: 372 } },
    { css: [640, 360], ratio: 1, window: [1138, 640], backing: [1138, 640], play: { x: 320, y: 165 } },
  ];
  for (const shape of shapes) {
    const name = `${shape.css.join('x')} at ratio ${shape.ratio}`;
    const { context, page } = await open(browser, {
      viewport: { width: shape.css[0], height: shape.css[1] }, deviceScaleFactor: shape.ratio });
    const fitted = (s) => s.window.width === shape.window[0] && s.window.height === shape.window[1];
    if (!(await waitForState(page, fitted, 10000)))
      fail(`${name}: the game's window is ${JSON.stringify((await gameState(page)).window)}`);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (canvas.join() !== shape.backing.join()) fail(`${name}: the backing is ${canvas}`);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: join(buildDir, 'shots', `page_${shape.css.join('x')}.png`) });
    if (!(await startRun(page, shape.play))) fail(`${name}: a click on PLAY did not start a run`);
    await context.close();
  }
} catch (e) {
  fail(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('page', problems);
