// The music arrives after the first frame: the tracks are served beside the page and the game
// downloads them once its menu is drawn, menu tracks first. Here every menu track is slow (held
// until the test lets it go) and every game track is missing (404): the menu waits for its track
// without an abort and starts it when it arrives; a run's music, whose download failed, is a
// failed load (silence), and play goes on. Any abort, uncaught error or WebGL error fails it.
//   node tests/web/music.mjs [BUILD_DIR]
import { serve, launch, openPage, waitForGame, gameState, waitForState, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const problems = [];
const fail = (what) => problems.push(what);
const requested = [];  // music paths in the order the page asked for them
const answered = [];
let release;
const menuHeld = new Promise((ok) => { release = ok; });
const server = await serve(buildDir, {
  answer: async (path) => {
    if (!path.startsWith('/music/')) return {};
    requested.push(path);
    const menu = path.startsWith('/music/menu');
    if (menu) await menuHeld;
    answered.push(path);
    return menu ? {} : { status: 404 };
  },
});
const url = `http://127.0.0.1:${server.address().port}/?offline`;
const play = { x: 640, y: 335 };  // PLAY on the 1280×720 menu, CSS pixels

const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(context, problems);
  await page.goto(url);
  await waitForGame(page, problems);
  if (!(await waitForState(page, (s) => s.sound.track_state === 'waiting', 10000)))
    fail(`the menu does not wait for its track: ${JSON.stringify((await gameState(page)).sound)}`);
  if (requested.length !== 1 || !requested[0].startsWith('/music/menu'))
    fail(`music asked for while the first menu track is held: ${requested}`);
  const waiting = (await gameState(page)).sound.track;
  if (!/^assets\/music\/menu[^/]*\.ogg$/.test(waiting)) fail(`the menu waits for "${waiting}"`);
  await page.waitForTimeout(3000);  // the menu goes on meanwhile, silent
  const still = await gameState(page);
  if (still.gs !== 'MENU' || still.sound.track_state !== 'waiting')
    fail(`while the track downloads: ${JSON.stringify(still)}`);

  release();
  if (!(await waitForState(page, (s) => s.sound.track_state === 'playing', 20000)))
    fail(`the menu track did not start on arrival: ${JSON.stringify((await gameState(page)).sound)}`);
  else if ((await gameState(page)).sound.track !== waiting)
    fail(`another track than the awaited one plays: ${(await gameState(page)).sound.track}`);
  // A source is playing (AL_PLAYING) at some moment of the next seconds: at a frame a second or
  // slower (a loaded machine) a source can be between its queue running out and the refill.
  const sourcePlays = async () => page.evaluate(() =>
    Object.values(AL.currentCtx.sources).some((s) => s.state === 0x1012));
  let plays = false;
  for (const start = Date.now(); !plays && Date.now() - start < 10000;) {
    plays = await sourcePlays();
    if (!plays) await page.waitForTimeout(100);
  }
  if (!plays) fail('no OpenAL source plays the menu track');

  // Every download ends (the game tracks with 404), menu tracks asked for first.
  const start = Date.now();
  while (answered.length < requested.length || requested.every((p) => p.startsWith('/music/menu'))) {
    if (Date.now() - start > 20000) { fail(`downloads did not end: ${requested} / ${answered}`); break; }
    await page.waitForTimeout(200);
  }
  const firstGame = requested.findIndex((p) => !p.startsWith('/music/menu'));
  if (firstGame >= 0 && requested.slice(firstGame).some((p) => p.startsWith('/music/menu')))
    fail(`a game track was asked for before a menu track: ${requested}`);

  // A run: its tracks are all missing, a failed load — silence, no abort, play goes on.
  await page.mouse.click(play.x, play.y);
  if (!(await waitForState(page, (s) => s.gs === 'PLAY' && s.wave >= 1)))
    fail('a click on PLAY did not start a run');
  const inPlay = await gameState(page);
  if (inPlay.sound.track_state !== 'silent')
    fail(`with every game track missing the run's music is ${JSON.stringify(inPlay.sound)}`);
  await page.waitForTimeout(2000);
  if ((await gameState(page)).gs !== 'PLAY') fail('the run did not go on without its music');
  await context.close();
} catch (e) {
  fail(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('music', problems);
