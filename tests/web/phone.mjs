// Debian's chromium as a phone (landscape 19.5:9, device pixel ratio 3, touch, mobile), driven by
// playwright-core, against the web site served on 127.0.0.1 by tools/web/serve.mjs.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const site = process.env.OFFROAD_SITE || path.join(repo, "build-web", "site");

/// The chromium on PATH (or the one named by CHROMIUM): never a downloaded browser.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

/// Serves the site on a free port; resolves to { url, stop }.
export function serve(folder = site) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(repo, "tools/web/serve.mjs"), folder, "0"],
                        { stdio: ["ignore", "pipe", "inherit"] });
    child.on("error", reject);
    child.stdout.on("data", (chunk) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(chunk.toString());
      if (m) resolve({ url: m[1], stop: () => child.kill() });
    });
  });
}

export const phone = {
  // 19.5:9 landscape in CSS pixels.
  viewport: { width: 844, height: 390 },
  deviceScaleFactor: 3,
  hasTouch: true,
  isMobile: true,
};

/// A fresh browser profile; the same folder again keeps the saved game (IndexedDB) between launches.
export function profileFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "offroad-web-"));
}

/// Launches chromium headless on the profile as the phone; resolves to a persistent context.
export async function launchPhone(profile, extra = {}) {
  const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--ignore-gpu-blocklist"];
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    // Playwright passes --no-sandbox itself when it runs as root, where chromium needs it.
    chromiumSandbox: process.getuid && process.getuid() !== 0,
    args,
    ...phone,
    ...extra,
  });
}

// Scene changes are in the game's log, which reaches the page's console.
export function sceneActive(page, pattern) {
  return page.waitForEvent("console", {
    predicate: (m) => /scene \d+ active/.test(m.text()) && pattern.test(m.text()),
    timeout: 120000,
  });
}

/// Opens the site as the phone on that profile and waits for the menu; init (a function) runs in
/// the page before the page's own script. Resolves to { context, page }.
export async function openGame(url, profile, init) {
  const context = await launchPhone(profile);
  // What the page must find changed before its own script runs (a browser that refuses storage).
  if (init) await context.addInitScript(init);
  const page = context.pages()[0] || (await context.newPage());
  const menu = sceneActive(page, /MainMenu/);
  await page.goto(url);
  await menu;
  // The menu's fade-in.
  await page.waitForTimeout(1500);
  return { context, page };
}

// Runs fn over the screenshot's pixels in a blank page of the same browser: { width, height,
// data (RGBA) } in device pixels, plus the CSS-to-device scale. A screenshot taken before (a PNG
// buffer) may be given instead of taking one now.
export async function judge(page, fn, arg, shot) {
  const png = (shot || (await page.screenshot({ timeout: 60000 }))).toString("base64");
  const blank = await page.context().newPage();
  try {
    return await blank.evaluate(async ([png, source, arg]) => {
      const image = new Image();
      image.src = "data:image/png;base64," + png;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      const pixels = g.getImageData(0, 0, image.width, image.height);
      return new Function("return " + source)()(pixels, arg);
    }, [png, fn.toString(), arg]);
  } finally {
    await blank.close();
  }
}

// Holds a finger on a point for the given time (CSS pixels), through the DevTools protocol.
export async function hold(page, points, milliseconds) {
  const cdp = await page.context().newCDPSession(page);
  const touchPoints = points.map(([x, y], id) => ({ x, y, id }));
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints });
  await page.waitForTimeout(milliseconds);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// The menu's orange buttons in the left column, top to bottom, as device-pixel boxes, each with
// the box of the light label pixels found in its columns between it and its neighbours.
export function menuButtons(pixels) {
  const { width, height, data } = pixels;
  const at = (x, y) => { const i = 4 * (y * width + x); return [data[i], data[i + 1], data[i + 2]]; };
  const orange = ([r, g, b]) => r > 200 && g > 110 && g < 170 && b < 80;
  const light = ([r, g, b]) => r > 225 && g > 225 && b > 225;
  // The column through the buttons: the first from the left with the most orange pixels.
  let best = 0, column = 0;
  for (let x = 0; x < width / 2; x += 2) {
    let n = 0;
    for (let y = 0; y < height; y++) if (orange(at(x, y))) n++;
    if (n > best) { best = n; column = x; }
  }
  const rows = [];
  for (let y = 0; y < height; y++) {
    if (orange(at(column, y))) {
      if (rows.length && rows[rows.length - 1].y1 === y - 1) rows[rows.length - 1].y1 = y;
      else rows.push({ y0: y, y1: y });
    }
  }
  const buttons = rows.filter((r) => r.y1 - r.y0 > 10).map(({ y0, y1 }) => {
    // A row above the label: the button's own width.
    const row = y0 + Math.round((y1 - y0) / 8);
    let x0 = column, x1 = column;
    while (x0 > 0 && orange(at(x0 - 1, row))) x0--;
    while (x1 < width - 1 && orange(at(x1 + 1, row))) x1++;
    return { x0, x1, y0, y1 };
  });
  // Light pixels in each button's columns, from halfway to the button above to halfway to the one below.
  return buttons.map((b, i) => {
    const top = i > 0 ? (buttons[i - 1].y1 + b.y0) >> 1 : Math.max(0, b.y0 - 20);
    const bottom = i + 1 < buttons.length ? (b.y1 + buttons[i + 1].y0) >> 1 : Math.min(height - 1, b.y1 + 20);
    let lx0 = width, lx1 = -1, ly0 = height, ly1 = -1, count = 0;
    for (let y = top; y <= bottom; y++) {
      for (let x = b.x0 - 10; x <= b.x1 + 10; x++) {
        if (x < 0 || x >= width || !light(at(x, y))) continue;
        count++;
        lx0 = Math.min(lx0, x); lx1 = Math.max(lx1, x); ly0 = Math.min(ly0, y); ly1 = Math.max(ly1, y);
      }
    }
    return { ...b, label: { x0: lx0, x1: lx1, y0: ly0, y1: ly1, count } };
  });
}

// The level list's own START: its rightmost orange button at the bottom (device pixels).
export function levelListStart(pixels) {
  const { width, height, data } = pixels;
  let x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (let y = Math.round(height * 0.75); y < height; y++) for (let x = Math.round(width * 0.65); x < width; x++) {
    const i = 4 * (y * width + x);
    if (data[i] > 200 && data[i + 1] > 110 && data[i + 1] < 170 && data[i + 2] < 80) {
      x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
    }
  }
  return { x0, x1, y0, y1 };
}

/// The middle of a device-pixel box, in CSS pixels.
export const centre = (box) => [(box.x0 + box.x1) / 2 / phone.deviceScaleFactor,
                                (box.y0 + box.y1) / 2 / phone.deviceScaleFactor];
