// The web site played as a phone: Debian's chromium with a landscape 19.5:9 touch screen, judged by
// the page's own screenshots (properties of the picture, not exact pixels).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, profileFolder, phone, openGame, sceneActive, judge, hold, menuButtons, levelListStart, centre } from "./phone.mjs";

let server;
before(async () => { server = await serve(); });
after(() => server.stop());

// Where the vehicle is: the box of the vehicle-orange pixels below the top third (where the
// checkpoint arrows are).
function vehicleBox(pixels) {
  const { width, height, data } = pixels;
  let x0 = width, x1 = -1, y0 = height, y1 = -1, count = 0;
  for (let y = Math.round(height * 0.3); y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = 4 * (y * width + x);
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      if (r > 180 && g > 90 && g < 170 && b < 60) {
        count++;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
    }
  }
  return { x0, x1, y0, y1, count, width, height };
}

// Mean brightness of the ground behind the vehicle along the two wheel lines against the ground
// beside them, in the band from the vehicle's bottom down the picture.
function tracksAgainstGround(pixels, box) {
  const { width, height, data } = pixels;
  const mean = (xa, xb, ya, yb) => {
    let sum = 0, n = 0;
    for (let y = ya; y < yb; y++) for (let x = xa; x < xb; x++) {
      const i = 4 * (y * width + x);
      sum += data[i] + data[i + 1] + data[i + 2]; n++;
    }
    return sum / (3 * n);
  };
  const w = box.x1 - box.x0;
  const ya = Math.min(height - 2, box.y1 + Math.round(0.02 * height));
  const yb = Math.min(height - 1, box.y1 + Math.round(0.1 * height));
  const lane = Math.max(2, Math.round(0.06 * w));
  const left = box.x0 + Math.round(0.1 * w), right = box.x1 - Math.round(0.1 * w);
  const tracks = (mean(left - lane, left + lane, ya, yb) + mean(right - lane, right + lane, ya, yb)) / 2;
  const beside = (mean(box.x0 - w, box.x0 - w / 2, ya, yb) + mean(box.x1 + w / 2, box.x1 + w, ya, yb)) / 2;
  return { tracks, beside };
}


test("the menu draws every label inside its button, and taps start level 1", async () => {
  const { context, page } = await openGame(server.url, profileFolder());
  try {
    const buttons = await judge(page, menuButtons);
    assert.ok(buttons.length >= 5, `menu buttons found: ${buttons.length}`);
    for (const b of buttons) {
      assert.ok(b.label.count > 20, `a label in the button at ${b.y0}`);
      assert.ok(b.label.x0 > b.x0 && b.label.x1 < b.x1 && b.label.y0 > b.y0 && b.label.y1 < b.y1,
                `label ${JSON.stringify(b.label)} inside button ${JSON.stringify(b)}`);
    }
    // START, GARAGE, LEVELS, ...: the third opens the level list.
    await page.touchscreen.tap(...centre(buttons[2]));
    await page.waitForTimeout(1500);
    // The level list's own START is its rightmost orange button at the bottom.
    const start = await judge(page, levelListStart);
    assert.ok(start.x1 > start.x0, "the level list shows its START button");
    const race = sceneActive(page, /Levels 1-10/);
    await page.touchscreen.tap(...centre(start));
    await race;
    await page.waitForTimeout(3000);

    const box = await judge(page, vehicleBox);
    assert.ok(box.count > 500, `vehicle pixels: ${box.count}`);
    const cx = (box.x0 + box.x1) / 2 / box.width, cy = (box.y0 + box.y1) / 2 / box.height;
    assert.ok(cx > 0.35 && cx < 0.65, `vehicle centred across: ${cx}`);
    assert.ok(cy > 0.45 && cy < 0.85, `vehicle in the lower half: ${cy}`);

    // GAS is the right-most on-screen control, near the bottom right corner.
    const { width, height } = phone.viewport;
    await hold(page, [[width * 0.845, height * 0.8]], 4000);
    const after = await judge(page, vehicleBox);
    const ground = await judge(page, tracksAgainstGround, after);
    assert.ok(ground.tracks < ground.beside - 4,
              `tyre tracks (${ground.tracks.toFixed(1)}) darker than the ground beside (${ground.beside.toFixed(1)})`);
  } finally {
    await page.screenshot({ path: "web-phone-last.png" }).catch(() => {});
    await context.close();
  }
});
