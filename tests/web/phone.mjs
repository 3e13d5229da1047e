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
