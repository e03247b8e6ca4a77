// SPDX-License-Identifier: GPL-2.0-or-later
// The page on phones and tablets, by touch alone: the pad of cursor keys
// beside or below the screen and never over it, a game played by taps, held
// keys repeating, several fingers at once, and a page that never scrolls,
// zooms, selects or brings up a menu.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  box,
  dials,
  lockOpened,
  openGame,
  overlaps,
  readScreen,
  sameDials,
  screenWhen,
  sharedBrowser,
  viewScaling,
  traced,
  MIDDLE,
  WHOLE,
} from "./support.mjs";

const shared = sharedBrowser();

const keyNames = ["Up", "Down", "Left", "Right"];

function touchDevice(width, height, ratio) {
  return { viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: true, isMobile: true };
}

// The middle of each of the pad's keys, found by their names.
async function padKeys(page) {
  const keys = {};
  for (const name of keyNames) {
    const button = page.getByRole("button", { name, exact: true });
    const where = await button.boundingBox();
    keys[name] = where && { ...where, cx: where.x + where.width / 2, cy: where.y + where.height / 2 };
  }
  return keys;
}

async function startByTap(page) {
  const view = await box(page, "#view");
  await page.touchscreen.tap(view.x + view.width / 2, view.y + view.height / 2);
  await page.waitForFunction(() => window.bax.state === "running");
  await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
}

// Touches through Chromium's own touch input: every finger in `points`
// (x, y and a number of its own) is down after the event.
async function touch(cdp, type, points = []) {
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
}

// The keys the game got so far.
const given = (page) => traced(page, "key");
const pageHeldStill = (page) =>
  page.evaluate(() => ({ scroll: [scrollX, scrollY], zoom: visualViewport.scale, selected: String(getSelection()) }));

