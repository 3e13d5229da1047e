// The web site played as a phone: Debian's chromium with a landscape 19.5:9 touch screen, judged by
// the page's own screenshots (properties of the picture, not exact pixels).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launchPhone, profileFolder, phone } from "./phone.mjs";

let server;
before(async () => { server = await serve(); });
after(() => server.stop());

// Scene changes are in the game's log, which reaches the page's console.
function sceneActive(page, pattern) {
  return page.waitForEvent("console", {
    predicate: (m) => /scene \d+ active/.test(m.text()) && pattern.test(m.text()),
    timeout: 120000,
  });
}

async function openGame(profile) {
  const context = await launchPhone(profile);
  const page = context.pages()[0] || (await context.newPage());
  const menu = sceneActive(page, /MainMenu/);
  await page.goto(server.url);
  await menu;
  // The menu's fade-in.
  await page.waitForTimeout(1500);
  return { context, page };
}

// Runs fn over the screenshot's pixels in a blank page of the same browser: { width, height,
// data (RGBA) } in device pixels, plus the CSS-to-device scale.
async function judge(page, fn, arg) {
  const png = (await page.screenshot({ timeout: 60000 })).toString("base64");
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

// The menu's orange buttons in the left column, top to bottom, as device-pixel boxes, each with
// the box of the light label pixels found in its columns between it and its neighbours.
function menuButtons(pixels) {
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

// Holds a finger on a point for the given time (CSS pixels), through the DevTools protocol.
async function hold(page, points, milliseconds) {
  const cdp = await page.context().newCDPSession(page);
  const touchPoints = points.map(([x, y], id) => ({ x, y, id }));
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints });
  await page.waitForTimeout(milliseconds);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

const css = (device) => device / phone.deviceScaleFactor;
const centre = (box) => [css((box.x0 + box.x1) / 2), css((box.y0 + box.y1) / 2)];

test("the menu draws every label inside its button, and taps start level 1", async () => {
  const { context, page } = await openGame(profileFolder());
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
    const start = await judge(page, (pixels) => {
      const { width, height, data } = pixels;
      let x0 = width, x1 = -1, y0 = height, y1 = -1;
      for (let y = Math.round(height * 0.75); y < height; y++) for (let x = Math.round(width * 0.65); x < width; x++) {
        const i = 4 * (y * width + x);
        if (data[i] > 200 && data[i + 1] > 110 && data[i + 1] < 170 && data[i + 2] < 80) {
          x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        }
      }
      return { x0, x1, y0, y1 };
    });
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
