// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's screen and the view of it: the canvas of the machine's own
// dots (what screenshots save), the assists' marked copy, and the view the
// player sees, framed and scaled to the room it has.

export const screen = document.getElementById("screen");  // the machine's own dots
// Written a frame at a time and read for screenshots: kept in memory.
const screenContext = screen.getContext("2d", { alpha: false, willReadFrequently: true });
const image = screenContext.createImageData(640, 400);
const view = document.getElementById("view");  // what the player sees
const viewContext = view.getContext("2d", { alpha: false });
const stage = document.getElementById("stage");

// The part of the machine's screen the game draws in: the title, the lock
// and its opened bar all lie inside the middle half.
const WHOLE = { x: 0, y: 0, width: 640, height: 400 };
const MIDDLE = { x: 160, y: 100, width: 320, height: 200 };

// The screen is as large as the room allows, counted in the display's own
// pixels: at a whole scale where one fills most of the room (three
// quarters of the way across it, the side that limits), else filling the
// room with even dots: scaled up by the next whole number without
// smoothing, then down to the room with smoothing. Where the room is too
// small for the whole screen at one CSS pixel a dot (a phone, upright or on
// its side), only the middle half is shown, twice as large, until
// something is drawn outside it.
const layout = { scale: 1, whole: true, part: WHOLE };
let small = false;
let drawnOutside = false;  // this run has drawn outside the middle half
let wholeScreen = false;   // the player asked for the whole screen always
let big = null;  // the whole-number enlargement, for the smoothed scale
// What the view shows: the machine's screen, or a copy of it with the
// assists' marks over it.
let source = screen;
let marked = null;
let markedContext = null;

function shownPart() {
  return small && !drawnOutside && !wholeScreen ? MIDDLE : WHOLE;
}

export function fit() {
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  small = box.width < WHOLE.width || box.height < WHOLE.height;
  const part = shownPart();
  const room = Math.min(box.width * ratio / part.width, box.height * ratio / part.height);
  const whole = Math.floor(room);
  const useWhole = whole >= 1 && whole / room >= 0.75;
  const scale = useWhole ? whole : Math.max(room, 0.05);
  const width = Math.max(1, Math.floor(part.width * scale + 1e-6));
  const height = Math.max(1, Math.floor(part.height * scale + 1e-6));
  if (view.width !== width || view.height !== height) {
    view.width = width;
    view.height = height;
  }
  view.style.width = width / ratio + "px";
  view.style.height = height / ratio + "px";
  layout.scale = scale;
  layout.whole = useWhole;
  layout.part = part;
  drawView();
}

function drawView() {
  const { x, y, width, height } = layout.part;
  if (layout.whole) {
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(source, x, y, width, height, 0, 0, view.width, view.height);
    return;
  }
  const times = Math.max(1, Math.ceil(layout.scale));
  if (big === null) big = document.createElement("canvas");
  if (big.width !== width * times || big.height !== height * times) {
    big.width = width * times;
    big.height = height * times;
  }
  const bigContext = big.getContext("2d", { alpha: false });
  bigContext.imageSmoothingEnabled = false;
  bigContext.drawImage(source, x, y, width, height, 0, 0, big.width, big.height);
  viewContext.imageSmoothingEnabled = true;
  // Bilinear down from at most twice the size; further down wants mipmaps.
  viewContext.imageSmoothingQuality = layout.scale >= 1 ? "low" : "medium";
  viewContext.drawImage(big, 0, 0, view.width, view.height);
}

// Whether a frame of the machine's screen (RGBA bytes, 640 x 400) has a
// dot that is not black outside the middle half.
function outsideMiddle(rgba) {
  const pixels = new Uint32Array(rgba.buffer, rgba.byteOffset, 640 * 400);
  const black = 0xff000000;  // opaque black, as this little-endian machine reads it
  const { x, y, width, height } = MIDDLE;
  for (let row = 0; row < 400; ++row) {
    const at = row * 640;
    if (row < y || row >= y + height) {
      for (let i = at; i < at + 640; ++i) if (pixels[i] !== black) return true;
    } else {
      for (let i = at; i < at + x; ++i) if (pixels[i] !== black) return true;
      for (let i = at + x + width; i < at + 640; ++i) if (pixels[i] !== black) return true;
    }
  }
  return false;
}

// A frame from the game's host, 640 x 400 RGBA: the machine's screen
// (`which` 0), the same with the assists' marks over it (1), which the view
// then shows instead, or word that there are no marks (2, no pixels).
export function show(rgba, which) {
  if (which === 0) {
    image.data.set(rgba);
    screenContext.putImageData(image, 0, 0);
    if (!drawnOutside && outsideMiddle(rgba)) {
      drawnOutside = true;
      fit();
    }
  } else if (which === 1) {
    if (!marked) {
      marked = document.createElement("canvas");
      marked.width = 640;
      marked.height = 400;
      markedContext = marked.getContext("2d", { alpha: false });
    }
    image.data.set(rgba);
    markedContext.putImageData(image, 0, 0);
    source = marked;
  } else {
    source = screen;
  }
  drawView();
}

// The next run starts on the machine's bare screen, framed afresh.
export function newRun() {
  drawnOutside = false;
  source = screen;
  fit();
}

export function showWholeScreen(on) {
  wholeScreen = on;
  fit();
}

export function setUpView() {
  new ResizeObserver(fit).observe(stage);
  addEventListener("resize", fit);
}