describe("phones and tablets", { concurrency: true }, () => {
  // [what, viewport width, height, device pixel ratio, the part of the
  // machine's screen shown: a phone's room is too small for the whole]
  const devices = [
    ["phone upright", 390, 844, 3, MIDDLE],
    ["phone upright at ratio 2", 390, 844, 2, MIDDLE],
    ["phone on its side", 844, 390, 3, MIDDLE],
    ["phone on its side at ratio 2", 844, 390, 2, MIDDLE],
    ["tablet upright", 820, 1180, 2, WHOLE],
    ["tablet on its side", 1180, 820, 2, WHOLE],
  ];
  for (const [what, width, height, ratio, part] of devices) {
    test(`${what} (${width} x ${height} at ${ratio}): the pad beside or below the screen, and ?1234 solved by taps`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(width, height, ratio));
      assert.equal(await page.locator("#prompt").textContent(), "Tap to start");
      await startByTap(page);

      const view = await box(page, "#view");
      const stage = await box(page, "#stage");
      const keys = await padKeys(page);
      const upright = height > width;
      for (const name of keyNames) {
        const key = keys[name];
        assert.ok(key, `${what}: no ${name} key`);
        assert.ok(key.width >= 48 && key.height >= 48, `${what}: ${name} is ${key.width} x ${key.height}`);
        assert.ok(key.x >= 0 && key.y >= 0 && key.x + key.width <= width && key.y + key.height <= height,
            `${what}: ${name} is off the page`);
        assert.ok(!overlaps(key, view) && !overlaps(key, stage), `${what}: ${name} covers the screen`);
        if (upright) assert.ok(key.y >= view.y + view.height, `${what}: ${name} is not below the screen`);
        else assert.ok(key.x >= view.x + view.width, `${what}: ${name} is not beside the screen`);
        for (const other of keyNames)
          if (other !== name) assert.ok(!overlaps(key, keys[other]), `${what}: ${name} covers ${other}`);
      }
      // A cross: up above down, left of right.
      assert.ok(keys.Up.cy < keys.Left.cy && keys.Left.cy < keys.Down.cy && keys.Left.cx < keys.Up.cx && keys.Up.cx < keys.Right.cx);

      // The screen as large as its room holds, in even dots: a phone shows
      // the middle half of it, where the game draws.
      const scaling = await viewScaling(page, part);
      const room = Math.min((stage.width * ratio) / part[2], (stage.height * ratio) / part[3]);
      if (scaling.nearest === 0) assert.ok(Math.floor(room) / room >= 0.75, `${what}: a whole scale in a room of ${room}`);
      else assert.ok(scaling.sharp <= 32 && Math.abs(scaling.device.width / part[2] - room) * part[2] < 1.01, `${what}: ${JSON.stringify(scaling)}`);

      const steps = [
        ["Down", [1, 3, 4, 5]],
        ["Right", [1, 3, 4, 5]],
        ["Down", [1, 2, 4, 5]],
        ["Right", [1, 2, 4, 5]],
        ["Down", [1, 2, 3, 5]],
        ["Right", [1, 2, 3, 5]],
      ];
      for (const [name, expected] of steps) {
        await page.touchscreen.tap(keys[name].cx, keys[name].cy);
        await screenWhen(page, sameDials(expected), `${expected} after ${name}`);
      }
      if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/touch-${width}x${height}@${ratio}.png` });
      await page.touchscreen.tap(keys.Down.cx, keys.Down.cy);
      const opened = await screenWhen(page, lockOpened, "the opened lock");
      assert.deepEqual(dials(opened), [1, 2, 3, 4]);
      assert.equal(await given(page), 7, `${what}: one key a tap`);
      await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
      assert.equal(await page.evaluate(() => window.bax.status), 0);
      assert.deepEqual(await pageHeldStill(page), { scroll: [0, 0], zoom: 1, selected: "" });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("a phone's fingers", () => {
  let page;
  let context;
  let problems;
  let cdp;
  let keys;
  let fingerBase = 1;
  const finger = (name, x = keys[name].cx, y = keys[name].cy) => ({ x, y, id: fingerBase });

  before(async () => {
    ({ page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(390, 844, 3), () => {
      // The phone's buzzer, as the page asks for it.
      window.buzzes = [];
      Navigator.prototype.vibrate = (pattern) => (window.buzzes.push(pattern), true);
    }));
    cdp = await context.newCDPSession(page);
    await page.evaluate(() => {
      window.menus = [];
      addEventListener("contextmenu", (event) => window.menus.push(event.defaultPrevented));
    });
    await startByTap(page);
    keys = await padKeys(page);
  });
  after(async () => {
    await context?.close();
  });

  test("a key held down repeats after half a second, about thirty times a second", { timeout: 120_000 }, async () => {
    const before = await given(page);
    await touch(cdp, "touchStart", [finger("Up")]);
    const down = Date.now();
    await page.waitForTimeout(200);
    // Pressed, and seen to be.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#pad .pressed")].map((b) => b.ariaLabel)), ["Up"]);
    assert.equal((await given(page)) - before, 1, "the first key at once, no repeat yet");
    // A short buzz for the press, none for the repeats.
    const buzzes = await page.evaluate(() => window.buzzes);
    assert.equal(buzzes.length, 1);
    assert.ok(buzzes[0] > 0 && buzzes[0] <= 30, `a buzz of ${buzzes[0]} ms`);
    await page.waitForTimeout(800);
    const held = (Date.now() - down) / 1000;
    await touch(cdp, "touchEnd");
    const up = Date.now();
    const count = (await given(page)) - before;
    const heldAtMost = (Date.now() - down) / 1000;
    const expected = (seconds) => 1 + Math.max(0, Math.floor((seconds - 0.5) * 30) + 1);
    assert.ok(count >= expected(held) - 3 && count <= expected(heldAtMost) + 2, `${count} keys in ${held} s`);
    // Let go, it stops.
    await page.waitForTimeout(400);
    assert.equal((await given(page)) - before, count, `repeats after the finger left (${Date.now() - up} ms)`);
    assert.deepEqual(await page.evaluate(() => document.querySelectorAll("#pad .pressed").length), 0);
    // Every key turned the first dial up from 2.
    await screenWhen(page, sameDials([(2 + count) % 10, 3, 4, 5]), `dial 1 turned up ${count} times`);
    // Put it back for the next test.
    for (let turns = count % 10; turns > 0; --turns) {
      await page.touchscreen.tap(keys.Down.cx, keys.Down.cy);
      await page.waitForTimeout(30);
    }
    await screenWhen(page, sameDials([2, 3, 4, 5]), `dial 1 back at 2 after ${count}: ${dials(await readScreen(page))}`);
    fingerBase += 1;
  });

  test("a finger that leaves its key lets go of it", { timeout: 120_000 }, async () => {
    const before = await given(page);
    await touch(cdp, "touchStart", [finger("Down")]);
    await page.waitForTimeout(100);
    // Slid off the key onto the page, and held there.
    const view = await box(page, "#view");
    for (let step = 1; step <= 5; ++step) {
      const x = keys.Down.cx + ((view.x + view.width / 2 - keys.Down.cx) * step) / 5;
      const y = keys.Down.cy + ((view.y + view.height / 2 - keys.Down.cy) * step) / 5;
      await touch(cdp, "touchMove", [finger("Down", x, y)]);
    }
    await page.waitForTimeout(900);
    await touch(cdp, "touchEnd");
    assert.equal((await given(page)) - before, 1);
    await screenWhen(page, sameDials([1, 3, 4, 5]), "dial 1 turned down once");
    fingerBase += 1;
  });

  test("a page put away lets go of the keys held on it", { timeout: 120_000 }, async () => {
    const before = await given(page);
    await touch(cdp, "touchStart", [finger("Up")]);
    await page.waitForTimeout(100);
    // Another window comes to the front: no let-go will ever reach the page.
    await page.evaluate(() => dispatchEvent(new Event("blur")));
    await page.waitForTimeout(900);
    assert.equal((await given(page)) - before, 1);
    assert.equal(await page.evaluate(() => document.querySelectorAll("#pad .pressed").length), 0);
    await touch(cdp, "touchEnd");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "dial 1 turned up once");
    await page.touchscreen.tap(keys.Down.cx, keys.Down.cy);
    await screenWhen(page, sameDials([1, 3, 4, 5]), "dial 1 back at 1");
    fingerBase += 1;
  });

  test("two fingers hold two keys, each its own", { timeout: 120_000 }, async () => {
    const before = await given(page);
    await page.evaluate(() => {
      window.downs = {};
      addEventListener("pointerdown", (event) => (window.downs[event.target.ariaLabel] = event.pointerId), true);
    });
    const pressedKeys = () =>
      page.evaluate(() => [...document.querySelectorAll("#pad .pressed")].map((b) => b.ariaLabel).sort());
    const right = finger("Right");
    await touch(cdp, "touchStart", [right]);
    await page.waitForTimeout(100);
    // A second finger while the first still holds Right: Up turns dial 2.
    const up = { ...finger("Up"), id: fingerBase + 100 };
    await touch(cdp, "touchStart", [right, up]);
    await page.waitForTimeout(100);
    assert.deepEqual(await pressedKeys(), ["Right", "Up"]);
    assert.equal((await given(page)) - before, 2);
    // The first finger lifts (Chromium's input lifts every finger at once,
    // so this one lifts by the event it would make): Up stays held by the
    // other, and repeats as the key pressed last.
    await page.evaluate(() => {
      const key = document.querySelector('#pad [aria-label="Right"]');
      key.dispatchEvent(new PointerEvent("pointerup", { pointerId: window.downs.Right, pointerType: "touch", bubbles: true }));
    });
    assert.deepEqual(await pressedKeys(), ["Up"]);
    await page.waitForTimeout(700);
    await touch(cdp, "touchEnd");
    const count = (await given(page)) - before;
    assert.ok(count >= 4, `${count} keys`);
    await screenWhen(page, sameDials([1, (3 + count - 1) % 10, 4, 5]), "dial 2 turned up");
    // And back, by taps: 1 3 4 5, dial 1 selected again.
    for (let turns = (count - 1) % 10; turns > 0; --turns) {
      await page.touchscreen.tap(keys.Down.cx, keys.Down.cy);
      await page.waitForTimeout(30);
    }
    await page.touchscreen.tap(keys.Left.cx, keys.Left.cy);
    await screenWhen(page, sameDials([1, 3, 4, 5]), "dial 2 back at 3");
    fingerBase += 200;
  });

  test("the page never scrolls, zooms, selects text or brings up a menu", { timeout: 120_000 }, async () => {
    const view = await box(page, "#view");
    const help = await box(page, "#help");
    const cx = view.x + view.width / 2;
    const cy = view.y + view.height / 2;
    // A long press on a key, and on the help line's text.
    for (const [x, y] of [[keys.Left.cx, keys.Left.cy], [help.x + 20, help.y + help.height / 2]]) {
      await touch(cdp, "touchStart", [{ x, y, id: fingerBase++ }]);
      await page.waitForTimeout(1200);
      await touch(cdp, "touchEnd");
    }
    // Two fingers spreading apart, over the screen and over the pad.
    for (const [x, y] of [[cx, cy], [keys.Up.cx, keys.Left.cy]]) {
      const one = fingerBase++;
      const two = fingerBase++;
      await touch(cdp, "touchStart", [{ x: x - 10, y, id: one }]);
      await touch(cdp, "touchStart", [{ x: x - 10, y, id: one }, { x: x + 10, y, id: two }]);
      for (let step = 1; step <= 10; ++step)
        await touch(cdp, "touchMove", [{ x: x - 10 - 15 * step, y: y - 5 * step, id: one }, { x: x + 10 + 15 * step, y: y + 5 * step, id: two }]);
      await touch(cdp, "touchEnd");
    }
    // A double tap, and swipes up, down and sideways.
    for (let i = 0; i < 2; ++i) {
      await touch(cdp, "touchStart", [{ x: view.x + 30, y: view.y + 30, id: fingerBase++ }]);
      await touch(cdp, "touchEnd");
      await page.waitForTimeout(60);
    }
    for (const [dx, dy] of [[0, -40], [0, 40], [-30, 0]]) {
      const id = fingerBase++;
      await touch(cdp, "touchStart", [{ x: cx, y: cy, id }]);
      for (let step = 1; step <= 10; ++step) await touch(cdp, "touchMove", [{ x: cx + dx * step, y: cy + dy * step, id }]);
      await touch(cdp, "touchEnd");
    }
    await page.waitForTimeout(300);
    assert.deepEqual(await pageHeldStill(page), { scroll: [0, 0], zoom: 1, selected: "" });
    // The menu a long press or the other button would bring, the page turns down.
    await page.mouse.click(cx, cy, { button: "right" });
    await page.mouse.click(keys.Up.cx, keys.Up.cy, { button: "right" });
    assert.deepEqual(await page.evaluate(() => window.menus), [true, true]);
    // And the game went on: the first dial still 1, Left only kept it selected.
    await screenWhen(page, sameDials([1, 3, 4, 5]), `the dials unmoved, not ${dials(await readScreen(page))}`);
    assert.deepEqual(problems, []);
  });
});

describe("the page's hold of the opened lock", () => {
  test("ends at a tap", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(390, 844, 3), () => {
      localStorage.setItem("bax.hold", "1");
    });
    await startByTap(page);
    const keys = await padKeys(page);
    for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) {
      await page.touchscreen.tap(keys[name].cx, keys[name].cy);
      await page.waitForTimeout(50);
    }
    await screenWhen(page, lockOpened, "the opened lock");
    // The page has been told of the opening: the hold has begun.
    await page.locator("#report").getByText("The lock is open").waitFor({ timeout: 30_000 });
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => window.bax.state), "running", "the opened lock was not held");
    assert.deepEqual(dials(await readScreen(page)), [1, 2, 3, 4]);
    if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/touch-held.png` });
    // A tap where the pad stood, which the report of the opening has taken.
    await page.touchscreen.tap(keys.Down.cx, keys.Down.cy);
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.bax.status), 0);
    // Play again has come up under the finger: the same tap is not taken
    // for it.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await page.evaluate(() => window.bax.state), "ended", "the tap that answered also played again");
    assert.equal(await page.getByRole("button", { name: "Play again" }).isVisible(), true);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// Where everything stands that the end might move: the screen's room, the
