// SPDX-License-Identifier: GPL-2.0-or-later
// Learning the game on the page: How to play from its button, and on a first
// visit over the prompt, which a key or a tap outside it still starts; the
// visit remembered.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { box, loaded, openGame, sameDials, screenWhen, sharedBrowser, traced } from "./support.mjs";

const shared = sharedBrowser();

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// What the dialog says, as a player reads it (what is shown of it).
async function dialogText(page) {
  return (await page.getByRole("dialog", { name: "How to play" }).innerText()).replace(/\s+/g, " ");
}

describe("How to play", { concurrency: true }, () => {
  // [what, context options, how the arrows are spoken of]
  const devices = [
    ["a desktop", {}, "← and → pick a dial, ↑ and ↓ turn it."],
    ["a phone", phone, "The ← and → buttons pick a dial, ↑ and ↓ turn it."],
  ];
  for (const [what, options, arrows] of devices) {
    test(`on ${what}: the goal, the ${options.hasTouch ? "buttons" : "keys"}, the click with an example, and the assists`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", options);
      assert.equal(await page.getByRole("dialog").count(), 0, "a dialog on a later visit");
      await page.getByRole("button", { name: "How to play" }).click();
      const dialog = page.getByRole("dialog", { name: "How to play" });
      assert.equal(await dialog.isVisible(), true);
      const text = await dialogText(page);
      for (const words of [
        "Find its hidden four-digit combination: when the dials show it, the lock's bar slides open.",
        arrows,
        "a click means that the dial you turned now stands as many steps from its digit of the combination as some other dial stands from its own, counted the same way round",
        "Say the combination is 1 2 3 4 and the dials show 2 3 4 5",
        "Pick dial 2 and turn it down to 2. It stands 0 steps from its digit, as dial 1 does: a click.",
        "Can't tell which dial is picked? Options → Show the selected dial.",
        "No sound? Options → See the click",
        "Options → Speak the dials",
      ])
        assert.ok(text.includes(words), `${what}: no "${words}" in ${text}`);
      assert.ok(!text.includes(options.hasTouch ? "space bar" : "buttons pick"), `${what}: ${text}`);
      assert.ok(!text.includes("to start"), "a later visit's dialog asks for a key to start");
      // Closed, the page is where it was, and its keys are the game's again.
      await dialog.getByRole("button", { name: "Close" }).click();
      assert.equal(await dialog.isVisible(), false);
      assert.equal(await page.evaluate(() => window.bax.state), "prompt");
      await page.keyboard.press("Space");
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      await page.keyboard.press("ArrowUp");
      await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("the first visit", { concurrency: true }, () => {
  // [what the player does with the dialog over the prompt, context options,
  // whether the run starts]
  const ways = [
    ["presses an arrow key", {}, (page) => page.keyboard.press("ArrowDown"), true],
    ["presses the space bar", {}, (page) => page.keyboard.press("Space"), true],
    ["presses a letter", {}, (page) => page.keyboard.press("KeyQ"), true],
    ["clicks outside it", {}, (page) => page.mouse.click(10, 10), true],
    ["taps outside it", phone, (page) => page.touchscreen.tap(20, 20), true],
    ["presses Escape", {}, (page) => page.keyboard.press("Escape"), false],
    ["presses its Close button", {}, (page) => page.getByRole("button", { name: "Close" }).click(), false],
    ["taps its Close button", phone, (page) => page.getByRole("button", { name: "Close" }).tap(), false],
  ];
  for (const [what, options, act, starts] of ways) {
    test(`shows How to play over the prompt; the player ${what}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", { firstVisit: true, ...options });
      const dialog = page.getByRole("dialog", { name: "How to play" });
      assert.equal(await dialog.isVisible(), true, "no How to play on the first visit");
      const text = await dialogText(page);
      assert.ok(text.includes("Press a key or tap outside this box to start."), text);
      // Over the prompt, which waits under it.
      assert.equal(await page.evaluate(() => window.bax.state), "prompt");
      assert.equal(await page.locator("#prompt").isVisible(), true);
      // Tab moves about the dialog and keeps it.
      if (!options.hasTouch) {
        await page.keyboard.press("Tab");
        assert.equal(await dialog.isVisible(), true, "Tab closed the dialog");
        await page.evaluate(() => document.querySelector("#how h2").focus());
      }
      await act(page);
      await page.waitForFunction(() => !document.getElementById("how").open, null, { timeout: 30_000 });
      if (starts) {
        await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
        await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      } else {
        assert.equal(await page.evaluate(() => window.bax.state), "prompt");
        await page.keyboard.press("Space");
        await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      }
      // The key or tap that started the run was not the game's.
      assert.equal(await traced(page, "key"), 0);
      await page.keyboard.press("ArrowUp");
      await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
      // Remembered: the next visit goes straight to the prompt.
      await page.reload();
      await loaded(page);
      assert.equal(await page.getByRole("dialog").count(), 0, "How to play again on the next visit");
      assert.equal(await page.evaluate(() => window.bax.state), "prompt");
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("the first visit on a phone held upright", { concurrency: true }, () => {
  // [what, viewport width, height, device pixel ratio, whether all its words
  // fit without scrolling them]
  const phones = [
    ["a phone", 390, 844, 3, true],
    ["a large phone", 430, 932, 3, true],
    ["a small phone", 375, 667, 2, false],
    ["a smaller phone", 360, 640, 3, false],
  ];
  for (const [what, width, height, ratio, whole] of phones) {
    test(`${what} (${width} x ${height}): How to play fits, its start and Close in view, room around it to tap`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234",
          { firstVisit: true, viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: true, isMobile: true });
      const dialog = await box(page, "#how");
      assert.ok(dialog.y >= 44 && dialog.y + dialog.height <= height - 44, `${what}: the dialog stands at ${JSON.stringify(dialog)}`);
      assert.ok(dialog.x >= 0 && dialog.x + dialog.width <= width, `${what}: the dialog is wider than the page`);
      // Seen without scrolling anything: whole inside the dialog, on top.
      for (const [name, selector] of [["the start", "#how-start"], ["Close", "#how form button"]]) {
        const where = await box(page, selector);
        assert.ok(where && where.y >= dialog.y && where.y + where.height <= dialog.y + dialog.height, `${what}: ${name} is out of view`);
        const seen = await page.evaluate(([selector, x, y]) => document.elementFromPoint(x, y)?.closest(selector) !== null,
            [selector, where.x + where.width / 2, where.y + where.height / 2]);
        assert.ok(seen, `${what}: ${name} is covered`);
      }
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
      if (whole) {
        const [scrolled, shown] = await page.evaluate(() => {
          const words = document.querySelector("#how .dialog-body");
          return [words.scrollHeight, words.clientHeight];
        });
        assert.ok(scrolled <= shown, `${what}: ${scrolled - shown} px of How to play out of view`);
      }
      if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/how-${width}x${height}.png` });
      // A tap on the strip above it starts the run.
      await page.touchscreen.tap(width / 2, dialog.y / 2);
      await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});
