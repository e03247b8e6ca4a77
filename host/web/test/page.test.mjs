// SPDX-License-Identifier: GPL-2.0-or-later
// The web page in headless Chromium: the prompt, the title, the lock, the
// keys, the solve, the end and the sound, read off the page and its canvas.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  barEnd,
  cellScore,
  countColour,
  desktopViewport,
  dials,
  loaded,
  lockOpened,
  openGame,
  box,
  overlaps,
  pageDir,
  readScreen,
  recordTitleRows,
  rowScreen,
  sameDials,
  traced,
  screenWhen,
  sharedBrowser,
  showsText,
  viewScaling,
  WHITE,
} from "./support.mjs";

const BLACK = 0x000000;

const shared = sharedBrowser();


// The page's own account of itself (window.bax), what it sounded, the
// tones its trace saw begin, and its notices.
async function pageState(page) {
  return page.evaluate(() => ({
    ...window.bax,
    soundFrames: window.heard.frames,
    loudFrames: window.heard.loud,
    onsets: window.heard.onsets,
    tones: window.baxTrace.filter((line) => line.startsWith("tone ")).length,
    prompt: document.getElementById("prompt").hidden ? null : document.getElementById("prompt").textContent,
    endShown: !document.getElementById("end").hidden,
    scrollX: window.scrollX,
    scrollY: window.scrollY,
  }));
}

// Two repaints of the page: whatever a key did is on the canvas by then.
async function settle(page) {
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
}

// The recorded rows once they hold the title and, after it, something else
// (the lock): waits for them; fails after 30 s.
async function titleRecorded(page, what) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const rows = (await page.evaluate(() => window.titleRows)).map(rowScreen);
    const shown = rows.findIndex(titleShown);
    if (shown >= 0 && rows.slice(shown).some((row) => !titleShown(row) && leftBracketColumn(row) === null)) return rows;
    assert.ok(Date.now() < deadline, `${what} and its end were never written`);
    await page.waitForTimeout(50);
  }
}

// Where the title's left bracket stands in row 12, or null.
function leftBracketColumn(pixels) {
  for (let column = 30; column <= 40; ++column)
    if (cellScore(pixels, 12, column, "［", WHITE).matches) return column;
  return null;
}

const titleShown = (pixels) =>
  showsText(pixels, 12, 37, "Ｂ Ａ Ｘ", WHITE) &&
  showsText(pixels, 14, 32, "     Ver.1.00     ", WHITE) &&
  showsText(pixels, 15, 32, "QUIMBEL & ZEPH-lab", WHITE);

// The piece beside the right post that slides out with the bar.
const piece = [330, 124, 365, 139];

