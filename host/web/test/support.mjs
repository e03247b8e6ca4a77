// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's tests share: a static server for the built page, Debian's
// Chromium driven by playwright-core, and the machine's screen read back
// off the canvas as text cells and compared with Unifont's glyphs.
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { delimiter, dirname, extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
export const pageDir = process.env.BAX_PAGE_DIR ?? join(here, "..", "..", "..", "build-web", "page");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
};

// Serves the page's folder on 127.0.0.1 and counts every request, so that a
// test can tell that nothing was fetched from anywhere else.
export async function servePage(dir = pageDir) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    requests.push(path);
    const file = normalize(join(dir, path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(normalize(dir) + sep) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function findChromium() {
  if (process.env.BAX_CHROMIUM) return process.env.BAX_CHROMIUM;
  // Debian's /usr/bin/chromium is a script around the browser itself.
  if (existsSync("/usr/lib/chromium/chromium")) return "/usr/lib/chromium/chromium";
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    const candidate = join(dir, "chromium");
    if (dir && existsSync(candidate)) return candidate;
  }
  throw new Error("chromium not found: install Debian's chromium or set BAX_CHROMIUM");
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    timeout: 60_000,
    args: [
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--autoplay-policy=user-gesture-required",
    ],
  });
}

// Everything the page says that is not plain information: uncaught errors,
// console errors and warnings, and the browser's own warnings about the page
// (deprecations, interventions), which come by its log.
export async function watchPage(context, page) {
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning")
      problems.push(`console ${message.type()}: ${message.text()}`);
  });
  const cdp = await context.newCDPSession(page);
  cdp.on("Log.entryAdded", ({ entry }) => {
    if (entry.level === "error" || entry.level === "warning")
      problems.push(`browser ${entry.level} (${entry.source}): ${entry.text}`);
  });
  await cdp.send("Log.enable");
  return problems;
}

// The viewport of the desktop's tests: the screen at a scale of exactly 2,
// with the line of help and the page's buttons under it.
export const desktopViewport = { width: 1300, height: 860 };

// What the tests measure of a page from outside it: the page's trace (the
// desktop's BAX_TRACE, kept in window.baxTrace: "key NS" for each key the
// game got, "tone NS" for each tone the beeper began), every sample posted
// to the sound's worklet, in window.heard: frames, frames not silent, sounds
// that start after silence and the loudest sample; and in window.screenWrites
// the frames written to the canvas of the machine's screen.
function measure() {
  window.baxTrace = [];
  window.heard = { frames: 0, loud: 0, onsets: 0, peak: 0 };
  window.screenWrites = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (this.canvas.id === "screen") ++window.screenWrites;
    return put.apply(this, args);
  };
  let sounding = false;
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (data, ...rest) {
    if (data instanceof Float32Array) {
      window.heard.frames += data.length;
      for (const sample of data) {
        const loud = sample !== 0;
        if (loud) ++window.heard.loud;
        if (loud && !sounding) ++window.heard.onsets;
        sounding = loud;
        window.heard.peak = Math.max(window.heard.peak, Math.abs(sample));
      }
    }
    return post.call(this, data, ...rest);
  };
}

// The events of one kind in the page's trace so far.
export async function traced(page, kind) {
  return page.evaluate((kind) => window.baxTrace.filter((line) => line.startsWith(kind + " ")).length, kind);
}

// Until the game is loaded for its next run.
export async function loaded(page) {
  await page.waitForFunction(() => window.bax && window.bax.loaded, null, { timeout: 60_000 });
}

// A page of the game, loaded and showing its prompt, in a context with
// `options` (a desktop's by default). A page that has been visited before,
// so without the first visit's How to play, unless `firstVisit` is among
// the options. `setUp` runs in the page before it loads, given `setUpArgument`.
export async function openGame(browser, server, query = "", options = {}, setUp = null, setUpArgument = undefined) {
  const { firstVisit = false, ...contextOptions } = options;
  const context = await browser.newContext({ viewport: desktopViewport, deviceScaleFactor: 1, ...contextOptions });
  await context.addInitScript(measure);
  if (!firstVisit) await context.addInitScript(() => localStorage.setItem("bax.visited", "1"));
  if (setUp) await context.addInitScript(setUp, setUpArgument);
  const page = await context.newPage();
  page.setDefaultTimeout(30_000);
  const problems = await watchPage(context, page);
  await page.goto(server.url + "index.html" + query, { timeout: 60_000 });
  await loaded(page);
  return { page, context, problems };
}

