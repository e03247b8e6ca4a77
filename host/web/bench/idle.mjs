// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's CPU while the player thinks, beside pages that do nothing:
// Chromium's own figures over 10 s of waiting.
//
//   host/web/build.sh && node host/web/bench/idle.mjs [PAGE_DIR] [SECONDS]
//
// Five pages, each alone in a browser of its own (headless Debian
// Chromium, as the tests run it), 1300 x 860 CSS pixels:
//   empty          a page with the same canvas, 1280 x 800, drawn once
//   empty + sound  the same with a running AudioContext and a silent
//                  AudioWorklet, as any page that can sound has
//   empty + look   the empty page asking for the gamepads every 15 ms,
//                  which is all a page must do to see a controller
//   bax            the game with no command line, started by a key and
//                  waited for until its dials show, then left alone
//   bax + pad      the same with a controller plugged in: a stand-in for
//                  the Gamepad API, as the tests put in, one controller
//                  in the standard mapping, its buttons and sticks at rest
// For each: the page's main thread (Performance.getMetrics: TaskDuration,
// the time its tasks took; ScriptDuration, of which JavaScript and the
// game), and every process of the browser (SystemInfo.getProcessInfo: CPU
// time of the renderer, the GPU process and the rest, sound thread included).
// For the page with the controller, how often it looked at it while the
// player thought, and then, for 30 presses of its d-pad, how long from the
// press (a button down at the page's next look) to the key in the game's
// trace.
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { dials, launchBrowser, screenWhen, servePage } from "../test/support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.argv[2] ?? process.env.BAX_PAGE_DIR ?? join(here, "..", "..", "..", "build-web", "page");
const seconds = Number(process.argv[3] ?? 10);

const emptyPage = (sound, timer) => `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>empty</title></head>
<body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas id="view" width="1280" height="800" style="width:1280px;height:800px"></canvas>
<script>
const c = document.getElementById("view").getContext("2d", { alpha: false });
c.fillStyle = "#888"; c.fillRect(400, 200, 480, 400);
window.ready = ${sound ? "false" : "true"};
${timer ? "setInterval(() => navigator.getGamepads(), 15);" : ""}
${sound ? `addEventListener("keydown", async () => {
  const audio = new AudioContext({ sampleRate: 48000, latencyHint: "interactive" });
  const code = "registerProcessor('quiet', class extends AudioWorkletProcessor { process() { return true; } });";
  await audio.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
  new AudioWorkletNode(audio, "quiet", { numberOfInputs: 0, outputChannelCount: [1] }).connect(audio.destination);
  window.ready = audio.state === "running";
}, { once: true });` : ""}
</script></body></html>`;

// The stand-in controller: getGamepads() counts its calls, and gives a
// button pushed into window.pressed down for exactly one look.
function standIn() {
  window.looks = 0;
  window.pressed = [];
  const button = () => ({ pressed: false, touched: false, value: 0 });
  const pad = { id: "bench controller", index: 0, connected: true, mapping: "standard", timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button) };
  Object.defineProperty(Navigator.prototype, "getGamepads", {
    configurable: true,
    value: () => {
      ++window.looks;
      if (window.pressed.length === 0) return [pad, null, null, null];
      const buttons = pad.buttons.slice();
      for (const index of window.pressed.splice(0)) buttons[index] = { pressed: true, touched: true, value: 1 };
      return [{ ...pad, buttons }, null, null, null];
    },
  });
  addEventListener("load", () => dispatchEvent(new Event("gamepadconnected")));
}

