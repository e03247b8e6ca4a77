// SPDX-License-Identifier: GPL-2.0-or-later
// The page in Japanese, as a player with a Japanese browser meets it
// (navigator.languages ["ja-JP"], as a context in the ja-JP locale gives):
// the help line, How to play, Options and the end of a run in Japanese, in
// Japanese order; the dials spoken in Japanese from a live region whose
// language is Japanese; and the Language option over the browser's, both
// ways round, for the page's words and the game's alike.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { liveRegionSays, openGame, sameDials, screenWhen, sharedBrowser } from "./support.mjs";

const shared = sharedBrowser();

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const japanese = { locale: "ja-JP" };

// Screenshots for a person to look at, when BAX_SHOTS names a folder.
async function shot(page, name) {
  if (process.env.BAX_SHOTS) await page.screenshot({ path: `${process.env.BAX_SHOTS}/${name}.png` });
}

const words = async (locator) => (await locator.innerText()).replace(/\s+/g, " ");

// The language an element is read in: its own lang, or its nearest
// ancestor's, as a screen reader takes it.
async function languageOf(cdp, backendNodeId) {
  const { object } = await cdp.send("DOM.resolveNode", { backendNodeId });
  const { result } = await cdp.send("Runtime.callFunctionOn", {
    objectId: object.objectId,
    functionDeclaration: "function () { return this.closest('[lang]')?.lang ?? ''; }",
    returnByValue: true,
  });
  return result.value;
}

// The seven-key solve of 1234 by the on-screen keys.
async function solveByTouch(page) {
  const pad = (name) => page.getByRole("button", { name, exact: true });
  for (const [name, dials] of [["下", [1, 3, 4, 5]], ["右", null], ["下", [1, 2, 4, 5]], ["右", null],
                               ["下", [1, 2, 3, 5]], ["右", null], ["下", null]]) {
    await pad(name).tap();
    if (dials) await screenWhen(page, sameDials(dials), `the dials ${dials}`);
  }
}