describe("before the run", () => {
  test("a game that cannot be loaded says why, its words filled", { timeout: 120_000 }, async () => {
    const context = await shared.browser.newContext({ viewport: desktopViewport });
    await context.route("**/bax.js", (route) => route.abort());
    const page = await context.newPage();
    await page.goto(shared.server.url + "index.html?1234", { timeout: 60_000 });
    const report = page.locator("#report-run");
    await report.waitFor({ state: "visible", timeout: 30_000 });
    assert.equal(await report.innerText(), "The game stopped: bax.js did not load");
    await context.close();
  });

  test("the page prompts for a key and fetches nothing but its own files", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    const fetched = [];
    page.on("request", (request) => fetched.push(request.url()));
    await page.reload();
    await loaded(page);
    // Left alone, the page waits: the run starts only for the player.
    await page.waitForTimeout(500);
    const state = await pageState(page);
    assert.equal(state.prompt, "Press a key or click to start");
    assert.equal(state.state, "prompt");
    assert.equal(state.endShown, false);
    assert.equal(countColour(await readScreen(page), 0, 0, 639, 399, BLACK), 640 * 400);
    assert.deepEqual(
      fetched.filter((url) => !url.startsWith(shared.server.url) && !url.startsWith("data:")),
      [],
    );
    const modules = readdirSync(join(pageDir, "page")).map((name) => "/page/" + name);
    assert.ok(modules.length > 0, "no modules of the page's script");
    assert.deepEqual([...new Set(fetched.map((url) => new URL(url).pathname))].sort(),
                     ["/bax.js", "/bax.wasm", "/index.html", ...modules].sort());
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the screen fills its room: at a whole scale where one fills most of it, else sharp bilinear", { timeout: 120_000 }, async () => {
    // [viewport width, height, device pixel ratio, the whole scale expected
    // in device pixels, or 0 for the room filled at a fractional scale]
    const cases = [
      [1300, 860, 1, 2],
      [1280, 850, 1, 2],
      [1279, 850, 1, 0],
      [1300, 800, 1, 0],
      [1920, 1300, 1, 3],
      [2560, 1600, 1, 3],
      [500, 400, 1, 0],
      [700, 520, 2, 2],
      [1000, 600, 2, 0],
      [700, 480, 1.5, 0],
      [1000, 730, 1.5, 2],
    ];
    for (const ratio of new Set(cases.map((c) => c[2]))) {
      // The whole screen always (Show the whole screen), which a room too
      // small for it at its own size would otherwise frame.
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", { deviceScaleFactor: ratio },
          () => localStorage.setItem("bax.wholeScreen", "1"));
      await page.mouse.click(20, 20);
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      for (const [width, height, , scale] of cases.filter((c) => c[2] === ratio)) {
        const what = `${width} x ${height} at ${ratio}`;
        await page.setViewportSize({ width, height });
        await settle(page);
        const seen = await viewScaling(page);
        const { device, css, stage } = seen;
        assert.equal(seen.rendering, "pixelated", what);
        // One of the view's pixels for each of the display's, as near as the
        // browser's layout unit (1/64 of a CSS pixel) comes.
        const unit = ratio / 64 + 0.01;
        assert.ok(Math.abs(css.width * ratio - device.width) < unit, `${what}: ${css.width} CSS px`);
        assert.ok(Math.abs(css.height * ratio - device.height) < unit, `${what}: ${css.height} CSS px`);
        // Inside its room, and never scrolling the page.
        assert.ok(css.x >= stage.x - 0.01 && css.x + css.width <= stage.x + stage.width + 0.01, what);
        assert.ok(css.y >= stage.y - 0.01 && css.y + css.height <= stage.y + stage.height + 0.01, what);
        assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0], what);
        const room = Math.min((stage.width * ratio) / 640, (stage.height * ratio) / 400);
        if (scale > 0) {
          assert.deepEqual([device.width, device.height], [640 * scale, 400 * scale], what);
          assert.equal(seen.nearest, 0, `${what}: not the machine's dots at scale ${scale}`);
          assert.ok(scale / room >= 0.75, `${what}: scale ${scale} in a room of ${room}`);
        } else {
          // The room filled on the side that limits it, in even dots: as the
          // browser's bilinear weights are coarse, a few levels off, where
          // nearest-neighbour would be far off and bilinear from the dots
          // themselves blurred.
          assert.ok(Math.abs(device.width / 640 - room) * 640 < 1.01, `${what}: ${device.width} for ${room}`);
          assert.ok(Math.floor(room) / room < 0.75 || room < 1, `${what}: a room of ${room}`);
          assert.ok(seen.sharp <= 32, `${what}: ${seen.sharp} from the dots scaled sharp bilinear`);
        }
      }
      assert.deepEqual(problems, []);
      await context.close();
    }
  });
});

