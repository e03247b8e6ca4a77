// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's CPU while the player thinks, beside pages that do nothing:
// Chromium's own figures over 10 s of waiting.
//
//   web/build.sh && node web/bench/idle.mjs [PAGE_DIR] [SECONDS]
//
// Three pages, each alone in a browser of its own (headless Debian
// Chromium, as the tests run it), 1300 x 860 CSS pixels:
//   empty          a page with the same canvas, 1280 x 800, drawn once
//   empty + sound  the same with a running AudioContext and a silent
//                  AudioWorklet, as any page that can sound has
//   bax            the game with no command line, started by a key and
//                  waited for until its dials show, then left alone
// For each: the page's main thread (Performance.getMetrics: TaskDuration,
// the time its tasks took; ScriptDuration, of which JavaScript and the
// game), and every process of the browser (SystemInfo.getProcessInfo: CPU
// time of the renderer, the GPU process and the rest, sound thread included).
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { dials, launchBrowser, screenWhen, servePage } from "../test/support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.argv[2] ?? process.env.BAX_PAGE_DIR ?? join(here, "..", "..", "build-web", "page");
const seconds = Number(process.argv[3] ?? 10);

const emptyPage = (sound) => `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>empty</title></head>
<body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas id="view" width="1280" height="800" style="width:1280px;height:800px"></canvas>
<script>
const c = document.getElementById("view").getContext("2d", { alpha: false });
c.fillStyle = "#888"; c.fillRect(400, 200, 480, 400);
window.ready = ${sound ? "false" : "true"};
${sound ? `addEventListener("keydown", async () => {
  const audio = new AudioContext({ sampleRate: 48000, latencyHint: "interactive" });
  const code = "registerProcessor('quiet', class extends AudioWorkletProcessor { process() { return true; } });";
  await audio.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
  new AudioWorkletNode(audio, "quiet", { numberOfInputs: 0, outputChannelCount: [1] }).connect(audio.destination);
  window.ready = audio.state === "running";
}, { once: true });` : ""}
</script></body></html>`;

async function measure(name, url, ready) {
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1300, height: 860 } });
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
  const m0 = await metrics();
  const p0 = await processes();
  const t0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const m1 = await metrics();
  const p1 = await processes();
  const wall = (Date.now() - t0) / 1000;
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
  };
}

const server = await servePage(pageDir);
const extra = createServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  response.end(emptyPage(request.url.includes("sound")));
});
await new Promise((resolve) => extra.listen(0, "127.0.0.1", resolve));
const extraUrl = `http://127.0.0.1:${extra.address().port}/`;

const results = [
  await measure("empty", extraUrl, (page) => page.waitForFunction(() => window.ready)),
  await measure("empty + sound", extraUrl + "sound", (page) => page.waitForFunction(() => window.ready)),
  // The dials are up once the title and its clicks are over.
  await measure("bax", server.url + "index.html", (page) =>
    screenWhen(page, (pixels) => dials(pixels).every((digit) => digit !== null), "the dials", 30_000)),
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
