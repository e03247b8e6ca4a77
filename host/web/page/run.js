// SPDX-License-Identifier: GPL-2.0-or-later
// The runs of the game: each in a fresh instance of bax.js, compiled once,
// made ready before it is wanted and started at the player's first key,
// click or tap (browsers let a page sound only after one); and the calls
// the game's host makes into the page.

import { commandTail, current, page, tell } from "./state.js";
import { lookSoon } from "./controllers.js";
import { ended, failed, hideEnd, opened } from "./end.js";
import { learnSettings, pageOption, settingsText } from "./options.js";
import { buzzClick } from "./pad.js";
import { clearSound, pauseSound, soundClock, soundPost, soundRate, startSoundWhenAllowed } from "./sound.js";
import { say } from "./speech.js";
import { N_, _ } from "./texts.js";
import { show } from "./view.js";

const TEXT = {
  noGame: N_("bax.js did not load"),
};

let wanted = false;  // a run is asked for before its instance is loaded
let errors = [];     // what the game has reported on its error stream

// Frames go to the canvas at most once a repaint; the game waits for the
// next repaint when it has drawn again sooner.
let drawn = false;
let repaintWaiters = [];
function repainted() {
  drawn = false;
  const waiters = repaintWaiters;
  repaintWaiters = [];
  for (const waiter of waiters) waiter();
}

function run() {
  wanted = false;
  page.state = "running";
  page.status = null;
  document.getElementById("prompt").hidden = true;
  hideEnd();
  clearSound();
  lookSoon();
  const tail = commandTail();
  current.game.callMain(tail === "" ? [] : [tail]);
}

// Starts a run at the player's `event` (a key, a click, a tap; null for a
// controller's button), once its instance is loaded.
export function start(event) {
  if (event && event.preventDefault) event.preventDefault();
  if (wanted || page.state === "running") return;
  wanted = true;
  current.startKey = event && event.type === "keydown" ? event.code : null;
  startSoundWhenAllowed();
  if (page.loaded) run();
}

// A tap, a click: nothing for the game, but the player's answer to a held
// opened lock.
export function press() {
  tell("press");
}

// The game's code is compiled once; each run gets a fresh instance of it.
let compiled = null;
function compileGame() {
  if (compiled === null) {
    const fetched = () => fetch("bax.wasm").then((response) => {
      if (!response.ok) throw new Error("bax.wasm: " + response.status);
      return response;
    });
    compiled = (WebAssembly.compileStreaming ? fetched().then(WebAssembly.compileStreaming) : Promise.reject(null))
        .catch(() => fetched().then((response) => response.arrayBuffer()).then(WebAssembly.compile));
  }
  return compiled;
}

// The calls the game's host makes into the page (host/web/web_front_end.cpp).
const machineSide = {
  frameFree: () => !drawn,
  settings: settingsText,
  soundClock,
  soundRate,
  soundPost,
  // What the game's host tells the player besides the screen.
  say,
  clicked() {
    if (pageOption("feelClick")) buzzClick();
  },
  opened,
  // The page's trace, as the desktop's BAX_TRACE: kept only when whoever
  // measures the page has put an array in window.baxTrace.
  tracing: () => Array.isArray(window.baxTrace),
  trace(line) {
    window.baxTrace.push(line);
  },
  show(rgba, which) {
    show(rgba, which);
    if (!drawn) {
      drawn = true;
      requestAnimationFrame(repainted);
    }
  },
  sleep(ms, untilRepaint, wakeUp) {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (current.waker === finish) current.waker = null;
      wakeUp();
    };
    const timer = setTimeout(finish, Math.max(0, ms));
    current.waker = finish;
    if (untilRepaint) repaintWaiters.push(finish);
  },
};

function finish(status) {
  page.state = "ended";
  page.status = status;
  current.waker = null;
  repaintWaiters = [];
  pauseSound();
  ended(status, errors);
  prepare();
}

// Makes the instance for the next run, and starts it if it is wanted.
export function prepare() {
  page.loaded = false;
  errors = [];
  if (typeof createBax !== "function") {
    failed(_(TEXT.noGame));
    return;
  }
  const instance = {
    bax: machineSide,
    print: (line) => console.log(line),
    printErr: (line) => {
      errors.push(line);
      console.error(line);
    },
    onRuntimeInitialized() {
      if (current.game !== instance) return;
      learnSettings(instance);
      page.loaded = true;
      if (wanted) run();
    },
    onExit(status) {
      if (current.game === instance) finish(status);
    },
    onAbort(what) {
      if (current.game === instance) failed(what);
    },
  };
  current.game = instance;
  makeGame(instance, (why) => failed(String(why)));
}

// Makes an instance of the game (`instance` holds createBax's options) from
// its code, compiled once; `failed(why)` when it cannot be made.
export function makeGame(instance, failed) {
  instance.instantiateWasm = (imports, receive) => {
    compileGame()
        .then((module) => WebAssembly.instantiate(module, imports).then((made) => receive(made, module)))
        .catch(failed);
    return {};
  };
  Promise.resolve(createBax(instance)).catch(() => {});
}