// Where an element stands on the page, in CSS pixels; null when not shown.
export async function box(page, selector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    if (!element || element.getClientRects().length === 0) return null;
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  }, selector);
}

export function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The parts of the machine's screen a view may show: all of it, or the
// middle half where the game draws, as [x, y, width, height].
export const WHOLE = [0, 0, 640, 400];
export const MIDDLE = [160, 100, 320, 200];

// How the view shows `part` of the machine's screen: its size in the
// display's pixels and in CSS pixels, the room it stands in, and how far its
// pixels are from the part's dots scaled by a whole number without
// smoothing, and from the same dots scaled up by the next whole number
// without smoothing and then down with bilinear smoothing (each the largest
// difference of a colour channel, worked out here from the dots themselves,
// not by the page).
export async function viewScaling(page, part = WHOLE) {
  return page.evaluate(([px, py, pw, ph]) => {
    const view = document.getElementById("view");
    const stage = document.getElementById("stage").getBoundingClientRect();
    const rect = view.getBoundingClientRect();
    const w = view.width;
    const h = view.height;
    // Read through a copy, so that the view itself is never read back.
    const copy = document.createElement("canvas");
    copy.width = w;
    copy.height = h;
    const copyContext = copy.getContext("2d", { willReadFrequently: true });
    copyContext.drawImage(view, 0, 0);
    const seen = copyContext.getImageData(0, 0, w, h).data;
    const dots = document.getElementById("screen").getContext("2d").getImageData(px, py, pw, ph).data;
    const scale = w / pw;
    let nearest = 0;
    if (Number.isInteger(scale) && h === ph * scale) {
      for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x) {
          const i = 4 * (y * w + x);
          const j = 4 * (Math.floor(y / scale) * pw + Math.floor(x / scale));
          for (let c = 0; c < 3; ++c) nearest = Math.max(nearest, Math.abs(seen[i + c] - dots[j + c]));
        }
    } else {
      nearest = null;
    }
    // Sharp bilinear: the dot under a point of the enlargement by `times`,
    // sampled with bilinear weights at each view pixel's centre.
    const times = Math.max(1, Math.ceil(scale - 1e-9));
    const dot = (bx, by, c) => {
      const x = Math.min(pw - 1, Math.max(0, Math.floor(bx / times)));
      const y = Math.min(ph - 1, Math.max(0, Math.floor(by / times)));
      return dots[4 * (y * pw + x) + c];
    };
    let sharp = 0;
    const sx = (pw * times) / w;
    const sy = (ph * times) / h;
    for (let y = 0; y < h; ++y) {
      const fy = (y + 0.5) * sy - 0.5;
      const y0 = Math.floor(fy);
      const ty = fy - y0;
      for (let x = 0; x < w; ++x) {
        const fx = (x + 0.5) * sx - 0.5;
        const x0 = Math.floor(fx);
        const tx = fx - x0;
        const i = 4 * (y * w + x);
        for (let c = 0; c < 3; ++c) {
          const value = (1 - ty) * ((1 - tx) * dot(x0, y0, c) + tx * dot(x0 + 1, y0, c)) +
              ty * ((1 - tx) * dot(x0, y0 + 1, c) + tx * dot(x0 + 1, y0 + 1, c));
          sharp = Math.max(sharp, Math.abs(seen[i + c] - value));
        }
      }
    }
    return {
      device: { width: w, height: h },
      css: { x: rect.x, y: rect.y, width: rect.width, height: rect.height },
      stage: { x: stage.x, y: stage.y, width: stage.width, height: stage.height },
      ratio: window.devicePixelRatio,
      rendering: getComputedStyle(view).imageRendering,
      nearest,
      sharp,
    };
  }, part);
}

