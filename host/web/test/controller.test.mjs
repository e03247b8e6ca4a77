// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller on the page, through a stand-in for the browser's
// Gamepad API set up before the page loads: the d-pad and the left stick
// are the cursor keys, Y asks for the spoken dials again, every other
// button and the other stick nothing, held directions repeat, and
// controllers come and go while the game runs.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  dials,
  liveRegionSays,
  lockOpened,
  openGame,
  readScreen,
  sameDials,
  screenWhen,
  sharedBrowser,
  traced,
} from "./support.mjs";

const shared = sharedBrowser();


// The stand-in: controllers in the standard mapping (17 buttons, the d-pad
// 12 to 15; axes 0 and 1 the left stick, 2 and 3 the right), plugged in by
// putting them in window.testPads.
function standIn() {
  const button = () => ({ pressed: false, touched: false, value: 0 });
  window.makeTestPad = (index, mapping = "standard") => ({
    id: `bax test controller ${index}`,
    index,
    connected: true,
    mapping,
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, button),
  });
  window.testPads = [window.makeTestPad(0), null, null, null];
  // Taps: a button pressed or a stick pushed for exactly one look of the
  // page's, [pad, "button" or "axis", index, value].
  window.testTaps = [];
  const tapped = (pad) => {
    const taps = window.testTaps.filter(([index]) => index === pad.index);
    if (taps.length === 0) return pad;
    window.testTaps = window.testTaps.filter(([index]) => index !== pad.index);
    const buttons = pad.buttons.slice();
    const axes = pad.axes.slice();
    for (const [, kind, index, value] of taps) {
      if (kind === "button") buttons[index] = { pressed: true, touched: true, value: 1 };
      else axes[index] = value;
    }
    return { ...pad, buttons, axes };
  };
  Object.defineProperty(Navigator.prototype, "getGamepads", {
    configurable: true,
    value: () => window.testPads.map((pad) => (pad ? tapped(pad) : pad)),
  });
}

const DPAD = { up: 12, down: 13, left: 14, right: 15 };

const frames = (page, count = 3) =>
  page.evaluate(
    (count) =>
      new Promise((resolve) => {
        const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
        step(count);
      }),
    count,
  );

async function setButton(page, pad, index, down) {
  await page.evaluate(
    ([pad, index, down]) => {
      const button = window.testPads[pad].buttons[index];
      button.pressed = down;
      button.value = down ? 1 : 0;
    },
    [pad, index, down],
  );
  await frames(page);
}

async function setAxis(page, pad, index, value) {
  await page.evaluate(([pad, index, value]) => (window.testPads[pad].axes[index] = value), [pad, index, value]);
  await frames(page);
}

// A press as short as the page can see: down at one of its looks and up at
// the next, so that however slowly a busy machine repaints, no press lasts
// the half second after which a held direction repeats.
async function tap(page, pad, kind, index, value) {
  await page.evaluate((tap) => window.testTaps.push(tap), [pad, kind, index, value]);
  await page.waitForFunction(() => window.testTaps.length === 0, null, { polling: 10 });
  await frames(page);
}

const pressButton = (page, pad, index) => tap(page, pad, "button", index, 1);
const pushStick = (page, pad, index, value) => tap(page, pad, "axis", index, value);

async function plug(page, index, mapping = "standard") {
  await page.evaluate(
    ([index, mapping]) => {
      window.testPads[index] = window.makeTestPad(index, mapping);
      dispatchEvent(new Event("gamepadconnected"));
    },
    [index, mapping],
  );
  await frames(page);
}

async function unplug(page, index) {
  await page.evaluate((index) => {
    window.testPads[index] = null;
    dispatchEvent(new Event("gamepaddisconnected"));
  }, index);
  await frames(page);
}

// The keys the game got so far.
const given = (page) => traced(page, "key");

