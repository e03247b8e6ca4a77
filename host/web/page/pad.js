// SPDX-License-Identifier: GPL-2.0-or-later
// The on-screen keys: shown on a device with touch, and once the page is
// first touched. Each key goes by its own touch: a finger holds its key
// until it is let go or leaves the key, and several fingers may hold keys
// at once.

import { page, tell, wake } from "./state.js";
import { fit } from "./view.js";
import { putWords } from "./words.js";

const pad = document.getElementById("pad");
const touches = new Map();  // pointer → { button, direction }
let touched = false;  // the player has touched the page: it may buzz

function showPad() {
  if (!pad.hidden) return;
  pad.hidden = false;
  document.body.classList.add("touch");
  putWords(document.getElementById("prompt"), "tap");
  fit();
}

function canBuzz() {
  return navigator.vibrate && navigator.userActivation && navigator.userActivation.hasBeenActive;
}

// The click felt (Feel the click): only once the page has been touched.
export function buzzClick() {
  if (touched && canBuzz()) navigator.vibrate([30, 40, 30]);
}

function pressed(button) {
  for (const held of touches.values()) if (held.button === button) return true;
  return false;
}

function letGo(event) {
  const held = touches.get(event.pointerId);
  if (!held || held.button !== event.currentTarget) return;
  touches.delete(event.pointerId);
  if (!pressed(held.button)) held.button.classList.remove("pressed");
  tell("button", event.pointerId, held.direction, 0);
}

function pressKey(event) {
  const button = event.currentTarget;
  event.preventDefault();
  // A finger, a pen or a mouse's main button; the others bring nothing.
  if (event.button > 0) return;
  // A touch would otherwise stay with the key it began on: released, it
  // leaves the key when the finger does.
  if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
  if (page.state !== "running") return;
  const direction = Number(button.dataset.direction);
  touches.set(event.pointerId, { button, direction });
  button.classList.add("pressed");
  if (canBuzz()) navigator.vibrate(10);
  tell("button", event.pointerId, direction, 1);
  wake();
}

// Lets go of every key held: the run's end, or the page put away, where
// no let-go would reach it.
export function letGoOfKeys() {
  for (const [pointer, held] of touches) {
    held.button.classList.remove("pressed");
    tell("button", pointer, held.direction, 0);
  }
  touches.clear();
}

export function setUpPad() {
  if (navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches) showPad();
  addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch") return;
    touched = true;
    showPad();
  }, true);
  for (const button of pad.querySelectorAll("button")) {
    button.addEventListener("pointerdown", pressKey);
    for (const type of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(type, letGo);
    button.addEventListener("click", (event) => event.preventDefault());
  }
}