// The canvas as an array of 0xRRGGBB, 640 x 400.
export async function readScreen(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, 640, 400).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  const bytes = Buffer.from(encoded, "base64");
  const pixels = new Uint32Array(640 * 400);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = (bytes[4 * i] << 16) | (bytes[4 * i + 1] << 8) | bytes[4 * i + 2];
  return pixels;
}

// Records rows 12 to 15 of the canvas (the title, its version and its
// makers' line) inside the page, at every frame the page writes there in
// which they changed: on a busy machine, reading the whole canvas out to the
// test takes longer than a step of the title's brackets, or than the title.
export async function recordTitleRows(page) {
  await page.evaluate(() => {
    const screen = document.getElementById("screen");
    const context = screen.getContext("2d");
    window.titleRows = [];
    let last = "";
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const result = put.apply(this, args);
      if (this.canvas === screen && window.titleRows.length < 64) {
        const strip = context.getImageData(0, 176, 640, 64).data;
        let binary = "";
        for (let i = 0; i < strip.length; i += 0x8000)
          binary += String.fromCharCode.apply(null, strip.subarray(i, i + 0x8000));
        if (binary !== last) window.titleRows.push(btoa(binary));
        last = binary;
      }
      return result;
    };
  });
}

// Recorded rows 12 to 15 as a screen of their own, the rest black.
export function rowScreen(encoded) {
  const bytes = Buffer.from(encoded, "base64");
  const pixels = new Uint32Array(640 * 400);
  for (let i = 0; i < 640 * 64; ++i)
    pixels[176 * 640 + i] = (bytes[4 * i] << 16) | (bytes[4 * i + 1] << 8) | bytes[4 * i + 2];
  return pixels;
}

// Reads the canvas until `predicate` holds for it, reading again only once
// the page has written another frame to it (a read is a megabyte, which a
// busy machine feels); fails after `timeout` ms.
export async function screenWhen(page, predicate, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const writes = await page.evaluate(() => window.screenWrites);
    const pixels = await readScreen(page);
    if (predicate(pixels)) return pixels;
    const left = deadline - Date.now();
    if (left <= 0) throw new Error(`the screen never showed ${what}`);
    // A page measured without the tests' counters (the benchmark's) is read
    // again after a while.
    if (writes === undefined) await new Promise((resolve) => setTimeout(resolve, 25));
    else await page
      .waitForFunction((writes) => window.screenWrites !== writes, writes, { timeout: left, polling: 20 })
      .catch(() => {});
  }
}

export async function waitFor(page, predicate, arg, timeout = 30_000) {
  await page.waitForFunction(predicate, arg, { timeout, polling: 20 });
}

// Unifont's glyphs by code point: 16 rows of 8 or 16 bits, bit 15 leftmost.
const unifontPath = process.env.BAX_UNIFONT_HEX ?? "/usr/share/unifont/unifont_jp.hex";
let unifont = null;
export function glyph(character) {
  if (unifont === null) {
    unifont = new Map();
    for (const line of readFileSync(unifontPath, "latin1").split("\n")) {
      const [code, bits] = line.trim().split(":");
      if (!bits) continue;
      const wide = bits.length === 64;
      const rows = [];
      for (let row = 0; row < 16; ++row) {
        const value = parseInt(bits.substr(row * (wide ? 4 : 2), wide ? 4 : 2), 16);
        rows.push(wide ? value : value << 8);
      }
      unifont.set(parseInt(code, 16), { wide, rows });
    }
  }
  const found = unifont.get(character.codePointAt(0));
  if (!found) throw new Error(`no glyph for ${character}`);
  return found;
}