describe("a controller on the page", () => {
  test("its d-pad and left stick solve ?1234; no other button or stick changes anything", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, standIn);
    // A controller's button starts the run, and is no key of the game's.
    await pressButton(page, 0, 0);
    await page.waitForFunction(() => window.bax.state === "running");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");

    const others = [...Array(17).keys()].filter((i) => i < 12 || i > 15);
    for (const index of others) {
      await pressButton(page, 0, index);
      // Held down for longer than a repeat takes to start, too.
      await setButton(page, 0, index, true);
      await page.waitForTimeout(index === 0 ? 600 : 0);
      await setButton(page, 0, index, false);
    }
    for (const [axis, value] of [[2, 1], [2, -1], [3, 1], [3, -1], [0, 0.45], [0, -0.45], [1, 0.45], [1, -0.45]])
      await pushStick(page, 0, axis, value);
    await settleScreen(page);
    assert.equal(await given(page), 0, "a key from a button that is none of the game's");
    assert.deepEqual(dials(await readScreen(page)), [2, 3, 4, 5]);

    // The game's keys, the dials read after every one: the first
    // controller's d-pad and stick, then a second's after the first is gone.
    const steps = [
      [() => pressButton(page, 0, DPAD.down), [1, 3, 4, 5]],
      [() => pressButton(page, 0, DPAD.right), [1, 3, 4, 5]],
      [() => pushStick(page, 0, 1, 1), [1, 2, 4, 5]],
      [() => pushStick(page, 0, 0, 0.9), [1, 2, 4, 5]],
      [() => unplug(page, 0), [1, 2, 4, 5]],
      [() => plug(page, 1), [1, 2, 4, 5]],
      [() => pressButton(page, 1, DPAD.up), [1, 2, 5, 5]],
      [() => pushStick(page, 1, 1, 0.7), [1, 2, 4, 5]],
      [() => pushStick(page, 1, 1, 0.7), [1, 2, 3, 5]],
      [() => pushStick(page, 1, 0, -1), [1, 2, 3, 5]],
      [() => pressButton(page, 1, DPAD.right), [1, 2, 3, 5]],
      [() => pressButton(page, 1, DPAD.right), [1, 2, 3, 5]],
    ];
    for (const [act, expected] of steps) {
      await act();
      await screenWhen(page, sameDials(expected), `${expected}`);
    }
    await pressButton(page, 1, DPAD.down);
    const opened = await screenWhen(page, lockOpened, "the opened lock");
    assert.deepEqual(dials(opened), [1, 2, 3, 4]);
    assert.equal(await given(page), 11, "one key a press");
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.bax.status), 0);
    // A button plays again; the d-pad, which might still be held from the
    // last turn, does not.
    await pressButton(page, 1, DPAD.down);
    assert.equal(await page.evaluate(() => window.bax.state), "ended");
    await pressButton(page, 1, 0);
    await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5 of the next run");
    await pressButton(page, 1, DPAD.up);
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up in the next run");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("is looked at without the page making a frame, and still taken", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, standIn);
    await page.mouse.click(20, 20);
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    // The page's own asks for a repaint, and its looks at the controllers,
    // counted from outside while the player thinks.
    await page.evaluate(() => {
      window.repaintsAsked = 0;
      window.looks = 0;
      const ask = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => (++window.repaintsAsked, ask(callback));
      const look = Navigator.prototype.getGamepads;
      Object.defineProperty(Navigator.prototype, "getGamepads", {
        configurable: true,
        value() {
          ++window.looks;
          return look.call(this);
        },
      });
    });
    // A fifth of a second of looks; the test itself asks for no repaint meanwhile.
    await page.waitForFunction(() => window.looks >= 12, null, { timeout: 30_000, polling: 50 });
    assert.equal(await page.evaluate(() => window.repaintsAsked), 0, "the page asked for repaints while nothing changed");
    // And the d-pad is still taken.
    await page.evaluate(() => window.testTaps.push([0, "button", 13, 1]));
    await screenWhen(page, sameDials([1, 3, 4, 5]), "dial 1 turned down by the d-pad");
    assert.equal(await given(page), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a direction held repeats until let go or unplugged; a controller without the standard mapping has its stick", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, standIn);
    await page.mouse.click(20, 20);
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");

    // The stick held up for a second: the key, then about thirty a second
    // from half a second on, and none once let go.
    await setAxis(page, 0, 1, -1);
    await page.waitForTimeout(1000);
    await setAxis(page, 0, 1, 0);
    const held = await given(page);
    assert.ok(held >= 12 && held <= 22, `${held} keys in a second`);
    await page.waitForTimeout(300);
    assert.equal(await given(page), held);
    await screenWhen(page, sameDials([(2 + held) % 10, 3, 4, 5]), "the first dial turned up");

    // Unplugged while its d-pad holds down: the repeats stop with it.
    await setButton(page, 0, DPAD.down, true);
    await unplug(page, 0);
    await page.waitForTimeout(900);
    assert.equal(await given(page), held + 1);

    // A controller the browser cannot map: its buttons are not known to be
    // a d-pad, its first two axes are still the stick.
    await plug(page, 2, "");
    await pressButton(page, 2, DPAD.up);
    await pressButton(page, 2, DPAD.down);
    await pushStick(page, 2, 1, 1);
    await settleScreen(page);
    assert.equal(await given(page), held + 2);
    await screenWhen(page, sameDials([(2 + held - 2 + 10) % 10, 3, 4, 5]), "the first dial turned down twice");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// Two repaints: whatever a key did is on the canvas by then.
async function settleScreen(page) {
  await frames(page, 2);
  await page.waitForTimeout(50);
}

// A page of ?1234 with one of its options on, and a controller plugged in
// once it has loaded.
async function openWithOption(option) {
  const opened = await openGame(shared.browser, shared.server, "?1234", {}, (option) => localStorage.setItem(`bax.${option}`, "1"), option);
  await opened.page.evaluate(standIn);
  await opened.page.evaluate(() => dispatchEvent(new Event("gamepadconnected")));
  return opened;
}

describe("a controller's Y button", () => {
  test("asks for the four dials again, as the space bar does, and is no key of the game's", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openWithOption("speak");
    const cdp = await context.newCDPSession(page);
    await pressButton(page, 0, 0);
    await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 1 picked");
    await pressButton(page, 0, DPAD.right);
    await liveRegionSays(page, cdp, "Dial 2, 3");
    await pressButton(page, 0, 3);
    await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 2 picked");
    assert.equal(await given(page), 1, "Y gave the game a key");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the page's hold of the opened lock", () => {
  test("ends at a controller's button, any of them, pressed after the opening", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openWithOption("hold");
    await pressButton(page, 0, 0);
    await page.waitForFunction(() => window.bax.state === "running");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    for (const button of [DPAD.down, DPAD.right, DPAD.down, DPAD.right, DPAD.down, DPAD.right]) await pressButton(page, 0, button);
    // The last turn's button stays down through the opening: no answer.
    await setButton(page, 0, DPAD.down, true);
    await screenWhen(page, lockOpened, "the opened lock");
    // The page has been told of the opening: the hold has begun.
    await page.locator("#report").getByText("The lock is open").waitFor({ timeout: 30_000 });
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => window.bax.state), "running", "the opened lock was not held");
    await setButton(page, 0, DPAD.down, false);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.bax.state), "running", "letting go is no answer");
    await pressButton(page, 0, 3);
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.bax.status), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