describe("a game of ?1234, from the prompt to the end", () => {
  let page;
  let context;
  let problems;

  before(async () => {
    ({ page, context, problems } = await openGame(shared.browser, shared.server, "?1234"));
    await recordTitleRows(page);
  });
  after(async () => {
    await context?.close();
  });

  test("the first key starts the run and never reaches the game", { timeout: 120_000 }, async () => {
    // Held, so that the key repeats too.
    await page.keyboard.down("ArrowDown");
    await page.keyboard.down("ArrowDown");
    await page.keyboard.down("ArrowDown");
    await page.keyboard.up("ArrowDown");
    const state = await pageState(page);
    assert.equal(state.state, "running");
    assert.equal(state.prompt, null);
  });

  test("the title shows while the picture loads, its brackets closing in", { timeout: 120_000 }, async () => {
    // Every frame the page wrote since the run began.
    const rows = await titleRecorded(page, "the title");
    const columns = [];
    for (const row of rows) {
      const column = leftBracketColumn(row);
      if (column !== null && columns.at(-1) !== column) columns.push(column);
    }
    // The bracket steps right, one column for every 500 values read.
    assert.ok(columns.length >= 3, `the bracket stood at ${columns}`);
    assert.deepEqual(columns, [...columns].sort((a, b) => a - b));
  });

  test("the lock shows the dials 2, 3, 4, 5", { timeout: 120_000 }, async () => {
    const pixels = await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    assert.ok(countColour(pixels, ...barEnd, WHITE) > 0, "the bar's end is there");
    assert.ok(countColour(pixels, ...piece, WHITE) > 0, "the piece is there");
    // The start key, had the game seen it, would have turned the first dial.
    await page.waitForTimeout(300);
    assert.deepEqual(dials(await readScreen(page)), [2, 3, 4, 5]);
    // A combination on the command line keeps the lock silent.
    const state = await pageState(page);
    assert.equal(state.loudFrames, 0);
  });

  test("keys that are not the game's turn nothing, and the page holds still", { timeout: 120_000 }, async () => {
    await page.evaluate(() => {
      window.held = {};
      addEventListener("keydown", (event) => {
        window.held[event.code + (event.ctrlKey ? "+ctrl" : "") + (event.altKey ? "+alt" : "")] =
          event.defaultPrevented;
      });
    });
    const cdp = await context.newCDPSession(page);
    // Numpad 8 with Num Lock off: the browser calls it an up arrow.
    const numpadUpArrow = async () => {
      const key = { code: "Numpad8", key: "ArrowUp", windowsVirtualKeyCode: 38, location: 3 };
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
    };
    const presses = [
      ["Control+ArrowUp", () => page.keyboard.press("Control+ArrowUp")],
      ["Alt+ArrowUp", () => page.keyboard.press("Alt+ArrowUp")],
      ["Control+ArrowRight", () => page.keyboard.press("Control+ArrowRight")],
      ["Alt+ArrowLeft", () => page.keyboard.press("Alt+ArrowLeft")],
      ["Numpad8", () => page.keyboard.press("Numpad8")],
      ["Numpad8 without Num Lock", numpadUpArrow],
      ["Enter", () => page.keyboard.press("Enter")],
      ["Escape", () => page.keyboard.press("Escape")],
      ["F1", () => page.keyboard.press("F1")],
    ];
    for (const [what, press] of presses) {
      await press();
      await settle(page);
      assert.deepEqual(dials(await readScreen(page)), [2, 3, 4, 5], what);
    }
    // The game was listening all along, still at its first dial: up turns it.
    await page.keyboard.press("ArrowUp");
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
    await page.keyboard.press("ArrowDown");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "dial 1 turned back");

    const held = await page.evaluate(() => window.held);
    for (const code of ["ArrowUp+ctrl", "ArrowUp+alt", "ArrowRight+ctrl", "ArrowLeft+alt", "ArrowUp", "ArrowDown"])
      assert.equal(held[code], true, `${code} was left to the browser`);
    for (const code of ["Enter", "Escape", "F1", "Numpad8"])
      assert.equal(held[code], true, `${code} was left to the browser`);
    const state = await pageState(page);
    assert.equal(state.state, "running");
    assert.deepEqual([state.scrollX, state.scrollY], [0, 0]);
  });

  test("the seven-key solve opens the lock, and the view keeps it when the run has ended", { timeout: 120_000 }, async () => {
    const steps = [
      ["ArrowDown", [1, 3, 4, 5]],
      ["ArrowRight", [1, 3, 4, 5]],
      ["ArrowDown", [1, 2, 4, 5]],
      ["ArrowRight", [1, 2, 4, 5]],
      ["ArrowDown", [1, 2, 3, 5]],
      ["ArrowRight", [1, 2, 3, 5]],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      await settle(page);
      await screenWhen(page, sameDials(expected), `${expected} after ${key}`);
    }
    // When the bar's end first shows empty and when the run ends, seen in
    // the page at every repaint.
    await page.evaluate((rect) => {
      const context = document.getElementById("screen").getContext("2d");
      window.openedAt = null;
      window.endedAt = null;
      const look = () => {
        const [x1, y1, x2, y2] = rect;
        const data = context.getImageData(x1, y1, x2 - x1 + 1, y2 - y1 + 1).data;
        let white = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) ++white;
        if (white === 0 && window.openedAt === null) window.openedAt = performance.now();
        if (window.bax.state === "ended") window.endedAt = performance.now();
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, barEnd);
    await page.keyboard.press("ArrowDown");
    const opened = await screenWhen(page, lockOpened, "the opened lock");
    assert.deepEqual(dials(opened), [1, 2, 3, 4]);
    assert.equal(countColour(opened, ...piece, WHITE), 0, "the piece has moved out");
    if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/opened.png` });

    await page.waitForFunction(() => window.bax.state === "ended" && window.endedAt !== null, null, { timeout: 30_000 });
    // The opened lock stays a while (the opening's pause of about a second)
    // before the run ends.
    const { openedAt, endedAt } = await page.evaluate(() => ({ openedAt: window.openedAt, endedAt: window.endedAt }));
    assert.ok(openedAt !== null && endedAt - openedAt >= 500, `the run ended ${endedAt - openedAt} ms after the opening`);
    const state = await pageState(page);
    assert.equal(state.status, 0);
    assert.equal(state.endShown, true);
    // The game's last screen stays in view: not the machine's after the
    // program, whose graphics are gone.
    const end = await readScreen(page);
    assert.ok(lockOpened(end), "the opened lock is gone");
    assert.deepEqual(dials(end), [1, 2, 3, 4]);
    assert.deepEqual(problems, []);
  });

  test("the end tells the turns and the time beside the best, under the screen", { timeout: 120_000 }, async () => {
    const report = page.locator("#report");
    assert.equal(await report.isVisible(), true);
    // Read as words: the page keeps a number and its unit on one line.
    const text = (await report.innerText()).replace(/\u00a0/g, " ");
    const [, turns, seconds] = text.match(/^The lock is open: (\d+) turns in (\d+\.\d) s\.$/m) ?? [];
    // The four up and down keys of the solve and the two turns before it,
    // within the test's time.
    assert.equal(turns, "6", text);
    assert.ok(Number(seconds) < 120, text);
    // This browser had no best before: these are its first, at practice
    // (the address gave the combination), kept apart from a random lock's.
    assert.match(text, new RegExp(`^Best in this browser at practice: 6 turns, ${seconds.replace(".", "\\.")} s\\. A new best for turns and time!$`, "m"));
    assert.deepEqual(await page.evaluate(() => [localStorage.getItem("bax.practiceBestTurns"),
                                               localStorage.getItem("bax.practiceBestSeconds"),
                                               localStorage.getItem("bax.bestTurns")]),
        ["6", String(Number(seconds)), null]);
    // Outside the machine's screen.
    const view = await box(page, "#view");
    for (const selector of ["#end", "#again"]) {
      const where = await box(page, selector);
      assert.ok(where && !overlaps(where, view), `${selector} stands over the screen`);
    }
    // Ready for the player's one key or click.
    assert.equal(await page.evaluate(() => document.activeElement.id), "again");
    if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/end.png` });
  });

  test("Play again starts the next run at once, with its sound", { timeout: 120_000 }, async () => {
    // The next run has no command line, so that its title clicks.
    await page.evaluate(() => history.replaceState(null, "", "index.html"));
    // The title's rows recorded afresh, from before the next run begins.
    await page.evaluate(() => (window.titleRows = []));
    await page.getByRole("button", { name: "Play again" }).click();
    await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
    const state = await pageState(page);
    assert.equal(state.prompt, null, "the prompt came back");
    assert.equal(state.endShown, false);
    await titleRecorded(page, "the title of the next run");
    await screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials of the next run");
    await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("tone ")).length >= 16, null, { timeout: 30_000 });
    await page.waitForFunction(() => window.heard.onsets > 0, null, { timeout: 30_000 });
    assert.deepEqual(problems, []);
  });
});