// How well the text cells from `column` (1-based, in row `row`) show
// `character` in `colour`: the dots that must be lit in that colour and the
// share of the rest that are some other colour. A match has every dot lit
// and the other pixels clear of the colour.
export function cellScore(pixels, row, column, character, colour) {
  const { wide, rows } = glyph(character);
  const width = wide ? 16 : 8;
  let dots = 0, lit = 0, blanks = 0, clear = 0;
  for (let y = 0; y < 16; ++y) {
    for (let x = 0; x < width; ++x) {
      const pixel = pixels[((row - 1) * 16 + y) * 640 + (column - 1) * 8 + x];
      if (rows[y] & (0x8000 >> x)) {
        ++dots;
        if (pixel === colour) ++lit;
      } else {
        ++blanks;
        if (pixel !== colour) ++clear;
      }
    }
  }
  return { dots, lit, blanks, clear, matches: dots > 0 && lit === dots && clear === blanks };
}

// Whether the characters of `text` stand from `column` of `row` in `colour`;
// a blank is a cell with nothing of the colour in it.
export function showsText(pixels, row, column, text, colour) {
  for (const character of text) {
    const width = character.codePointAt(0) > 0xff ? 2 : 1;
    if (character === " " || character === "\u3000") {
      for (let y = 0; y < 16; ++y)
        for (let x = 0; x < width * 8; ++x)
          if (pixels[((row - 1) * 16 + y) * 640 + (column - 1) * 8 + x] === colour) return false;
    } else if (!cellScore(pixels, row, column, character, colour).matches) {
      return false;
    }
    column += width;
  }
  return true;
}

// The full-width digit that a dial's cells show in black over the lock's
// light window: every dot of the digit black and the best share of the
// rest not black. Null when no digit has all its dots.
export function dialDigit(pixels, column) {
  let best = null;
  for (let digit = 0; digit <= 9; ++digit) {
    const score = cellScore(pixels, 15, column, String.fromCodePoint(0xff10 + digit), 0x000000);
    if (score.lit !== score.dots) continue;
    const share = score.clear / score.blanks;
    if (best === null || share > best.share) best = { digit, share };
  }
  return best !== null && best.share > 0.9 ? best.digit : null;
}

export const dialColumns = [34, 38, 42, 46];

export function dials(pixels) {
  return dialColumns.map((column) => dialDigit(pixels, column));
}

// The count of pixels of a colour inside a rectangle, both corners included.
export function countColour(pixels, x1, y1, x2, y2, colour) {
  let count = 0;
  for (let y = y1; y <= y2; ++y)
    for (let x = x1; x <= x2; ++x) if (pixels[y * 640 + x] === colour) ++count;
  return count;
}

// A server of the page and a browser for the tests of one file, started
// before them and closed after them.
export function sharedBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await servePage();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

export const WHITE = 0xffffff;

// Whether the dials show the digits `expected`, as a predicate of a screen.
export const sameDials = (expected) => (pixels) => dials(pixels).every((digit, i) => digit === expected[i]);

// The bar's right end, which the opening lock takes away.
export const barEnd = [402, 124, 425, 139];
export const lockOpened = (pixels) => countColour(pixels, ...barEnd, WHITE) === 0;

// The page's live region as the browser's accessibility tree has it (what a
// screen reader is given): its role, how it is announced and its text.
export async function liveRegion(page, cdp) {
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  // Not the volume's output in the Options dialog, a status too, which a
  // closed dialog leaves in the tree as ignored.
  const regions = nodes.filter((node) => node.role?.value === "status" && !node.ignored);
  if (regions.length !== 1) return { count: regions.length };
  const region = regions[0];
  const property = (name) => region.properties?.find((p) => p.name === name)?.value?.value;
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const texts = [];
  const walk = (node) => {
    if (!node) return;
    if (node.role?.value === "StaticText" && !node.ignored) texts.push(node.name?.value ?? "");
    for (const child of node.childIds ?? []) walk(byId.get(child));
  };
  walk(region);
  return { count: 1, live: property("live"), atomic: property("atomic"), text: texts.join("") };
}

// Waits until the live region, read through the accessibility tree, says
// `text`; fails with what it said last after `timeout` ms.
export async function liveRegionSays(page, cdp, text, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  let region;
  for (;;) {
    region = await liveRegion(page, cdp);
    if (region.text === text) return region;
    if (Date.now() > deadline) throw new Error(`the live region said "${region.text}", not "${text}"`);
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
}