// Presses the d-pad's down 30 times, one press about a tenth of a second, and
// gives the milliseconds from each press to the key it gave, by the page's
// own clock (the trace's nanoseconds are the page's performance.now()).
async function dpadToKey(page) {
  return page.evaluate(async () => {
    window.baxTrace = window.baxTrace ?? [];
    const delays = [];
    for (let i = 0; i < 30; ++i) {
      const keys = window.baxTrace.filter((line) => line.startsWith("key ")).length;
      const at = performance.now();
      window.pressed.push(13);
      for (;;) {
        const lines = window.baxTrace.filter((line) => line.startsWith("key "));
        if (lines.length > keys) {
          delays.push(Number(lines[keys].split(" ")[1]) / 1e6 - at);
          break;
        }
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      // At no set time after the page's last look.
      await new Promise((resolve) => setTimeout(resolve, 100 + 20 * Math.random()));
    }
    return delays.sort((a, b) => a - b);
  });
}

async function measure(name, url, ready, setUp = null) {
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1300, height: 860 } });
  if (setUp) await context.addInitScript(setUp);
  const page = await context.newPage();
  await page.goto(url);
  await page.keyboard.press("Space");
  await ready(page);
  // Whatever the start left behind settles first.
  await page.waitForTimeout(2000);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const system = await browser.newBrowserCDPSession();
  const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const processes = async () => {
    const { processInfo } = await system.send("SystemInfo.getProcessInfo");
    const byType = {};
    for (const process of processInfo) byType[process.type] = (byType[process.type] ?? 0) + process.cpuTime;
    return byType;
  };
  const looks0 = await page.evaluate(() => window.looks ?? 0);
  const m0 = await metrics();
  const p0 = await processes();
  const t0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const m1 = await metrics();
  const p1 = await processes();
  const wall = (Date.now() - t0) / 1000;
  const looks = ((await page.evaluate(() => window.looks ?? 0)) - looks0) / wall;
  const delays = setUp ? await dpadToKey(page) : null;
  await browser.close();
  const share = (value) => (100 * value) / wall;
  const cpu = {};
  let total = 0;
  for (const type of Object.keys(p1)) {
    cpu[type] = share(p1[type] - (p0[type] ?? 0));
    total += cpu[type];
  }
  return {
    name,
    task: share(m1.TaskDuration - m0.TaskDuration),
    script: share(m1.ScriptDuration - m0.ScriptDuration),
    renderer: cpu.renderer ?? 0,
    gpu: cpu.GPU ?? cpu.gpu ?? 0,
    total,
    cpu,
    looks,
    delays,
  };
}

const server = await servePage(pageDir);
const extra = createServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  response.end(emptyPage(request.url.includes("sound"), request.url.includes("timer")));
});
await new Promise((resolve) => extra.listen(0, "127.0.0.1", resolve));
const extraUrl = `http://127.0.0.1:${extra.address().port}/`;

const results = [
  await measure("empty", extraUrl, (page) => page.waitForFunction(() => window.ready)),
  await measure("empty + sound", extraUrl + "sound", (page) => page.waitForFunction(() => window.ready)),
  // What looking at a controller every 15 ms costs by itself: the floor of
  // any page that must take a d-pad press within a 60th of a second.
  await measure("empty + look", extraUrl + "timer", (page) => page.waitForFunction(() => window.ready)),
  // The dials are up once the title and its clicks are over.
  await measure("bax", server.url + "index.html", (page) =>
    screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials", 30_000)),
  // The trace is kept for the presses' keys after the idle spell.
  await measure("bax + pad", server.url + "index.html", (page) =>
    screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials", 30_000),
  { content: `window.baxTrace = []; (${standIn})();` }),
];
await server.close();
await new Promise((resolve) => extra.close(resolve));

const pad = (text, width) => String(text).padEnd(width);
const percent = (value) => `${value.toFixed(2)} %`;
console.log(`CPU over ${seconds} s of waiting, in per cent of one core:`);
console.log(`${pad("page", 15)}${pad("main thread", 13)}${pad("of it script", 14)}${pad("renderer", 10)}${pad("GPU", 10)}all processes`);
for (const r of results) {
  if (process.env.BAX_BENCH_DETAIL) console.log(r.name, r.cpu);
  console.log(`${pad(r.name, 15)}${pad(percent(r.task), 13)}${pad(percent(r.script), 14)}${pad(percent(r.renderer), 10)}${pad(percent(r.gpu), 10)}${percent(r.total)}`);
}
for (const r of results.filter((r) => r.delays)) {
  const median = r.delays[Math.floor(r.delays.length / 2)];
  console.log(`${r.name}: the controller looked at ${r.looks.toFixed(1)} times a second while waiting; ` +
      `d-pad press to key, median ${median.toFixed(1)} ms, max ${r.delays.at(-1).toFixed(1)} ms (${r.delays.length} presses)`);
}
