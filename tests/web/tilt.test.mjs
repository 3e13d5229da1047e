// The tilt mode in the browser: the device's orientation, sent as the DevTools protocol's override of
// the orientation sensor, steers the vehicle; a level phone drives straight.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, profileFolder, openGame, sceneActive, judge, menuButtons, levelListStart, centre, phone }
  from "./phone.mjs";

let server;
before(async () => { server = await serve(); });
after(() => server.stop());

// The race's guide arrow (orange head, yellow shaft, above the vehicle) points at the checkpoint:
// the across-screen part of the shaft-to-head direction, in device pixels; positive when the
// checkpoint lies to the right. The route's gate above and the vehicle below are outside the band.
function arrowPointing(pixels) {
  const { width, height, data } = pixels;
  const head = { x: 0, y: 0, n: 0 }, shaft = { x: 0, y: 0, n: 0 };
  for (let y = Math.round(height * 0.12); y < height * 0.35; y++) {
    for (let x = Math.round(width * 0.3); x < width * 0.7; x++) {
      const i = 4 * (y * width + x);
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      // Lit or in shade: orange and yellow by their proportions, apart from the grey ground, the
      // sky, the trees and the gate's red posts.
      const warm = r > 120 && b < 0.35 * r && g <= 1.05 * r;
      const part = warm && g > 0.35 * r && g < 0.8 * r ? head : warm && g > 0.85 * r ? shaft : null;
      if (part) { part.x += x; part.y += y; part.n++; }
    }
  }
  if (head.n < 20 || shaft.n < 20) return { found: false, head: head.n, shaft: shaft.n };
  return { found: true, across: head.x / head.n - shaft.x / shaft.n, up: shaft.y / shaft.n - head.y / head.n };
}

// Orientation angles (degrees) that lower the screen's right edge by `degrees` for a screen turned
// by `angle` from the device's own upright (the screen orientation's angle).
function rightEdgeDown(angle, degrees) {
  switch (((angle % 360) + 360) % 360) {
    case 90: return { alpha: 0, beta: degrees, gamma: 0 };
    case 180: return { alpha: 0, beta: 0, gamma: -degrees };
    case 270: return { alpha: 0, beta: -degrees, gamma: 0 };
    default: return { alpha: 0, beta: 0, gamma: degrees };
  }
}

test("in tilt mode the phone's tilt steers the vehicle, each way, and a level phone drives straight", async (t) => {
  const { context, page } = await openGame(server.url, profileFolder());
  const { width, height } = phone.viewport;
  try {
    // SETTINGS, then the TILT mode, then CLOSE (places of the settings panel at this screen size).
    const buttons = await judge(page, menuButtons);
    await page.touchscreen.tap(...centre(buttons[3]));
    await page.waitForTimeout(1200);
    const tiltBox = [width * 0.281, height * 0.332];
    await page.touchscreen.tap(...tiltBox);
    await page.waitForTimeout(800);
    const ticked = await judge(page, (pixels, [x, y]) => {
      const i = 4 * (Math.round(y) * pixels.width + Math.round(x));
      return pixels.data[i] > 220 && pixels.data[i + 1] > 220 && pixels.data[i + 2] > 220;
    }, tiltBox.map((v) => v * phone.deviceScaleFactor));
    assert.ok(ticked, "the TILT box is ticked");
    await page.touchscreen.tap(width * 0.679, height * 0.822);
    await page.waitForTimeout(1200);

    await page.touchscreen.tap(...centre(buttons[2]));
    await page.waitForTimeout(1500);
    const race = sceneActive(page, /Levels 1-10/);
    await page.touchscreen.tap(...centre(await judge(page, levelListStart)));
    await race;
    // The countdown.
    await page.waitForTimeout(7000);

    const angle = await page.evaluate(() => (screen.orientation ? screen.orientation.angle : 0));
    const cdp = await context.newCDPSession(page);
    const level = { alpha: 0, beta: 0, gamma: 0 };
    // Each tilt held for a while, with small pictures (CSS pixels) every 300 ms; judged afterwards,
    // since judging takes longer than a turn. The game smooths the tilt it reads, so the turn of a
    // stretch is what the arrow did in its last second.
    const held = async (orientation, milliseconds) => {
      await cdp.send("DeviceOrientation.setDeviceOrientationOverride", orientation);
      const shots = [];
      for (const end = Date.now() + milliseconds; Date.now() < end;) {
        await page.waitForTimeout(300);
        shots.push({ at: Date.now(), png: await page.screenshot({ scale: "css" }) });
      }
      return shots;
    };
    // GAS held by a finger throughout.
    const gas = [{ x: width * 0.93, y: height * 0.8, id: 0 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: gas });
    const stretches = [];
    try {
      stretches.push(await held(level, 2500), await held(rightEdgeDown(angle, 10), 3000),
                     await held(rightEdgeDown(angle, -10), 3500));
    } finally {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    }
    // The arrow's angle from straight ahead (degrees, positive with the checkpoint to the right),
    // followed across the pictures so that it does not jump at half a turn.
    let last = null;
    for (const stretch of stretches) {
      for (const shot of stretch) {
        const seen = await judge(page, arrowPointing, null, shot.png);
        assert.ok(seen.found, `the guide arrow is seen: ${JSON.stringify(seen)}`);
        const raw = (Math.atan2(seen.across, seen.up) * 180) / Math.PI;
        shot.angle = last === null ? raw : last + ((((raw - last) % 360) + 540) % 360) - 180;
        last = shot.angle;
      }
    }
    const lastSecond = (stretch) => {
      const end = stretch[stretch.length - 1];
      const start = stretch.filter((shot) => shot.at <= end.at - 800).pop() || stretch[0];
      return end.angle - start.angle;
    };
    const [straight, right, left] = stretches.map(lastSecond);
    t.diagnostic(`the arrow turned by ${straight.toFixed(1)}, ${right.toFixed(1)} and ${left.toFixed(1)} ` +
                 `degrees in the last second of the level, right and left stretches`);
    // Turning right, the checkpoint moves to the left of the way ahead; turning left, to the right.
    assert.ok(Math.abs(stretches[0][stretches[0].length - 1].angle) < 10 && Math.abs(straight) < 5,
              `straight on a level phone: ${straight}`);
    assert.ok(right < -5, `a right tilt turns right: ${right}`);
    assert.ok(left > 5, `a left tilt turns left: ${left}`);
  } finally {
    await page.screenshot({ path: "web-tilt-last.png" }).catch(() => {});
    await context.close();
  }
});
