// SPDX-License-Identifier: GPL-2.0-or-later
// The page's own tools around the machine's screen: full screen, the
// screenshot button, the line of help and its remembered hiding, the page's
// options remembered, and the licence's notice.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  box,
  loaded,
  traced,
  dialColumns,
  dials,
  openGame,
  readScreen,
  sameDials,
  screenWhen,
  sharedBrowser,
  viewScaling,
} from "./support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const docs = join(here, "..", "..", "..", "docs");

const shared = sharedBrowser();


async function startLock(page) {
  await page.mouse.click(20, 20);
  await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
}

// The pixels of PNG files, decoded by the browser without any colour
// conversion: 0xRRGGBB each, and the picture's size.
async function pngPixels(page, files) {
  return page.evaluate(async (encoded) => {
    const result = [];
    for (const data of encoded) {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), {
        colorSpaceConversion: "none",
        premultiplyAlpha: "none",
      });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const pixels = [];
      for (let i = 0; i < rgba.length; i += 4) pixels.push((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
      result.push({ width: bitmap.width, height: bitmap.height, pixels });
    }
    return result;
  }, files.map((file) => file.toString("base64")));
}

describe("full screen", () => {
  test("the button and Alt+Enter go in and out, the screen at its whole scale in black", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    await startLock(page);
    const state = () => page.evaluate(() => ({
      full: document.fullscreenElement === document.documentElement,
      label: document.getElementById("fullscreen").textContent,
    }));
    // The button says what it does now.
    const inFullScreen = () => page.waitForFunction(() => document.fullscreenElement !== null &&
        document.getElementById("fullscreen").textContent === "Leave full screen");
    const outOfFullScreen = () => page.waitForFunction(() => document.fullscreenElement === null &&
        document.getElementById("fullscreen").textContent === "Full screen");
    await page.getByRole("button", { name: "Full screen", exact: true }).click();
    await inFullScreen();
    assert.deepEqual(await state(), { full: true, label: "Leave full screen" });
    const scaling = await viewScaling(page);
    assert.deepEqual(scaling.device, { width: 1280, height: 800 });
    assert.equal(scaling.nearest, 0);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(0, 0, 0)");
    // Alt+Enter, as on the desktop; the game never sees it.
    await page.keyboard.press("Alt+Enter");
    await outOfFullScreen();
    assert.deepEqual(await state(), { full: false, label: "Full screen" });
    await page.keyboard.press("Alt+Enter");
    await inFullScreen();
    // Its button takes the page out again.
    await page.getByRole("button", { name: "Leave full screen" }).click();
    await outOfFullScreen();
    await page.keyboard.press("Alt+Enter");
    await inFullScreen();
    await page.keyboard.press("Alt+Enter");
    await outOfFullScreen();
    // Keys still go to the game, not to the button last pressed.
    await page.keyboard.press("Space");
    await page.keyboard.press("ArrowUp");
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
    assert.deepEqual(await state(), { full: false, label: "Full screen" });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the screenshot button", () => {
  test("downloads the machine's 640 x 400 dots as bax-0001.png, then bax-0002.png", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    await startLock(page);
    const shot = page.getByRole("button", { name: "Screenshot" });
    const files = [];
    for (let i = 0; i < 2; ++i) {
      const [download] = await Promise.all([page.waitForEvent("download"), shot.click()]);
      files.push({ name: download.suggestedFilename(), bytes: readFileSync(await download.path()) });
    }
    assert.deepEqual(files.map((file) => file.name), ["bax-0001.png", "bax-0002.png"]);
    const [first, second, lock] = await pngPixels(page, [files[0].bytes, files[1].bytes, readFileSync(join(docs, "lock.png"))]);
    assert.deepEqual([first.width, first.height], [640, 400]);
    // Dot for dot the picture of the lock that the README shows for bax 1234.
    let differing = 0;
    for (let i = 0; i < lock.pixels.length; ++i) if (first.pixels[i] !== lock.pixels[i]) ++differing;
    assert.equal(differing, 0, "dots that differ from docs/lock.png");
    assert.deepEqual(second.pixels, first.pixels);
    // The keys still go to the game.
    await page.keyboard.press("ArrowUp");
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the line of help", () => {
  // [what, context options, what the arrows are called]
  const devices = [
    ["a desktop", {}, "keys"],
    ["a phone", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, "buttons"],
  ];
  for (const [what, options, arrows] of devices) {
    test(`says the goal and the rule on ${what}, speaking of its ${arrows}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", options);
      const text = (await page.locator("#help").innerText()).replace(/\s+/g, " ");
      for (const words of [
        "Find the lock's hidden four-digit combination.",
        `The ← → ${arrows} pick a dial, ↑ ↓ turn it.`,
        "After a turn, a click means the dial you turned now stands as many steps from its digit of the combination as some other dial stands from its own, counted the same way round.",
      ])
        assert.ok(text.includes(words), `${what}: ${text}`);
      assert.ok(!text.includes(arrows === "keys" ? "buttons" : "keys"), `${what}: ${text}`);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test("stands under the screen, and once hidden stays hidden", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    const help = page.locator("#help");
    assert.equal(await help.isVisible(), true);
    // Under the screen, not over it.
    const view = await box(page, "#view");
    const line = await box(page, "#help");
    assert.ok(line.y >= view.y + view.height, "the help line is not under the screen");

    await page.getByRole("button", { name: "Hide the help" }).click();
    assert.equal(await help.isVisible(), false);
    await page.reload();
    await loaded(page);
    assert.equal(await help.isVisible(), false, "the help line came back after a reload");
    // The room it left goes to the screen: 1300 x 860 holds it at 2 either way.
    assert.deepEqual((await viewScaling(page)).device, { width: 1280, height: 800 });

    // The page's options bring it back, and that is remembered too.
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByLabel("The line of help under the screen").check();
    await page.getByRole("button", { name: "Close" }).click();
    assert.equal(await help.isVisible(), true);
    await page.reload();
    await loaded(page);
    assert.equal(await help.isVisible(), true);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the page's options", () => {
  test("are off and at full volume at first, and are remembered", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    const options = () => page.evaluate(() => window.bax.assists());
    // The language is the browser's ("") unless one is chosen.
    const off = { showClick: false, feelClick: false, showSelected: false, speak: false, hold: false, wholeScreen: false,
                  language: "" };
    assert.deepEqual(await options(), { ...off, volume: 100 });
    await page.getByRole("button", { name: "Options" }).click();
    // Each says what it does in a sentence, which a screen reader reads as
    // its description; the volume goes from 0 to 100 in steps of 1.
    for (const control of await page.locator("#options input").all()) {
      const about = await control.evaluate((input) => document.getElementById(input.getAttribute("aria-describedby") ?? "")?.textContent ?? "");
      if (await control.evaluate((input) => input.id === "show-help")) continue;
      assert.match(about, /^[A-Z].*\.$/, `no sentence for ${await control.evaluate((input) => input.id)}`);
    }
    assert.deepEqual(await page.getByLabel("Volume").evaluate((input) => [input.min, input.max, input.step]), ["0", "100", "1"]);
    for (const label of ["See the click", "Feel the click", "Show the selected dial", "Speak the dials", "Hold the opened lock", "Show the whole screen"])
      await page.getByLabel(label).check();
    await page.getByLabel("Volume").fill("40");
    await page.keyboard.press("Escape");
    await page.reload();
    await loaded(page);
    const on = { showClick: true, feelClick: true, showSelected: true, speak: true, hold: true, wholeScreen: true,
                 language: "" };
    assert.deepEqual(await options(), { ...on, volume: 40 });
    // The volume is the sound's: the title's clicks (6000 of 32768 at full
    // volume) come to the worklet at 40 %, and at 0 they are silence.
    for (const level of ["40", "0"]) {
      if (level === "0") {
        await page.getByRole("button", { name: "Options" }).click();
        await page.getByLabel("Volume").fill("0");
        await page.keyboard.press("Escape");
      }
      await page.goto(shared.server.url + "index.html");
      await loaded(page);
      await page.keyboard.press("Space");
      await screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials");
      await page.waitForFunction(() => window.heard.frames > 0, null, { timeout: 20_000 });
      const peak = await page.evaluate(() => window.heard.peak);
      if (level === "40") assert.ok(Math.abs(peak - (6000 * 0.4) / 32768) < 1e-4, `loudest ${peak}`);
      else assert.equal(peak, 0, "a tone sounded at volume 0");
    }
    await page.goto(shared.server.url + "index.html?1234");
    await loaded(page);
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByLabel("See the click").uncheck();
    await page.keyboard.press("Escape");
    await page.reload();
    await loaded(page);
    assert.deepEqual(await options(), { ...on, showClick: false, volume: 0 });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the volume", () => {
  test("changed on the slider while the game runs is heard at once", { timeout: 120_000 }, async () => {
    // No command line: the title clicks, eight times.
    const { page, context, problems } = await openGame(shared.browser, shared.server, "");
    await page.keyboard.press("Space");
    await page.getByRole("button", { name: "Options" }).click();
    // The title's first click, at full volume (6000 of 32768).
    await page.waitForFunction(() => window.heard.loud > 0, null, { timeout: 30_000 });
    assert.ok(Math.abs((await page.evaluate(() => window.heard.peak)) - 6000 / 32768) < 1e-4);
    // Every sample the worklet is given from the moment the slider moves.
    await page.evaluate(() => {
      window.afterChange = null;
      const post = MessagePort.prototype.postMessage;
      MessagePort.prototype.postMessage = function (data, ...rest) {
        if (window.afterChange && data instanceof Float32Array) {
          for (const sample of data) {
            if (sample !== 0) ++window.afterChange.loud;
            window.afterChange.peak = Math.max(window.afterChange.peak, Math.abs(sample));
          }
        }
        return post.call(this, data, ...rest);
      };
      document.getElementById("option-volume").addEventListener("input", () => (window.afterChange = { loud: 0, peak: 0 }));
    });
    await page.getByLabel("Volume").fill("40");
    // The title's next click is at 40 %, in the same run.
    await page.waitForFunction(() => window.afterChange?.loud > 0, null, { timeout: 30_000 });
    const { peak } = await page.evaluate(() => window.afterChange);
    assert.ok(Math.abs(peak - (6000 * 0.4) / 32768) < 1e-4, `loudest ${peak} after the change`);
    assert.equal(await page.evaluate(() => window.bax.state), "running");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the licence", () => {
  test("About gives the notice, outside the machine's screen, and the licence's text", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    const about = page.getByRole("button", { name: "About" });
    const view = await box(page, "#view");
    assert.ok((await about.boundingBox()).y >= view.y + view.height, "About stands over the screen");
    await about.click();
    const notice = page.getByRole("dialog");
    assert.equal(await notice.isVisible(), true);
    const text = (await notice.textContent()).replace(/\s+/g, " ");
    // The version is the desktop build's, which the test is given.
    assert.ok(text.includes(`BAX ${process.env.BAX_VERSION} `), `the notice gives no version BAX ${process.env.BAX_VERSION}`);
    for (const words of ["GNU General Public License", "version 2", "any later version", "GNU Unifont", "no warranty"])
      assert.ok(text.includes(words), `the notice says nothing of ${words}`);
    const link = notice.getByRole("link", { name: "COPYING" });
    const response = await page.request.get(new URL(await link.getAttribute("href"), page.url()).href);
    assert.equal(response.status(), 200);
    const licence = await response.text();
    assert.ok(licence.includes("GNU GENERAL PUBLIC LICENSE") && licence.includes("Version 2, June 1991"));
    await page.getByRole("button", { name: "Close" }).click();
    assert.equal(await notice.isVisible(), false);
    // Opening it never started the game, and its keys were the dialog's.
    assert.equal(await page.evaluate(() => window.bax.state), "prompt");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// The page's options set as a player left them, before the page loads.
function withOptions(options) {
  return [
    (options) => {
      for (const [name, value] of Object.entries(options)) localStorage.setItem(`bax.${name}`, value);
    },
    options,
  ];
}

// Counts the pixels of `colour` in a rectangle of the machine's dots, in
// the view (scaled as it is shown) and in the machine's own screen, inside
// the page at every frame from now on; `stop()` ends it and gives the counts.
async function watchColour(page, colour, [x1, y1, x2, y2]) {
  await page.evaluate(
    ({ colour, rect }) => {
      const r = colour >> 16;
      const g = (colour >> 8) & 0xff;
      const b = colour & 0xff;
      const count = (canvas, scale) => {
        const copy = document.createElement("canvas");
        const w = Math.round((rect[2] - rect[0] + 1) * scale);
        const h = Math.round((rect[3] - rect[1] + 1) * scale);
        copy.width = w;
        copy.height = h;
        const context = copy.getContext("2d", { willReadFrequently: true });
        context.drawImage(canvas, -rect[0] * scale, -rect[1] * scale);
        const data = context.getImageData(0, 0, w, h).data;
        let n = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] === r && data[i + 1] === g && data[i + 2] === b) ++n;
        return n;
      };
      window.watched = [];
      window.watching = true;
      const look = () => {
        const view = document.getElementById("view");
        window.watched.push({
          view: count(view, view.width / 640),
          screen: count(document.getElementById("screen"), 1),
          onsets: window.heard.onsets,
        });
        if (window.watching) requestAnimationFrame(look);
      };
      look();
    },
    { colour, rect: [x1, y1, x2, y2] },
  );
  return {
    stop: () => page.evaluate(() => ((window.watching = false), window.watched)),
    now: () => page.evaluate(() => window.watched.at(-1)),
  };
}

const RED = 0xff2020;
const AMBER = 0xffb000;
// Under the digit of a dial: the three rows below its two cells in row 15.
const underDial = (dial) => [(dialColumns[dial - 1] - 1) * 8, 240, (dialColumns[dial - 1] - 1) * 8 + 15, 242];
const clickSign = [170, 216, 201, 247];

// Until the last frame the watch of `watchColour` saw meets `predicate`.
async function watchedUntil(page, predicate) {
  await page.waitForFunction(`(${predicate})(window.watched.at(-1) ?? { view: -1, screen: -1 })`, null, { timeout: 30_000 });
}

// Until the page's trace has seen the title's sixteen tones begin.
async function titleClicked(page) {
  await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("tone ")).length >= 16, null, { timeout: 30_000 });
}

describe("the assists on the page", { concurrency: true }, () => {
  test("the selected dial's mark stands under its digit in the view, never in the machine's dots", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, ...withOptions({ showSelected: "1" }));
    await startLock(page);
    const first = await watchColour(page, RED, underDial(1));
    await watchedUntil(page, (frame) => frame.view > 0);
    assert.ok((await first.stop()).every((frame) => frame.screen === 0), "the mark is in the machine's dots");
    // Right moves it at once, though the screen itself does not change.
    await page.keyboard.press("ArrowRight");
    const second = await watchColour(page, RED, underDial(2));
    await watchedUntil(page, (frame) => frame.view > 0);
    await second.stop();
    const old = await watchColour(page, RED, underDial(1));
    await watchedUntil(page, (frame) => frame.view >= 0);
    assert.equal((await old.stop()).at(-1).view, 0, "the mark stayed under dial 1");
    // Taken off from the options, it goes at once.
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByLabel("Show the selected dial").uncheck();
    await page.keyboard.press("Escape");
    const gone = await watchColour(page, RED, underDial(2));
    await watchedUntil(page, (frame) => frame.view === 0);
    await gone.stop();
    // The screenshot is the machine's dots alone.
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByLabel("Show the selected dial").check();
    await page.keyboard.press("Escape");
    await page.keyboard.press("ArrowLeft");
    const back = await watchColour(page, RED, underDial(1));
    await watchedUntil(page, (frame) => frame.view > 0);
    await back.stop();
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Screenshot" }).click()]);
    const [shot, lock] = await pngPixels(page, [readFileSync(await download.path()), readFileSync(join(docs, "lock.png"))]);
    assert.deepEqual(shot.pixels, lock.pixels);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the click's sign lights with the beeper's tones, the title's too, and goes out", { timeout: 120_000 }, async () => {
    // Set as an earlier page kept it (seeClick, now showClick, the core's show_click): still taken.
    const { page, context, problems } = await openGame(shared.browser, shared.server, "", {}, ...withOptions({ seeClick: "1" }));
    const watch = await watchColour(page, AMBER, clickSign);
    await page.keyboard.press("Space");
    await screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials");
    // The title's clicks have all begun; the sign goes out a fifth of a
    // second after the last.
    await titleClicked(page);
    await watchedUntil(page, (frame) => frame.view === 0);
    const frames = await watch.stop();
    // Lit while the title's clicks wait in the beeper's queue and sound (at
    // least a fifth of a second each time), in one spell or a few.
    let spells = 0;
    for (let i = 0; i < frames.length; ++i) if (frames[i].view > 0 && (i === 0 || frames[i - 1].view === 0)) ++spells;
    assert.ok(spells >= 1 && spells <= 8, `the sign lit ${spells} times`);
    assert.equal(frames[0].view, 0, "the sign lit before the run");
    assert.ok(frames.every((frame) => frame.screen === 0), "the sign is in the machine's dots");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("none of them is there by default", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "");
    const click = await watchColour(page, AMBER, clickSign);
    await page.keyboard.press("Space");
    await screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials");
    await titleClicked(page);
    assert.ok((await click.stop()).every((frame) => frame.view === 0), "a click's sign by default");
    const mark = await watchColour(page, RED, underDial(1));
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowLeft");
    await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("key ")).length >= 2, null, { timeout: 30_000 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.ok((await mark.stop()).every((frame) => frame.view === 0), "a mark by default");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the opened lock is held until a key, and then the run ends as it always does", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, ...withOptions({ hold: "1" }));
    await startLock(page);
    for (const key of ["ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown"])
      await page.keyboard.press(key);
    await screenWhen(page, sameDials([1, 2, 3, 4]), "the dials 1 2 3 4");
    // The lock has opened and the page has been told: the hold has begun,
    // and a key now is the player's answer, not one for the game.
    await page.locator("#report").getByText("The lock is open").waitFor({ timeout: 30_000 });
    // Well past the opened lock's second, it is still there.
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => window.bax.state), "running");
    assert.deepEqual(dials(await readScreen(page)), [1, 2, 3, 4]);
    await page.keyboard.press("KeyA");
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.bax.status), 0);
    assert.equal(await traced(page, "key"), 7, "the answer was the game's key");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
