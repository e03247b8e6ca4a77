// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard, and the clicks and taps on the page outside its controls.
// Every key of a run goes to the game's host, which maps it as the desktop
// does and says whether the browser may still act on it.

import { current, page, tell, wake } from "./state.js";
import { anyDialogOpen, firstVisitOpen, howDialog } from "./dialogs.js";
import { againShown, playAgain } from "./end.js";
import { press, start } from "./run.js";
import { startSound } from "./sound.js";
import { toggleFullScreen } from "./tools.js";

const modifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"]);

// Hands the key to the game's host; its answer has 1 when the game may have
// got a key (wake it), 2 when the browser must not act on the key, 4 when
// it is the host's full-screen switch. Before the run and after it only
// the host's own keys count (Alt+Enter, full screen as on the desktop).
function hostKey(event) {
  const game = current.game;
  const text = game._bax_key_text();
  game.stringToUTF8(event.code || "", text, 64);
  game.stringToUTF8(event.key || "", text + 64, 64);
  const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.altKey || event.getModifierState("AltGraph") ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState("CapsLock") ? 16 : 0) |
      (event.repeat ? 32 : 0);
  return game._bax_key(flags);
}

// A key that starts a run at the prompt: not a modifier alone, nor one of
// Ctrl's or Meta's shortcuts, nor a key for the page's own buttons.
function startingKey(event) {
  if (event.ctrlKey || event.metaKey || modifiers.has(event.key)) return false;
  if (event.key === "Tab" || event.key === "Escape") return false;
  const control = event.target instanceof Element && event.target.closest("button, a, input");
  return !(control && (event.key === "Enter" || event.key === " "));
}

function inPageControls(target) {
  return target instanceof Element && target.closest("#help, #tools, #again, dialog") !== null;
}

// A button or a link of the page's own, which Enter and the space bar press.
function onControl(target) {
  return target instanceof Element && target.closest("button, a, input") !== null && !target.closest("#pad");
}

function keyDown(event) {
  if (page.loaded && !event.isComposing && (page.state !== "running" || (event.altKey && event.key === "Enter"))) {
    if (hostKey(event) & 4) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
  }
  if (firstVisitOpen()) {
    if (!startingKey(event)) return;
    howDialog.close();
    start(event);
    return;
  }
  if (anyDialogOpen()) return;
  if (page.state === "prompt") {
    if (!startingKey(event) || (inPageControls(event.target) && (event.key === "Enter" || event.key === " "))) return;
    start(event);
    return;
  }
  if (page.state === "ended") {
    // Enter or the space bar plays again, unless another of the page's
    // buttons has the focus.
    if (onControl(event.target) && event.target !== document.getElementById("again")) return;
    if ((event.key === "Enter" || event.key === " ") && !event.repeat && againShown()) {
      event.preventDefault();
      playAgain(event);
    }
    return;
  }
  startSound();
  if (event.code === current.startKey && event.repeat) {
    event.preventDefault();
    return;
  }
  if (event.isComposing) return;
  // A button of the page's that has the focus takes its own keys.
  if (onControl(event.target) && (event.key === "Enter" || event.key === " ")) return;
  const answer = hostKey(event);
  if (answer & 4) {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  // Tab reaches the game and still moves the focus, which is never held.
  if (answer & 2 && event.key !== "Tab") event.preventDefault();
  if (answer & 1) wake();
}

function pointerDown(event) {
  if (inPageControls(event.target)) return;
  if (page.state === "prompt") {
    start(event);
  } else if (page.state === "running") {
    startSound();
    press();
    // A tap on the screen asks to hear the dials again.
    if (event.target instanceof Element && event.target.closest("#stage")) tell("repeat");
    wake();
  }
}

export function setUpKeys() {
  addEventListener("keydown", keyDown);
  addEventListener("keyup", (event) => {
    if (event.code === current.startKey) current.startKey = null;
  });
  addEventListener("pointerdown", pointerDown);
  addEventListener("contextmenu", (event) => {
    if (!(event.target instanceof Element && event.target.closest("dialog"))) event.preventDefault();
  });
}