describe("a Japanese browser", { concurrency: true }, () => {
  test("reads the help line, How to play, Options and the run's end in Japanese on a phone", { timeout: 180_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", { ...phone, ...japanese });
    assert.deepEqual(await page.evaluate(() => [navigator.languages[0], document.documentElement.lang]), ["ja-JP", "ja"]);
    // The help line, as the phone's player reads it: its buttons, not keys.
    const help = await words(page.locator("#help"));
    for (const text of ["錠前に隠された4桁の組み合わせ番号を当ててください。", "← → ボタンでダイヤルを選び、↑ ↓ ボタンで回します。",
                        "ほかのどれかのダイヤルと同じになったという意味です"])
      assert.ok(help.includes(text), help);
    assert.ok(!help.includes("キーでダイヤル"), help);
    assert.equal(await page.locator("#prompt").innerText(), "タップして始めます");
    await shot(page, "ja-phone-help");

    // How to play, with its worked example.
    await page.getByRole("button", { name: "遊び方" }).tap();
    const how = page.getByRole("dialog", { name: "遊び方" });
    await how.waitFor();
    const rules = await words(how);
    for (const text of ["隠された4桁の組み合わせ番号を当ててください。", "← と → のボタンでダイヤルを選び",
                        "たとえば組み合わせ番号が 1 2 3 4 で、ダイヤルが 2 3 4 5 のときは",
                        "ダイヤル2を選んで下に回し、2にします。ダイヤル1と同じく数字から 0 進んでいるので、カチッと鳴ります。",
                        "アドレスに組み合わせ番号を付けて遊ぶと（?1234）、錠前はカチッと鳴りません。",
                        "「カチッという音を振動で知らせる」"])
      assert.ok(rules.includes(text), `no "${text}" in ${rules}`);
    await shot(page, "ja-phone-how-to-play");
    await how.getByRole("button", { name: "閉じる" }).tap();

    // Options: the core's settings and the page's own, and the language.
    await page.getByRole("button", { name: "オプション" }).tap();
    const options = page.getByRole("dialog", { name: "このページのオプション" });
    await options.waitFor();
    for (const label of ["カチッという音を画面に表示", "選んだダイヤルに印を付ける", "ダイヤルを読み上げる", "音量", "カチッという音を振動で知らせる"])
      assert.equal(await options.getByLabel(label).count(), 1, label);
    const language = options.getByLabel("言語");
    assert.equal(await language.inputValue(), "");
    assert.deepEqual(await language.locator("option").allInnerTexts(), ["ブラウザーの言語", "English", "日本語"]);
    await shot(page, "ja-phone-options");
    await options.getByRole("button", { name: "閉じる" }).tap();

    // A run to its end: the turns and the time first, as Japanese puts them.
    await page.locator("#stage").tap();
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    await solveByTouch(page);
    await page.waitForFunction(() => window.bax.state === "ended", null, { timeout: 30_000 });
    const report = await page.locator("#report").innerText();
    const [, turns, seconds] = report.match(/^(\d+)回、(\d+\.\d)秒で錠前が開きました。/m) ?? [];
    assert.equal(turns, "4", report);
    assert.match(report, new RegExp(`このブラウザーでの練習の最高記録：4回、${seconds.replace(".", "\\.")}秒。回数も時間も新記録です！`));
    const again = page.getByRole("button", { name: "もう一度" });
    assert.equal(await again.isVisible(), true);
    // On one line in the pad's middle: a Japanese word is never cut in two.
    const lines = await again.evaluate((button) => {
      const range = document.createRange();
      range.selectNodeContents(button);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    });
    assert.equal(lines, 1, "Play again's words broke over lines");
    await shot(page, "ja-phone-end");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("hears the dials in Japanese from a live region in Japanese", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", japanese,
                                                       () => localStorage.setItem("bax.speak", "1"));
    const cdp = await context.newCDPSession(page);
    await page.keyboard.press("Space");
    await screenWhen(page, sameDials([2, 3, 4, 5]), "the dials 2 3 4 5");
    const region = await liveRegionSays(page, cdp, "ダイヤル 2 3 4 5、ダイヤル1を選択");
    await page.keyboard.press("ArrowRight");
    await liveRegionSays(page, cdp, "ダイヤル2、3");
    await page.keyboard.press("ArrowDown");
    await liveRegionSays(page, cdp, "2");
    // The region of the accessibility tree is an element in Japanese.
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const status = nodes.find((node) => node.role?.value === "status" && !node.ignored);
    assert.equal(await languageOf(cdp, status.backendDOMNodeId), "ja");
    assert.equal(region.live, "polite");
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe("the Language option", { concurrency: true }, () => {
  test("English over a Japanese browser, at once and for the game's words too", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", japanese,
                                                       () => localStorage.setItem("bax.speak", "1"));
    const cdp = await context.newCDPSession(page);
    await page.keyboard.press("Space");
    await liveRegionSays(page, cdp, "ダイヤル 2 3 4 5、ダイヤル1を選択");
    await page.getByRole("button", { name: "オプション" }).click();
    await page.getByLabel("言語").selectOption("en");
    // The page at once: its dialog, its buttons and its language.
    await page.getByRole("dialog", { name: "Options of this page" }).waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
    assert.ok((await words(page.locator("#help"))).includes("The ← → keys pick a dial"));
    await page.keyboard.press("Escape");
    // And the game's words from the next key on.
    await page.keyboard.press("ArrowRight");
    await liveRegionSays(page, cdp, "Dial 2, 3");
    // Remembered: the next visit is in English too.
    await page.reload();
    await page.waitForFunction(() => window.bax.loaded && document.documentElement.lang === "en", null, { timeout: 60_000 });
    assert.equal(await page.getByRole("button", { name: "How to play" }).count(), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("Japanese over an English browser", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", { locale: "en-US" },
                                                       () => localStorage.setItem("bax.language", "ja"));
    assert.equal(await page.evaluate(() => document.documentElement.lang), "ja");
    assert.equal(await page.locator("#prompt").innerText(), "キーを押すか、クリックして始めます");
    await page.getByRole("button", { name: "オプション" }).click();
    assert.equal(await page.getByLabel("言語").inputValue(), "ja");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a language kept that the catalogue lacks is the browser's, on the page as in its Options", { timeout: 120_000 }, async () => {
    const { page, context, problems } = await openGame(shared.browser, shared.server, "?1234", japanese,
                                                       () => localStorage.setItem("bax.language", "fr"));
    await page.waitForFunction(() => window.bax.loaded && document.documentElement.lang === "ja", null, { timeout: 60_000 });
    await page.getByRole("button", { name: "オプション" }).click();
    assert.equal(await page.getByLabel("言語").inputValue(), "");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