describe("the best in this browser", { concurrency: true }, () => {
  // [what this browser kept before at practice, what it keeps after a solve
  // of ?1234 in 4 turns (null: the solve's own time), whether each is new,
  // and the key or click that plays again]. A random lock's bests stay as
  // they were.
  const cases = [
    [{}, { turns: "4", seconds: null }, ["turns", "time"], "click"],
    [{ practiceBestTurns: "3", practiceBestSeconds: "0" }, { turns: "3", seconds: "0" }, [], "Enter"],
    [{ practiceBestTurns: "9", practiceBestSeconds: "0" }, { turns: "4", seconds: "0" }, ["turns"], "Space"],
    [{ practiceBestTurns: "4", practiceBestSeconds: "9999", bestTurns: "2" }, { turns: "4", seconds: null }, ["time"], "click"],
    [{ practiceBestTurns: "many", practiceBestSeconds: "" }, { turns: "4", seconds: null }, ["turns", "time"], "Enter"],
  ];
  for (const [kept, expected, news, again] of cases) {
    test(`${JSON.stringify(kept)}, played again by ${again}`, { timeout: 120_000 }, async () => {
      const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, (kept) => {
        if (sessionStorage.getItem("kept")) return;
        sessionStorage.setItem("kept", "1");
        for (const [name, value] of Object.entries(kept)) localStorage.setItem(`bax.${name}`, value);
      }, kept);
      await page.mouse.click(20, 20);
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
      for (const key of ["ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown"])
        await page.keyboard.press(key);
      await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
      const text = (await page.locator("#report").innerText()).replace(/\u00a0/g, " ");
      const seconds = text.match(/ in (\d+\.\d) s\./)[1];
      const turns = expected.turns;
      const best = expected.seconds ?? String(Number(seconds));
      const [shownBest] = text.match(/^Best in this browser at practice: .*$/m);
      const newWords = news.length > 0 ? ` A new best for ${news.join(" and ")}!` : "";
      assert.equal(shownBest, `Best in this browser at practice: ${turns} turns, ${Number(best).toFixed(1)} s.${newWords}`);
      assert.deepEqual(await page.evaluate(() => [localStorage.getItem("bax.practiceBestTurns"),
                                                 localStorage.getItem("bax.practiceBestSeconds")]),
          [turns, best]);
      assert.equal(await page.evaluate(() => localStorage.getItem("bax.bestTurns")), kept.bestTurns ?? null);
      if (again === "click") await page.getByRole("button", { name: "Play again" }).click();
      else await page.keyboard.press(again);
      await page.waitForFunction(() => window.bax.state === "running", null, { timeout: 30_000 });
      await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5 again");
      // The key that played again is not the game's: the first dial is still 2.
      assert.equal(await traced(page, "key"), 7);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe("the browser's own shortcuts", () => {
  test("Ctrl+R, Ctrl+F and Ctrl+L are left to the browser before, during and after the run", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234");
    // Heard after the page's own listener: whether it kept the browser from acting.
    await page.evaluate(() => {
      window.shortcuts = [];
      addEventListener("keydown", (event) => {
        if (event.ctrlKey && event.key !== "Control") window.shortcuts.push([event.code, event.defaultPrevented]);
      });
    });
    const shortcuts = ["KeyR", "KeyF", "KeyL"];
    const leftToTheBrowser = async (when) => {
      for (const code of shortcuts) await page.keyboard.press(`Control+${code}`);
      assert.deepEqual(await page.evaluate(() => window.shortcuts.splice(0)), shortcuts.map((code) => [code, false]), when);
    };
    await leftToTheBrowser("at the prompt");
    assert.equal(await page.evaluate(() => window.bax.state), "prompt", "a shortcut started the run");
    await page.keyboard.press("Space");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    await leftToTheBrowser("in the game");
    // The game's keys are still its own, and no shortcut turned a dial.
    await page.keyboard.press("ArrowUp");
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
    for (const key of ["ArrowDown", "ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight"])
      await page.keyboard.press(key);
    await leftToTheBrowser("before the last turn");
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    await leftToTheBrowser("after the run");
    assert.equal(await page.evaluate(() => window.bax.state), "ended", "a shortcut played again");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the command line is the address after ?", { concurrency: true }, () => {
  // [query, the dials it starts with]
  const cases = [
    ["?%39%38%37%36", [0, 9, 8, 7]],
    ["?12", [2, 3, 1, 1]],
    ["?%20%207x", [8, 1, 1, 1]],
    ["?abcd", [1, 1, 1, 1]],
  ];
  for (const [query, expected] of cases) {
    test(query, { timeout: 120_000 }, async () => {
      const { page, context } = await openGame(shared.browser, shared.server, query);
      await page.mouse.click(20, 20);
      await screenWhen(page, sameDials(expected), `${expected}`);
      await context.close();
    });
  }
});

describe("sound", { concurrency: true }, () => {
  test("with no command line the title clicks eight times, two ticks a click", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "");
    await page.keyboard.press("Space");
    await screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials");
    // The last click may still be on its way out of the sound device.
    // Every tone the beeper began is in the page's trace once the dials show.
    await page.waitForFunction(() => window.baxTrace.filter((line) => line.startsWith("tone ")).length >= 16, null, { timeout: 30_000 });
    const state = await pageState(page);
    assert.ok(state.soundFrames > 0, "the sound device never pulled");
    // Every tone of the eight clicks began; a page whose thread a busy
    // machine held up passes over what it could not play in time, so the
    // speaker may have sounded fewer of them.
    assert.equal(state.tones, 16);
    assert.ok(state.onsets >= 1 && state.onsets <= 16, `${state.onsets} tones heard`);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a browser without Web Audio plays the game in silence", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", {}, () => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.keyboard.press("Space");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    await page.keyboard.press("ArrowUp");
    await screenWhen(page, sameDials([3, 3, 4, 5]), "dial 1 turned up");
    assert.equal((await pageState(page)).soundFrames, 0);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
