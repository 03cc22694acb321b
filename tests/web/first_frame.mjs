// Loads the web build in headless Chromium and checks that the game draws its menu: no abort,
// uncaught error or failure message, and the canvas holds a picture, not a blank surface.
// Landscape and portrait; the screenshots land in BUILD_DIR/shots/ to be looked at.
//   node tests/web/first_frame.mjs [BUILD_DIR]
import { join } from 'node:path';
import { serve, launch, openPage, waitForGame, colourCount, finish } from './harness.mjs';

const buildDir = process.argv[2] || 'build/web';
const sizes = [{ width: 1280, height: 720 }, { width: 720, height: 1280 }];
const problems = [];
const server = await serve(buildDir);
const browser = await launch();
try {
  for (const size of sizes) {
    const context = await browser.newContext({ viewport: size });
    const page = await openPage(context, problems);
    await page.goto(`http://127.0.0.1:${server.address().port}/?offline`);
    const startMs = await waitForGame(page, problems);
    await page.waitForTimeout(2500);
    const fps = await page.evaluate(() => new Promise((ok) => {
      let n = 0; const t0 = performance.now();  // ten frames: software WebGL is slow
      const step = () => (++n < 10 ? requestAnimationFrame(step) : ok(10000 / (performance.now() - t0)));
      requestAnimationFrame(step);
    }));
    console.log(`first_frame: ${size.width}x${size.height}: running ${Math.round(startMs)} ms ` +
                `after the page started, ${fps.toFixed(1)} frames/s (menu, software WebGL)`);
    const png = await page.screenshot({ path: join(buildDir, 'shots', `menu_${size.width}x${size.height}.png`) });
    const colours = await colourCount(page, png);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    console.log(`first_frame: ${size.width}x${size.height}: ${colours} colours, canvas ${canvas}`);
    if (colours < 50) problems.push(`${size.width}x${size.height}: the canvas looks blank`);
    if (canvas[0] !== size.width || canvas[1] !== size.height)
      problems.push(`${size.width}x${size.height}: the canvas is ${canvas}, not the page's size`);
    await context.close();
  }
} catch (e) {
  problems.push(String(e));
} finally {
  await browser.close();
  server.close();
}
finish('first_frame', problems);
