// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers, through the Gamepad API. It is read, not heard: while
// a controller is there it is looked at by a timer sixty-odd times a
// second, not at every repaint, which would have the browser make a frame
// each time; without one it is not looked at at all. A look that finds
// nothing changed makes nothing, as a look costs the page's thread at every
// turn. Each button's changes go to the game's host as the host core's
// controller buttons, and the left stick's as its stick; the core repeats
// held directions as the keyboard would.

import { page, tell, wake } from "./state.js";
import { againShown, playAgain } from "./end.js";
import { start } from "./run.js";

const LOOK_EVERY = 15;  // ms: a d-pad press is taken within a 60th of a second

// The host core's buttons (PadButton), as the standard mapping's are
// numbered: 12 to 15 the d-pad, 3 the top one of the four (Y), which asks
// for the dials again; any other, and every button of a controller
// without the standard mapping, is another.
const PAD = { up: 0, down: 1, left: 2, right: 3, repeat: 4, other: 5 };
const STANDARD = { 12: PAD.up, 13: PAD.down, 14: PAD.left, 15: PAD.right, 3: PAD.repeat };
const isDirection = (button) => button <= PAD.right;

const controllers = new Map();  // index → what it showed at the last look
let lookTimer = 0;
let looks = 0;  // which look a controller was last seen at

export function lookSoon() {
  setTimeout(lookAtControllers, 0);
  if (!lookTimer) lookTimer = setInterval(lookAtControllers, LOOK_EVERY);
}

function isDown(button) {
  return typeof button === "object" ? button.pressed : button > 0.5;
}

// Between runs a controller's new press starts the run, at the prompt any
// button's, after a run one that is no direction (the d-pad might still be
// held from the last turn).
function betweenRuns(pressedNow) {
  if (page.state === "prompt") start(null);
  if (page.state === "ended" && pressedNow.some((button) => !isDirection(button)) && againShown()) playAgain(null);
}

// Looks at one controller, and hands the game what changed since the last
// look; a look that finds nothing changed makes nothing, not even an array.
function look(gamepad) {
  const standard = gamepad.mapping === "standard";
  const buttons = gamepad.buttons;
  let known = controllers.get(gamepad.index);
  if (!known) {
    known = { down: new Uint8Array(buttons.length), stick: [0, 0], seenAt: 0 };
    controllers.set(gamepad.index, known);
  }
  if (known.down.length < buttons.length) {
    const more = new Uint8Array(buttons.length);
    more.set(known.down);
    known.down = more;
  }
  known.seenAt = looks;
  const holder = -1 - gamepad.index;
  let pressedNow = null;
  let changed = false;
  for (let i = 0; i < known.down.length; ++i) {
    const down = i < buttons.length && isDown(buttons[i]) ? 1 : 0;
    if (down === known.down[i]) continue;
    known.down[i] = down;
    const button = standard && i in STANDARD ? STANDARD[i] : PAD.other;
    if (down) (pressedNow ??= []).push(button);
    if (page.state === "running") tell("pad", holder, button, down);
    changed = true;
  }
  for (let i = 0; i < 2; ++i) {
    const value = Number(gamepad.axes[i]) || 0;
    if (value === known.stick[i]) continue;
    known.stick[i] = value;
    if (page.state === "running") tell("stick", holder, i, value);
    changed = true;
  }
  if (pressedNow && page.state !== "running") betweenRuns(pressedNow);
  return changed;
}

function lookAtControllers() {
  let list = [];
  try {
    if (navigator.getGamepads) list = navigator.getGamepads();
  } catch (refused) {
    // Looked at as if none were there.
  }
  ++looks;
  let seen = 0;
  let changed = false;
  for (let n = 0; n < list.length; ++n) {
    const gamepad = list[n];
    if (!gamepad || gamepad.connected === false) continue;
    ++seen;
    if (look(gamepad)) changed = true;
  }
  for (const [index, known] of controllers) {
    if (known.seenAt === looks) continue;
    controllers.delete(index);
    tell("forget", -1 - index);
  }
  if (changed && page.state === "running") wake();
  if (seen === 0 && lookTimer) {
    clearInterval(lookTimer);
    lookTimer = 0;
  }
}

// The page put away: the game lets go of everything the controllers held.
export function letGoOfControllers() {
  for (const index of controllers.keys()) tell("forget", -1 - index);
}

export function setUpControllers() {
  addEventListener("gamepadconnected", lookSoon);
  addEventListener("gamepaddisconnected", lookSoon);
  lookSoon();
}
