// SPDX-License-Identifier: GPL-2.0-or-later
// The view's framing: where the room is too small for the whole of the
// machine's screen at its own size (a phone, upright or on its side), the
// middle half, where the title, the lock and its opened bar lie, twice as
// large; the whole screen elsewhere, with the option, and once anything is
// drawn outside the middle; the screenshot always the whole screen.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  box,
  countColour,
  dials,
  lockOpened,
  MIDDLE,
  openGame,
  readScreen,
  recordTitleRows,
  rowScreen,
  sameDials,
  screenWhen,
  sharedBrowser,
  showsText,
  viewScaling,
  WHITE,
  WHOLE,
} from "./support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const shared = sharedBrowser();

const touch = (width, height, ratio) => ({ viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: true, isMobile: true });
const upright = touch(390, 844, 3);

// The dots of the machine's screen outside `part` that are not black.
function outside(pixels, [x, y, width, height]) {
  const lit = 640 * 400 - countColour(pixels, 0, 0, 639, 399, 0);
  const litInside = width * height - countColour(pixels, x, y, x + width - 1, y + height - 1, 0);
  return lit - litInside;
}

// Whether the view shows `part` of the machine's screen as its sharp
// scaling rule would: the dots at a whole scale, or sharp bilinear.
async function showsPart(page, part) {
  const seen = await viewScaling(page, part);
  const ratio = seen.device.width / seen.device.height;
  const fits = Math.abs(ratio - part[2] / part[3]) < 0.02;
  return { fits: fits && (seen.nearest === 0 || seen.sharp <= 32), seen };
}

async function tapScreen(page) {
  const view = await box(page, "#view");
  await page.touchscreen.tap(view.x + view.width / 2, view.y + view.height / 2);
}

async function tapKey(page, name) {
  const where = await page.getByRole("button", { name, exact: true }).boundingBox();
  await page.touchscreen.tap(where.x + where.width / 2, where.y + where.height / 2);
}

const titleShown = (pixels) => showsText(pixels, 12, 37, "Ｂ Ａ Ｘ", WHITE);

// The first frame the page wrote with the title in it: its rows 12 to 15,
// where the title stands, the rest black.
async function titleWritten(page) {
  await page.waitForFunction(() => window.titleRows.length > 0, null, { timeout: 30_000 });
  const deadline = Date.now() + 30_000;
  for (;;) {
    const shown = (await page.evaluate(() => window.titleRows)).map(rowScreen).find(titleShown);
    if (shown) return shown;
    assert.ok(Date.now() < deadline, "the title was never written");
    await page.waitForTimeout(50);
  }
}

