// Figures of the web build in Debian's chromium as a phone (headless, software GL): page start to
// the menu's first frame, the site's size gzipped, and the module's memory once level 1 runs.
// Usage: node bench/web/page_figures.mjs   (after make web; tests/web's packages installed)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { serve, launchPhone, profileFolder, site } from "../../tests/web/phone.mjs";

function sceneActive(page, pattern) {
  return page.waitForEvent("console", {
    predicate: (m) => /scene \d+ active/.test(m.text()) && pattern.test(m.text()),
    timeout: 120000,
  });
}

let gzipped = 0;
for (const name of fs.readdirSync(site)) gzipped += zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;

const server = await serve();
const context = await launchPhone(profileFolder());
try {
  const page = context.pages()[0] || (await context.newPage());
  const menu = sceneActive(page, /MainMenu/);
  const started = Date.now();
  await page.goto(server.url);
  await page.waitForFunction(() => self.offroadFirstFrame, null, { timeout: 120000 });
  const firstFrame = Date.now() - started;
  await menu;
  const menuFrame = Date.now() - started;
  // Level 1 straight from the menu's level list: the third button, then the list's START.
  const { width, height } = page.viewportSize();
  await page.waitForTimeout(1500);
  await page.touchscreen.tap(width * 0.2, height * 0.42);
  await page.waitForTimeout(1500);
  const race = sceneActive(page, /Levels 1-10/);
  await page.touchscreen.tap(width * 0.8, height * 0.9);
  await race;
  await page.waitForTimeout(5000);
  const memory = await page.evaluate(() => ({
    wasm: self.wasmMemory ? self.wasmMemory.buffer.byteLength : self.HEAPU8.buffer.byteLength,
    js: performance.memory ? performance.memory.usedJSHeapSize : 0,
  }));
  const mb = (bytes) => (bytes / 1048576).toFixed(1) + " MB";
  console.log(`page start to first frame: ${firstFrame} ms; to the menu: ${menuFrame} ms (goal <= 3000 ms)`);
  console.log(`site gzipped: ${mb(gzipped)} (goal <= 10 MB)`);
  console.log(`memory in level 1: wasm ${mb(memory.wasm)} + JS heap ${mb(memory.js)} (goal <= 300 MB)`);
} finally {
  await context.close();
  server.stop();
}