// view and the tools.
async function layout(page) {
  return { stage: await box(page, "#stage"), view: await box(page, "#view"), tools: await box(page, "#tools") };
}

describe("the end on a phone", { concurrency: true }, () => {
  // [what, viewport width, height, device pixel ratio]
  const devices = [
    ["phone upright", 390, 844, 3],
    ["small phone upright", 360, 640, 2],
    ["phone on its side", 844, 390, 3],
    ["small phone on its side", 640, 360, 2],
  ];
  for (const [what, width, height, ratio] of devices) {
    test(`${what}: nothing moves as the run ends, and taps meant for the pad leave the result`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(width, height, ratio));
      await startByTap(page);
      const keys = await padKeys(page);
      const running = await layout(page);
      for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) await page.touchscreen.tap(keys[name].cx, keys[name].cy);
      await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
      assert.deepEqual(await layout(page), running, `${what}: the page moved as the run ended`);
      // Play again stands where none of the keys stood, whole, in the page.
      const again = await box(page, "#again");
      for (const name of keyNames) assert.ok(!overlaps(again, keys[name]), `${what}: Play again stands on ${name}`);
      assert.ok(again.y >= 0 && again.y + again.height <= height && again.height >= 44, `${what}: ${JSON.stringify(again)}`);
      // The report whole in the page, clear of Play again and the tools.
      for (const id of ["#report-run", "#report-best"]) {
        const line = await box(page, id);
        assert.ok(line.y >= running.tools.y + running.tools.height - 1 && line.y + line.height <= height + 1, `${what}: ${id} is cut`);
        assert.ok(!overlaps(line, again), `${what}: ${id} under Play again`);
      }
      if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/end-${width}x${height}@${ratio}.png` });
      const report = await page.locator("#report").innerText();
      // The finger goes on tapping ↓, the last key of the solve, and the others.
      for (const name of ["Down", "Down", "Up", "Left", "Right"]) await page.touchscreen.tap(keys[name].cx, keys[name].cy);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.evaluate(() => window.bax.state), "ended", `${what}: a tap on the pad's place played again`);
      assert.equal(await page.locator("#report").innerText(), report);
      assert.equal(await given(page), 7);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test("from the second run on, the tap that answers the held lock does not also press Play again", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(390, 844, 3), () => {
      localStorage.setItem("bax.hold", "1");
    });
    await startByTap(page);
    const keys = await padKeys(page);
    const running = await layout(page);
    // The middle of the pad, where Play again will come up.
    const middle = { x: (keys.Left.cx + keys.Right.cx) / 2, y: keys.Left.cy };
    for (let run = 1; run <= 3; ++run) {
      for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) await page.touchscreen.tap(keys[name].cx, keys[name].cy);
      await screenWhen(page, lockOpened, `the opened lock of run ${run}`);
      // The page has been told of the opening: the hold has begun.
      await page.waitForFunction(() => !document.getElementById("end").hidden, null, { timeout: 30_000 });
      assert.match(await page.locator("#report").innerText(), /^The lock is open/);
      assert.equal(await page.evaluate(() => window.bax.state), "running", `run ${run}: the opened lock was not held`);
      assert.deepEqual(await layout(page), running, `run ${run}: the page moved as the lock was held`);
      // Answered by a tap on the pad's middle: the run ends, and Play again
      // comes up under the finger without taking the tap.
      await page.touchscreen.tap(middle.x, middle.y);
      // The run ended, or, had the tap played again too, the next began.
      await page.waitForFunction(() => window.bax.state === "ended" || document.getElementById("end").hidden, null, { timeout: 30_000 });
      assert.equal(await page.evaluate(() => window.bax.state), "ended", `run ${run}: the tap that answered also played again`);
      const again = await box(page, "#again");
      assert.ok(again.x <= middle.x && middle.x <= again.x + again.width && again.y <= middle.y && middle.y <= again.y + again.height,
          `run ${run}: Play again is not under the finger`);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.evaluate(() => window.bax.state), "ended", `run ${run}: the tap that answered also played again`);
      assert.deepEqual(await layout(page), running, `run ${run}: the page moved as the run ended`);
      // A tap of its own plays again.
      await page.touchscreen.tap(middle.x, middle.y);
      await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
      await screenWhen(page, sameDials([2, 3, 4, 5]), `the dials 2 3 4 5 of run ${run + 1}`);
    }
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("without touch", () => {
  test("a desktop page shows no pad, even once clicked", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    assert.equal(await page.locator("#prompt").textContent(), "Press a key or click to start");
    await page.mouse.click(20, 20);
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    for (const name of keyNames) assert.equal(await page.getByRole("button", { name, exact: true }).isVisible(), false, name);
    assert.equal(await box(page, "#pad"), null);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a page that did not know of touch shows its pad once first touched", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", { hasTouch: true }, () => {
      // A screen that says nothing of its touch until it is touched.
      Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => 0 });
      const matchMedia = window.matchMedia.bind(window);
      window.matchMedia = (query) => (query.includes("coarse") ? { matches: false, media: query } : matchMedia(query));
    });
    assert.equal(await box(page, "#pad"), null);
    await page.touchscreen.tap(20, 20);
    await page.waitForFunction(() => window.bax.state === "running");
    const keys = await padKeys(page);
    for (const name of keyNames) assert.ok(keys[name] && keys[name].width >= 48, name);
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    await page.touchscreen.tap(keys.Up.cx, keys.Up.cy);
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up by a tap");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the page's buttons with touch", { concurrency: true }, () => {
  // [what, viewport width, height, device pixel ratio]
  const devices = [
    ["phone upright", 390, 844, 3],
    ["phone on its side", 844, 390, 3],
    ["phone on its side at ratio 2", 844, 390, 2],
    ["small phone on its side", 740, 360, 3],
    ["tablet upright", 820, 1180, 2],
    ["tablet on its side", 1180, 820, 2],
  ];
  const tools = ["Full screen", "Screenshot", "How to play", "Options", "About"];
  for (const [what, width, height, ratio] of devices) {
    test(`${what}: every button at least 44 px high, its label whole, none alone on a row`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", touchDevice(width, height, ratio));
      const measure = async (name) => {
        const button = page.getByRole("button", { name, exact: true });
        const where = await button.boundingBox();
        const whole = await button.evaluate((element) => element.scrollWidth <= element.clientWidth && element.scrollHeight <= element.clientHeight);
        return { ...where, whole };
      };
      const check = async (names) => {
        const boxes = {};
        for (const name of names) {
          const where = await measure(name);
          assert.ok(where.height >= 44, `${what}: ${name} is ${where.height} px high`);
          assert.ok(where.whole, `${what}: ${name}'s label does not fit`);
          assert.ok(where.x >= 0 && where.y >= 0 && where.x + where.width <= width && where.y + where.height <= height, `${what}: ${name} is off the page`);
          boxes[name] = where;
        }
        return boxes;
      };
      await check(["Hide the help"]);
      const boxes = await check(tools);
      // Rows of buttons, by where they stand: two at least in each.
      const rows = new Map();
      for (const name of tools) {
        const row = Math.round(boxes[name].y / 10);
        rows.set(row, [...(rows.get(row) ?? []), name]);
      }
      for (const row of rows.values()) assert.ok(row.length >= 2, `${what}: ${row} alone on a row of ${JSON.stringify([...rows.values()])}`);
      // None over the screen.
      const view = await box(page, "#view");
      for (const name of tools) assert.ok(!overlaps(boxes[name], view), `${what}: ${name} covers the screen`);
      // In full screen, the button says so, and its longer label still fits.
      await page.getByRole("button", { name: "Full screen", exact: true }).tap();
      await page.waitForFunction(() => document.getElementById("fullscreen").textContent === "Leave full screen");
      await check(["Leave full screen"]);
      await page.getByRole("button", { name: "Leave full screen" }).tap();
      await page.waitForFunction(() => document.getElementById("fullscreen").textContent === "Full screen");
      // The end's Play again too.
      await startByTap(page);
      const keys = await padKeys(page);
      for (const name of ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]) await page.touchscreen.tap(keys[name].cx, keys[name].cy);
      await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
      const again = await check(["Play again"]);
      assert.ok(!overlaps(again["Play again"], await box(page, "#view")), `${what}: Play again covers the screen`);
      if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/buttons-${width}x${height}@${ratio}.png` });
      // One tap plays again, straight into the next run.
      await page.getByRole("button", { name: "Play again" }).tap();
      await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5 of the next run");
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("Feel the click", { concurrency: true }, () => {
  // [what, the option, how the run starts, whether the clicks buzz]
  const cases = [
    ["on, the run started by a tap", "1", "tap", true],
    ["off", "0", "tap", false],
    ["on, the page never touched", "1", "key", false],
  ];
  for (const [what, option, start, buzzes] of cases) {
    test(`${what}: the title's clicks ${buzzes ? "buzz" : "do not buzz"}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "", touchDevice(390, 844, 3), (option) => {
        localStorage.setItem("bax.feelClick", option);
        window.buzzes = [];
        Navigator.prototype.vibrate = (pattern) => (window.buzzes.push(pattern), true);
      }, option);
      if (start === "tap") await page.touchscreen.tap(195, 200);
      else await page.keyboard.press("Space");
      await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
      // Every tone of the title's eight clicks has begun.
      await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("tone ")).length >= 16, null, { timeout: 30_000 });
      const clicks = (await page.evaluate(() => window.buzzes)).filter((pattern) => Array.isArray(pattern));
      // A click's two tones are one buzz of two pulses; a busy page may see
      // two clicks at once, and buzz once for both.
      if (buzzes) {
        assert.ok(clicks.length >= 1 && clicks.length <= 8, `${clicks.length} buzzes for eight clicks`);
        for (const pattern of clicks) assert.deepEqual(pattern, [30, 40, 30]);
      } else {
        assert.deepEqual(clicks, []);
      }
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});