describe("a phone held upright", () => {
  test("frames the middle half through the title, the lock and the opening, and screenshots the whole", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", upright);
    // The title as the page wrote it: a busy machine may read the canvas out slower than the title lasts.
    await recordTitleRows(page);
    await tapScreen(page);
    // [the moment, the screen it waits for]
    const moments = [
      ["the title", titleShown],
      ["the lock", sameDials([2, 3, 4, 5])],
    ];
    for (const [what, shown] of moments) {
      const pixels = what === "the title" ? await titleWritten(page) : await screenWhen(page, shown, what);
      // What the game draws lies inside the middle half...
      assert.equal(outside(pixels, MIDDLE), 0, `${what} draws outside the middle half`);
      // ...which the view shows, as large as its room allows.
      const { fits, seen } = await showsPart(page, MIDDLE);
      assert.ok(fits, `${what}: ${JSON.stringify(seen)}`);
      const stage = await box(page, "#stage");
      assert.ok(seen.css.width > stage.width * 0.75, `${what}: ${seen.css.width} of ${stage.width}`);
    }
    // Twice as large as the whole screen would be, near enough for a whole scale.
    const framed = (await viewScaling(page, MIDDLE)).device.width / 320;
    const stage = await box(page, "#stage");
    assert.ok(framed >= 1.5 * (stage.width * 3) / 640, `${framed} dots a pixel`);
    // The screenshot is still the machine's whole screen.
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Screenshot" }).click()]);
    const shot = readFileSync(await download.path());
    const lock = readFileSync(join(here, "..", "..", "..", "docs", "lock.png"));
    assert.deepEqual([shot.readUInt32BE(16), shot.readUInt32BE(20)], [640, 400]);
    assert.ok(shot.equals(lock) || (await samePixels(page, shot, lock)), "the screenshot is not docs/lock.png");
    for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) await tapKey(page, name);
    const opened = await screenWhen(page, lockOpened, "the opened lock");
    assert.equal(outside(opened, MIDDLE), 0, "the opened bar stands outside the middle half");
    assert.ok((await showsPart(page, MIDDLE)).fits, "the opened lock is not framed");
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.deepEqual(dials(await readScreen(page)), [1, 2, 3, 4]);
    assert.ok((await showsPart(page, MIDDLE)).fits, "the end is not framed");
    if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/framed-end.png` });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("shows the whole screen once something is drawn outside the middle, until the next run", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", upright, () => {
      // The game's instances, caught as the page makes them.
      window.games = [];
      let make = null;
      Object.defineProperty(window, "createBax", {
        configurable: true,
        get: () => make && ((module) => (window.games.push(module), make(module))),
        set: (value) => (make = value),
      });
    });
    await tapScreen(page);
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    assert.ok((await showsPart(page, MIDDLE)).fits);
    // A line of text in the screen's top row, as a report would stand, from
    // the game's side of the page.
    await page.evaluate(() => {
      const dots = document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 400).data;
      for (let y = 2; y < 14; ++y) for (let x = 8; x < 200; x += 2) dots.fill(255, 4 * (y * 640 + x), 4 * (y * 640 + x) + 3);
      window.games.at(-1).bax.show(new Uint8Array(dots), 0);
    });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    assert.ok((await showsPart(page, WHOLE)).fits, "the report is out of view");
    if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/framed-report.png` });
    // It stays whole for the rest of the run, though the game draws inside again.
    for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) await tapKey(page, name);
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.ok((await showsPart(page, WHOLE)).fits, "the view went back to the middle in the same run");
    // The next run is framed again.
    await page.getByRole("button", { name: "Play again" }).tap();
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5 again");
    assert.ok((await showsPart(page, MIDDLE)).fits, "the next run is not framed");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the whole screen", { concurrency: true }, () => {
  // [what, context options, options set, the part shown]
  const cases = [
    ["a phone upright", upright, {}, MIDDLE],
    ["a phone upright at ratio 2", touch(390, 844, 2), {}, MIDDLE],
    ["a phone upright, Show the whole screen", upright, { wholeScreen: "1" }, WHOLE],
    ["a phone on its side", touch(844, 390, 3), {}, MIDDLE],
    ["a small phone on its side", touch(640, 360, 2), {}, MIDDLE],
    ["a phone on its side, Show the whole screen", touch(844, 390, 3), { wholeScreen: "1" }, WHOLE],
    ["a tablet upright", touch(820, 1180, 2), {}, WHOLE],
    ["a tablet on its side", touch(1180, 820, 2), {}, WHOLE],
    ["a narrow desktop window", { viewport: { width: 600, height: 900 } }, {}, MIDDLE],
    ["a low desktop window", { viewport: { width: 1000, height: 420 } }, {}, MIDDLE],
    ["a desktop", {}, {}, WHOLE],
  ];
  for (const [what, options, kept, part] of cases) {
    test(`${what}: ${part === WHOLE ? "the whole screen" : "the middle half"}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", options, (kept) => {
        for (const [name, value] of Object.entries(kept)) localStorage.setItem(`bax.${name}`, value);
      }, kept);
      await page.mouse.click(5, 5);
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      const { fits, seen } = await showsPart(page, part);
      assert.ok(fits, `${what}: ${JSON.stringify(seen)}`);
      // Framed, the lock is about twice as large as the whole screen would show it.
      if (part === MIDDLE) {
        const room = Math.min((seen.stage.width * seen.ratio) / 640, (seen.stage.height * seen.ratio) / 400);
        assert.ok(seen.device.width / 320 >= 1.5 * room, `${what}: ${seen.device.width / 320} dots a pixel in a room of ${room}`);
      }
      // The option turns it on and off while the game runs.
      if (part === MIDDLE || kept.wholeScreen) {
        await page.getByRole("button", { name: "Options" }).click();
        await page.getByLabel("Show the whole screen").setChecked(part === MIDDLE);
        await page.keyboard.press("Escape");
        assert.ok((await showsPart(page, part === MIDDLE ? WHOLE : MIDDLE)).fits, `${what}: the option did nothing`);
      }
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

// Whether two PNG files hold the same pixels, decoded by the browser.
async function samePixels(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), { colorSpaceConversion: "none" });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    return x.length === y.length && x.every((value, i) => value === y[i]);
  }, [a.toString("base64"), b.toString("base64")]);
}
