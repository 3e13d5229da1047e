// The web build's figures beside their goals, in one run (make bench-web): the game's own work in a
// race frame of levels 1 and 91 in the browser beside the same races natively, page start to the
// menu's first frame, the site's size gzipped and the page's memory in a level. Debian's chromium as
// a phone (headless, software GL), the site served on 127.0.0.1.
// Usage: node bench/web/bench_web.mjs NATIVE_RACE_FRAMES WEB_BUILD [RACES]
//   NATIVE_RACE_FRAMES: the native offroad_race_frames; WEB_BUILD: the web build folder (its site/
//   and its offroad_race_frames module). tests/web's packages must be installed.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { serve, launchPhone, profileFolder } from "../../tests/web/phone.mjs";

const [nativeRaces, webBuild, racesArg] = process.argv.slice(2);
if (!nativeRaces || !webBuild) {
  console.error("usage: node bench/web/bench_web.mjs NATIVE_RACE_FRAMES WEB_BUILD [RACES]");
  process.exit(2);
}
const races = Number(racesArg || 3);
const site = path.join(webBuild, "site");
const here = path.dirname(new URL(import.meta.url).pathname);
const mb = (bytes) => (bytes / 1048576).toFixed(1) + " MB";
const verdict = (met, bound) => (met ? "met" : "NOT met: " + bound);
const lines = [];
function report(name, value, goal, met, bound) {
  lines.push(`${name.padEnd(34)} ${value.padEnd(34)} goal ${goal.padEnd(10)} ${verdict(met, bound)}`);
  console.log(lines[lines.length - 1]);
}

// "race frame us: ..." lines (one a race) into each frame's best time over the races, and the
// median of those: what the game does in every race, without what another program took once.
function raceLines(text) {
  return text.split("\n").filter((l) => l.startsWith("race frame us:"))
    .map((l) => l.slice("race frame us:".length).trim().split(/\s+/).map(Number));
}
function medianBest(racesUs) {
  if (racesUs.length === 0) throw new Error("no race was timed");
  const frames = Math.min(...racesUs.map((r) => r.length));
  const best = [];
  for (let k = 0; k < frames; k++) best.push(Math.min(...racesUs.map((r) => r[k])));
  best.sort((a, b) => a - b);
  return { median: best[Math.floor(best.length / 2)], frames };
}

function sceneActive(page, pattern, timeout = 120000) {
  return page.waitForEvent("console", {
    predicate: (m) => /scene \d+ active/.test(m.text()) && pattern.test(m.text()),
    timeout,
  });
}

// The race module's own little site: its page, the module and its content package.
function raceSite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "offroad-race-frames-"));
  fs.copyFileSync(path.join(here, "race_frames.html"), path.join(folder, "index.html"));
  for (const suffix of [".js", ".wasm", ".worker.js", ".data"]) {
    const name = "offroad_race_frames" + suffix;
    fs.copyFileSync(path.join(webBuild, name), path.join(folder, name));
  }
  return folder;
}

// One race a page load: the module plays one race and prints its frames.
async function webRace(url, level) {
  const context = await launchPhone(profileFolder());
  try {
    const page = context.pages()[0] || (await context.newPage());
    const output = [];
    page.on("console", (m) => output.push(m.text()));
    const done = page.waitForEvent("console", { predicate: (m) => /^race frames:/.test(m.text()), timeout: 600000 });
    await page.goto(`${url}?level=${level}&races=1`);
    const summary = (await done).text();
    if (!/median best/.test(summary)) throw new Error("in the browser: " + summary);
    const heap = await page.evaluate(() => (self.wasmMemory ? self.wasmMemory.buffer.byteLength : 0));
    return { frames: raceLines(output.join("\n"))[0], heap };
  } finally {
    await context.close();
  }
}

// The game's own work per race frame: the same races, natively and in the browser, one after the other.
const raceFolder = raceSite();
const raceServer = await serve(raceFolder);
try {
  for (const level of [1, 91]) {
    console.log(`  level ${level}: ${races} races natively, then ${races} in the browser`);
    const native = medianBest(raceLines(execFileSync(nativeRaces, [String(level), String(races)]).toString()));
    const webRaces = [];
    let heap = 0;
    for (let r = 0; r < races; r++) {
      const race = await webRace(raceServer.url, level);
      webRaces.push(race.frames);
      heap = Math.max(heap, race.heap);
    }
    const web = medianBest(webRaces);
    const ratio = web.median / native.median;
    console.log(`  native median ${native.median.toFixed(1)} us over ${native.frames} frames; wasm median ` +
                `${web.median.toFixed(1)} us over ${web.frames} frames (the module's memory headless: ${mb(heap)})`);
    report(`race frame, level ${level}, wasm/native`, `${ratio.toFixed(2)}x (${web.median.toFixed(0)} / ${native.median.toFixed(0)} us)`,
           "<= 2x", ratio <= 2, "the engine's frame compiled to wasm (SIMD measured: no gain)");
  }
} finally {
  raceServer.stop();
  fs.rmSync(raceFolder, { recursive: true, force: true });
}

// The site as a phone downloads it.
let gzipped = 0;
for (const name of fs.readdirSync(site)) gzipped += zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
report("site download, gzipped", mb(gzipped), "<= 10 MB", gzipped <= 10 * 1048576, "the content package");

// Page start to the menu, then level 1 from the level list, as a player taps.
const server = await serve(site);
const context = await launchPhone(profileFolder());
try {
  const page = context.pages()[0] || (await context.newPage());
  const boot = sceneActive(page, /Boot/);
  const menu = sceneActive(page, /MainMenu/);
  const started = Date.now();
  await page.goto(server.url);
  await page.waitForFunction(() => self.offroadFirstFrame, null, { timeout: 120000 });
  const firstFrame = Date.now() - started;
  await boot;
  const bootAt = Date.now() - started;
  await menu;
  const menuAt = Date.now() - started;
  console.log(`  page start to the boot scene's first frame ${firstFrame} ms, boot scene to the menu ${menuAt - bootAt} ms`);
  report("page start to the menu", `${menuAt} ms`, "<= 3000 ms", menuAt <= 3000,
         "the boot scene's own sequence (1.9 s of waits, then the bar filling at 0.5 a second past 0.9)");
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
  const total = memory.wasm + memory.js;
  report("memory in level 1 on the page", `${mb(total)} (wasm ${mb(memory.wasm)})`, "<= 300 MB", total <= 300 * 1048576,
         "the module's memory, which grows and never shrinks");
} finally {
  await context.close();
  server.stop();
}

console.log("\n" + lines.join("\n"));
