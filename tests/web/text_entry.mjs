// The name field in a portrait window (720×1280, Russian texts) against the score service on
// loopback, once on a phone (touch emulation, taps) and once with a mouse: the rename dialog,
// opened from the leaderboard, gives the page's focus to the hidden input; what is typed there
// (keys, inserted text as an on-screen keyboard sends it, an input method's composition,
// Backspace) reaches the field exactly once, in UTF-8, within its length limit; a tap or click on
// the field puts the caret where the input types; Enter sends the name and stores it as on the
// desktop, Escape cancels; afterwards the canvas has the keyboard again; no tap slammed, and the
// page neither scrolled nor zoomed. Screenshots land in BUILD_DIR/shots/.
//   node tests/web/text_entry.mjs [BUILD_DIR]
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { serve, launch, openPage, waitForGame, gameState, waitForState, startService, finish }
  from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const problems = [];
const size = { width: 720, height: 1280 };
// In CSS pixels at 720×1280: the menu's leaderboard button, the page's "change" button.
const leadersButton = { x: 225, y: 617 };
const changeButton = { x: 453, y: 109 };
const NAME = 'Мышь 42';
const NAME_MAX_CHARS = 18;

const modes = [
  { name: 'touch', context: { viewport: size, hasTouch: true, isMobile: true },
    press: (page, p) => page.touchscreen.tap(p.x, p.y) },
  { name: 'mouse', context: { viewport: size }, press: (page, p) => page.mouse.click(p.x, p.y) },
];

const entry = async (page) => (await gameState(page)).text_entry;
// Where the page's focus is, and what the hidden input holds.
const pageFocus = (page) => page.evaluate(() => {
  const input = window.tarvolineTextEntry.element();
  return { onInput: document.activeElement === input, onCanvas: document.activeElement === Module.canvas,
           value: input.value, scrolled: window.scrollX !== 0 || window.scrollY !== 0 ||
             document.scrollingElement.scrollTop !== 0,
           zoom: window.visualViewport ? window.visualViewport.scale : 1 };
});
const storedName = (db) => spawnSync('sqlite3', [db, 'SELECT name FROM players'], { encoding: 'utf8' })
  .stdout.trim();

