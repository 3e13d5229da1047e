// Saved progress in the browser: a finished level is kept in IndexedDB over a reload, and a store
// the browser refuses leaves the game playing from memory with the player told once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, profileFolder, launchPhone, openGame, sceneActive, judge, menuButtons, levelListStart, centre } from "./phone.mjs";

let server;
before(async () => { server = await serve(); });
after(() => server.stop());

// A browser that refuses the page any IndexedDB database, as private windows and a full quota do.
// The notice element is counted each time it is shown.
function refuseStorage() {
  IDBFactory.prototype.open = function () {
    throw new DOMException("The user denied permission to access the database.", "InvalidStateError");
  };
  self.noticesShown = [];
  document.addEventListener("DOMContentLoaded", () => {
    const notice = document.getElementById("notice");
    new MutationObserver(() => {
      if (notice.style.display === "block") self.noticesShown.push(notice.textContent);
    }).observe(notice, { attributes: true, attributeFilter: ["style"] });
  });
}

test("a browser that refuses storage gets one notice and the game plays from memory", async () => {
  const logs = [];
  const { context, page } = await openGame(server.url, profileFolder(), refuseStorage);
  page.on("console", (m) => logs.push(m.text()));
  try {
    // Starting a race commits the chosen level and vehicle: the store works, in memory.
    const buttons = await judge(page, menuButtons);
    // START, GARAGE, LEVELS, ...: the third opens the level list.
    await page.touchscreen.tap(...centre(buttons[2]));
    await page.waitForTimeout(1500);
    const race = sceneActive(page, /Levels 1-10/);
    await page.touchscreen.tap(...centre(await judge(page, levelListStart)));
    await race;
    await page.waitForTimeout(2000);
    const shown = await page.evaluate(() => self.noticesShown);
    assert.deepEqual(shown, ["This browser keeps no saved games for this page (private mode?): progress lasts " +
                             "this session only."]);
    assert.ok(!logs.some((line) => /\[error\]/i.test(line)), logs.filter((l) => /error/i.test(l)).join("\n"));
  } finally {
    await page.screenshot({ path: "web-storage-last.png" }).catch(() => {});
    await context.close();
  }
});

// The highlighted (current) button of the level list: its row and column in the grid of ten, found
// from the red button's place against the list's BACK button, which lines up with the first column.
function currentLevelCell(pixels) {
  const { width, height, data } = pixels;
  let x0 = width, x1 = -1, y0 = height, y1 = -1, backX0 = width, gridY0 = height;
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
    const i = 4 * (y * width + x);
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (r > 200 && g < 60 && b < 60) {
      x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
    }
    if (y > height * 0.8 && r > 200 && g > 110 && g < 170 && b < 80) backX0 = Math.min(backX0, x);
    // The grid's buttons are grey; its first row is the first grey row below the title.
    if (y > height * 0.1 && Math.abs(r - 77) < 8 && Math.abs(g - 77) < 8 && Math.abs(b - 77) < 8) gridY0 = Math.min(gridY0, y);
  }
  if (x1 < 0) return null;
  // A cell is the button and the gap after it (8 of the 112 layout units of a button).
  const pitchX = (x1 - x0 + 1) * 120 / 112, pitchY = (y1 - y0 + 1) * 52 / 44;
  return { column: Math.round((x0 - backX0) / pitchX), row: Math.round((y0 - Math.min(gridY0, y0)) / pitchY) };
}

test("a finished level is saved, and after a reload the level list shows the next level as current", async () => {
  const profile = profileFolder();
  const context = await launchPhone(profile);
  const page = context.pages()[0] || (await context.newPage());
  try {
    // The autopilot (a flag of the page's address, as the desktop's --autopilot) drives level 1.
    const finished = page.waitForEvent("console", {
      predicate: (m) => /autopilot: level 1 finished/.test(m.text()),
      timeout: 300000,
    });
    await page.goto(server.url + "?autopilot&levels=1");
    await finished;
    // The finish commits on the store's writer thread; the page then carries the folder to IndexedDB.
    await page.waitForTimeout(2000);
    await page.waitForFunction(() => {
      const store = Module.offroadStore;
      return store.persistent && store.copies > 0 && !store.busy && !store.again && store.waiting.length === 0;
    }, null, { timeout: 30000 });

    const menu = sceneActive(page, /MainMenu/);
    await page.reload();
    assert.equal(new URL(page.url()).search, "", "the reload is the player's own game, without the autopilot");
    await menu;
    await page.waitForTimeout(1500);
    const buttons = await judge(page, menuButtons);
    await page.touchscreen.tap(...centre(buttons[2]));
    await page.waitForTimeout(1500);
    assert.deepEqual(await judge(page, currentLevelCell), { row: 0, column: 1 }, "level 2 is the current level");
  } finally {
    await page.screenshot({ path: "web-progress-last.png" }).catch(() => {});
    await context.close();
  }
});
