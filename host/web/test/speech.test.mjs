// SPDX-License-Identifier: GPL-2.0-or-later
// Speak the dials, on the page: the live region a screen reader reads, as
// Chromium's accessibility tree gives it, through a whole scripted game; the
// same words said again; a tap on the screen; and a page a screen reader can
// work: everything named, nothing an application.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  box,
  liveRegion,
  liveRegionSays,
  openGame,
  sameDials,
  screenWhen,
  sharedBrowser,
  traced,
} from "./support.mjs";

const shared = sharedBrowser();

const speaking = () => localStorage.setItem("bax.speak", "1");

// Every text the live region held, in order, recorded from outside the page.
async function recordSpeech(page) {
  await page.evaluate(() => {
    const region = document.getElementById("speech");
    window.said = [region.textContent];
    new MutationObserver(() => {
      if (window.said.at(-1) !== region.textContent) window.said.push(region.textContent);
    }).observe(region, { childList: true, characterData: true, subtree: true });
  });
}

describe("the live region", { concurrency: true }, () => {
  for (const [what, setUp] of [["off", null], ["on", speaking]]) {
    test(`is in the page from the start, polite and atomic, with Speak the dials ${what}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, setUp);
      const cdp = await context.newCDPSession(page);
      assert.deepEqual(await liveRegion(page, cdp), { count: 1, live: "polite", atomic: true, text: "" });
      // Outside the machine's screen, and nothing on the page an application.
      const region = await box(page, "#speech");
      const view = await box(page, "#view");
      assert.ok(region.width <= 1 && region.height <= 1, "the live region shows");
      assert.ok(!(region.x >= view.x && region.x < view.x + view.width && region.y >= view.y && region.y < view.y + view.height));
      const { nodes } = await cdp.send("Accessibility.getFullAXTree");
      assert.equal(nodes.filter((node) => node.role?.value === "application").length, 0);
      await page.mouse.click(20, 20);
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      if (setUp) {
        await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 1 picked");
      } else {
        // Off, nothing is said, key after key.
        await recordSpeech(page);
        for (const key of ["ArrowDown", "ArrowRight", "Space"]) await page.keyboard.press(key);
        await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("key ")).length >= 3, null, { timeout: 30_000 });
        await screenWhen(page, sameDials([1, 3, 4, 5]), "the dials 1 3 4 5");
        assert.deepEqual(await page.evaluate(() => window.said), [""]);
        assert.equal((await liveRegion(page, cdp)).text, "");
      }
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("a blind player's game of ?1234", () => {
  test("the live region holds what each key leaves to say, and the same words twice are heard twice", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, speaking);
    const cdp = await context.newCDPSession(page);
    await recordSpeech(page);
    await page.keyboard.press("Enter");
    // [key, what the live region holds after it]
    const steps = [
      [null, "Dials 2 3 4 5, dial 1 picked"],
      ["ArrowDown", "1"],
      ["ArrowRight", "Dial 2, 3"],
      ["ArrowDown", "2"],
      ["ArrowRight", "Dial 3, 4"],
      ["ArrowDown", "3"],
      ["ArrowRight", "Dial 4, 5"],
      ["Space", "Dials 1 2 3 5, dial 4 picked"],
      ["Space", "Dials 1 2 3 5, dial 4 picked"],
      ["ArrowLeft", "Dial 3, 3"],
      ["ArrowRight", "Dial 4, 5"],
      ["ArrowRight", "Dial 4, 5"],
      ["ArrowUp", "6"],
      ["ArrowDown", "5"],
      ["ArrowDown", "Open"],
    ];
    let keys = 0;
    for (const [key, text] of steps) {
      const before = await page.evaluate(() => window.said.length);
      if (key) {
        await page.keyboard.press(key);
        ++keys;
        await page.waitForFunction((keys) => window.baxTrace.filter((line) => line.startsWith("key ")).length >= keys, keys, { timeout: 30_000 });
      }
      // Said anew: the region changed after the key, and ends with the words.
      await page.waitForFunction(([before, text]) => window.said.length > before && window.said.at(-1) === text,
          [before, text], { timeout: 30_000 });
      await liveRegionSays(page, cdp, text);
    }
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    const said = await page.evaluate(() => window.said);
    // The same words again were heard again: the region was empty between.
    const repeat = said.indexOf("Dials 1 2 3 5, dial 4 picked");
    assert.deepEqual(said.slice(repeat, repeat + 3), ["Dials 1 2 3 5, dial 4 picked", "", "Dials 1 2 3 5, dial 4 picked"]);
    if (process.env.BAX_SPEECH_LOG) console.log(JSON.stringify(said.filter((text) => text !== "")));
    assert.deepEqual(said.filter((text) => text !== ""), steps.map(([, text]) => text));
    // The end: the focus on Play again, which is described by the report.
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const again = nodes.find((node) => node.role?.value === "button" && node.name?.value === "Play again");
    assert.ok(again && again.properties?.find((p) => p.name === "focused")?.value?.value, "Play again has no focus");
    assert.match((again.description?.value ?? "").replace(/\u00a0/g, " "), /^The lock is open: 6 turns in /);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("a tap on the screen", () => {
  test("says all four dials again", { timeout: 120_000 }, async () => {
    const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", phone, speaking);
    const cdp = await context.newCDPSession(page);
    const view = await box(page, "#view");
    await page.touchscreen.tap(view.x + view.width / 2, view.y + view.height / 2);
    await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 1 picked");
    const right = await page.getByRole("button", { name: "Right", exact: true }).boundingBox();
    await page.touchscreen.tap(right.x + right.width / 2, right.y + right.height / 2);
    await liveRegionSays(page, cdp, "Dial 2, 3");
    await page.touchscreen.tap(view.x + view.width / 2, view.y + view.height / 2);
    await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 2 picked");
    // The tap gave the game no key.
    assert.equal(await traced(page, "key"), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("a screen reader's page", () => {
  test("names every button, dialog and the screen, and gives the keys to the game once a dialog is closed", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, speaking);
    const cdp = await context.newCDPSession(page);
    const named = async () => {
      const { nodes } = await cdp.send("Accessibility.getFullAXTree");
      return nodes
          .filter((node) => !node.ignored && ["button", "dialog", "image", "checkbox", "slider"].includes(node.role?.value))
          .map((node) => [node.role.value, node.name?.value ?? ""]);
    };
    const shown = await named();
    for (const name of ["Full screen", "Screenshot", "How to play", "Options", "About", "Hide the help"])
      assert.ok(shown.some(([role, n]) => role === "button" && n === name), `no button ${name}: ${JSON.stringify(shown)}`);
    assert.ok(shown.some(([role, n]) => role === "image" && n === "The lock"), JSON.stringify(shown));
    assert.ok(shown.every(([, n]) => n !== ""), `something unnamed: ${JSON.stringify(shown)}`);
    // Options by the keyboard alone: the dialog, named, with its checkboxes.
    await page.getByRole("button", { name: "Options" }).focus();
    await page.keyboard.press("Enter");
    const inOptions = await named();
    assert.ok(inOptions.some(([role, n]) => role === "dialog" && n === "Options of this page"), JSON.stringify(inOptions));
    assert.ok(inOptions.some(([role, n]) => role === "checkbox" && n.startsWith("Speak the dials")), JSON.stringify(inOptions));
    await page.keyboard.press("Escape");
    // The keys are the game's again once the page has taken the focus back
    // from the dialog's button (a moment later, which a loaded machine makes
    // long): a key starts it, and the next is heard.
    await page.waitForFunction(() => document.activeElement === document.body, null, { timeout: 30_000 });
    await page.keyboard.press("Enter");
    await liveRegionSays(page, cdp, "Dials 2 3 4 5, dial 1 picked");
    await page.keyboard.press("ArrowUp");
    await liveRegionSays(page, cdp, "3");
    // In the game, Tab still walks the page's buttons, and Enter presses the
    // one it reached: the focus is never held.
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? "");
    for (let tabs = 0; tabs < 10 && (await focused()) !== "Options"; ++tabs) await page.keyboard.press("Tab");
    assert.equal(await focused(), "Options");
    await page.keyboard.press("Enter");
    await page.getByRole("dialog", { name: "Options of this page" }).waitFor();
    await page.keyboard.press("Escape");
    await page.keyboard.press("ArrowDown");
    await liveRegionSays(page, cdp, "2");
    assert.equal(await page.evaluate(() => window.bax.state), "running");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