async function runMode(browser, mode) {
  const fail = (what) => problems.push(`${mode.name}: ${what}`);
  const service = await startService();
  const renames = [];
  const server = await serve(buildDir, {
    service: service.url,
    onRequest: (method, path, body) => { if (path === '/name') renames.push(JSON.parse(body).name); },
  });
  const context = await browser.newContext(mode.context);
  try {
    const page = await openPage(context, problems);
    await page.goto(`http://127.0.0.1:${server.address().port}/?lang=ru`);
    await waitForGame(page, problems);
    // Typing waits until the field has taken what came before (the page hands it in at once).
    const expectText = async (text, what) => {
      if (!(await waitForState(page, (s) => s.text_entry.text === text, 5000)))
        fail(`${what}: the field holds ${JSON.stringify((await entry(page)).text)}, not ${JSON.stringify(text)}`);
      const f = await pageFocus(page);
      if (f.value !== text) fail(`${what}: the hidden input holds ${JSON.stringify(f.value)}`);
    };
    const openDialog = async () => {
      await mode.press(page, leadersButton);
      await page.waitForTimeout(1500);
      await mode.press(page, changeButton);
      if (!(await waitForState(page, (s) => s.text_entry.wanted, 10000))) {
        fail('the rename dialog gave no field the focus');
        return false;
      }
      await page.waitForTimeout(300);
      const f = await pageFocus(page);
      if (!f.onInput) fail('the hidden input does not hold the page\'s focus');
      return true;
    };
    const clear = async () => {
      for (let n = [...(await entry(page)).text].length; n > 0; --n) await page.keyboard.press('Backspace');
      await expectText('', 'cleared with Backspace');
    };

    if (!(await openDialog())) return;
    const start = await entry(page);
    if (!/^Mouse \d+$/.test(start.text)) fail(`the field starts with ${JSON.stringify(start.text)}`);
    await clear();
    // Keys and inserted text: the Cyrillic letters go in as an on-screen keyboard inserts them,
    // the space and digits as key presses.
    await page.keyboard.type(NAME);
    await expectText(NAME, 'typed');
    await page.keyboard.press('Backspace');
    await expectText('Мышь 4', 'one Backspace');
    // An input method composes "2" and commits it: shown while composing, there once after.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: '2', selectionStart: 1, selectionEnd: 1 });
    await expectText(NAME, 'while composing');
    await cdp.send('Input.insertText', { text: '2' });
    await expectText(NAME, 'composed');
    // The caret follows a press on the field's left edge, and the input types there.
    const rect = (await entry(page)).rect;
    await mode.press(page, { x: rect[0] + 4, y: rect[1] + rect[3] / 2 });
    if (!(await waitForState(page, (s) => s.text_entry.caret === 0, 3000)))
      fail(`a press at the field's start left the caret at ${(await entry(page)).caret}`);
    await page.keyboard.insertText('Д');
    await expectText(`Д${NAME}`, 'inserted at the caret');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Backspace');
    await expectText(`${NAME.slice(1)}`, 'Delete and Backspace at the caret');
    await page.keyboard.insertText('М');
    await expectText(NAME, 'put back');
    const f = await pageFocus(page);
    if (!f.onInput) fail('the press on the field took the focus from the hidden input');
    if (f.scrolled || f.zoom !== 1) fail(`with the input focused the page scrolled or zoomed (${f.zoom})`);
    await page.screenshot({ path: join(buildDir, 'shots', `text_entry_${mode.name}.png`) });

    // Enter sends the name; the service's answer closes the dialog and the profile keeps it.
    await page.keyboard.press('Enter');
    if (!(await waitForState(page, (s) => !s.text_entry.wanted, 10000))) fail('Enter did not close the dialog');
    if (JSON.stringify(renames) !== JSON.stringify([NAME])) fail(`names sent: ${JSON.stringify(renames)}`);
    if (storedName(service.db) !== NAME) fail(`the service stored ${JSON.stringify(storedName(service.db))}`);
    const profile = await page.evaluate(() => localStorage.getItem('tarvoline.cfg') || '');
    if (!profile.includes(NAME)) fail('the profile does not hold the new name');
    let after = await pageFocus(page);
    if (after.onInput || !after.onCanvas) fail('after Enter the canvas does not have the keyboard');
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(buildDir, 'shots', `text_entry_${mode.name}_saved.png`) });

    // Opened again: the field shows the stored name; a paste past the limit is cut to it, in
    // the field and in the input alike; Escape cancels and sends nothing.
    await mode.press(page, changeButton);
    if (!(await waitForState(page, (s) => s.text_entry.wanted, 10000))) {
      fail('the dialog did not open again');
      return;
    }
    await expectText(NAME, 'opened again');
    await page.keyboard.insertText('Ж'.repeat(NAME_MAX_CHARS));
    await expectText(NAME + 'Ж'.repeat(NAME_MAX_CHARS - [...NAME].length), 'past the limit');
    await page.keyboard.press('Escape');
    if (!(await waitForState(page, (s) => !s.text_entry.wanted, 5000))) fail('Escape did not close the dialog');
    if (renames.length !== 1) fail(`Escape sent a name: ${JSON.stringify(renames)}`);
    after = await pageFocus(page);
    if (after.onInput || !after.onCanvas) fail('after Escape the canvas does not have the keyboard');
    const s = await gameState(page);
    if (s.gs !== 'MENU' || s.slams !== 0) fail(`the presses did more: ${s.gs}, ${s.slams} slams`);
  } catch (e) {
    fail(String(e));
  } finally {
    await context.close();
    server.close();
    await service.stop();
  }
}

const browser = await launch();
try {
  for (const mode of modes) await runMode(browser, mode);
} finally {
  await browser.close();
}
finish('text_entry', problems);
