// The profile in browser storage: a setting changed in the menu is stored under
// "tarvoline.cfg" in the same text as the desktop file and is back after a reload; a run left
// by navigating away (pagehide) is offered again as CONTINUE; a storage that throws on every
// write loses the save but the game plays on.
//   node tests/web/profile.mjs [BUILD_DIR]
import { join } from 'node:path';
import { serve, launch, openPage, waitForGame, colourCount, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const size = { width: 1280, height: 720 };
const languageButton = { x: 347, y: 490 };  // "Русский" on the 1280×720 menu
const playButton = { x: 640, y: 275 };       // "ИГРАТЬ" once the menu is in Russian
const problems = [];
const server = await serve(buildDir);
const url = `http://127.0.0.1:${server.address().port}/?offline`;
const browser = await launch();
const stored = (page) => page.evaluate(() => localStorage.getItem('tarvoline.cfg'));

try {
  // A fresh profile: nothing stored until something changes; one click stores the language.
  const context = await browser.newContext({ viewport: size });
  let page = await openPage(context, problems);
  await page.goto(url);
  await waitForGame(page, problems);
  await page.mouse.click(languageButton.x, languageButton.y);
  await page.waitForTimeout(500);
  const text = await stored(page);
  if (!text || !/^\s*lang\s*=\s*"?ru"?\s*$/m.test(text))
    problems.push(`after the language click the stored profile is ${JSON.stringify(text)}`);
  // A reload reads it back: the menu comes up in Russian and the same text stays stored.
  await page.reload();
  await waitForGame(page, problems);
  await page.screenshot({ path: join(buildDir, 'shots', 'profile_reloaded.png') });
  const again = await stored(page);
  if (again !== text) problems.push('the stored profile changed on reload');

  // A run left mid-wave (the page navigated away: pagehide) is stored and offered again.
  await page.mouse.click(playButton.x, playButton.y);
  await page.waitForTimeout(3000);
  await page.goto('about:blank');
  page = await openPage(context, problems);
  await page.goto(url);
  await waitForGame(page, problems);
  const withRun = await stored(page);
  if (!withRun || !/^\[run\]/m.test(withRun))
    problems.push(`no run stored after pagehide: ${JSON.stringify(withRun)}`);
  await page.screenshot({ path: join(buildDir, 'shots', 'profile_after_pagehide.png') });
  await context.close();

  // A storage that throws on every write: the click still switches the language, nothing aborts.
  const broken = await browser.newContext({ viewport: size });
  await broken.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  page = await openPage(broken, problems);
  await page.goto(url);
  await waitForGame(page, problems);
  await page.mouse.click(languageButton.x, languageButton.y);
  await page.waitForTimeout(1500);
  const png = await page.screenshot({ path: join(buildDir, 'shots', 'profile_storage_throws.png') });
  if (await colourCount(page, png) < 50) problems.push('with throwing storage the game stopped drawing');
  if (await stored(page) !== null) problems.push('throwing storage still holds a profile');
  await broken.close();
} catch (e) {
  problems.push(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('profile', problems);
