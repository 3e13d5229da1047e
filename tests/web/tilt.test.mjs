// The tilt mode in the browser: the device's orientation, sent as the DevTools protocol's override of
// the orientation sensor, steers the vehicle; a level phone drives straight.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, profileFolder, openGame, sceneActive, judge, hold, menuButtons, levelListStart, centre, phone }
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
  if (head.n < 50 || shaft.n < 50) return { found: false, head: head.n, shaft: shaft.n };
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
    const gas = [[width * 0.93, height * 0.8]];
    const level = { alpha: 0, beta: 0, gamma: 0 };
    // Drives with the phone held so for a while, then levels it and takes the picture at once (the
    // pictures are judged afterwards: judging takes longer than a turn).
    const drive = async (orientation, milliseconds) => {
      await cdp.send("DeviceOrientation.setDeviceOrientationOverride", orientation);
      await hold(page, gas, milliseconds);
      await cdp.send("DeviceOrientation.setDeviceOrientationOverride", level);
      return page.screenshot();
    };
    const shots = [await drive(level, 2000), await drive(rightEdgeDown(angle, 20), 1500),
                   await drive(rightEdgeDown(angle, -20), 3000)];
    const seen = [];
    for (const shot of shots) seen.push(await judge(page, arrowPointing, null, shot));
    const text = JSON.stringify(seen);
    assert.ok(seen.every((s) => s.found), `the guide arrow is seen: ${text}`);
    // The arrow's angle from straight ahead, degrees, positive with the checkpoint to the right.
    const [straight, afterRight, afterLeft] = seen.map((s) => (Math.atan2(s.across, s.up) * 180) / Math.PI);
    t.diagnostic(`arrow angles: level ${straight.toFixed(1)}, after right ${afterRight.toFixed(1)}, ` +
                 `after left ${afterLeft.toFixed(1)} degrees`);
    assert.ok(Math.abs(straight) < 20, `straight on a level phone: ${text}`);
    // Turned right, the checkpoint lies to the left; turned left again, it comes back round.
    assert.ok(afterRight < -20, `a right tilt turns right: ${text}`);
    assert.ok(afterLeft > afterRight + 20, `a left tilt turns left: ${text}`);
  } finally {
    await page.screenshot({ path: "web-tilt-last.png" }).catch(() => {});
    await context.close();
  }
});
