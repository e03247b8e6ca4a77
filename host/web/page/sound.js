// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's speaker: the beeper plays through an AudioWorklet
// (beeper.js), which the game's side feeds from this thread while the
// beeper sounds. One AudioContext serves every run; between runs it is
// suspended.

import { wake } from "./state.js";

let audio = null;
let beeper = null;
const Context = window.AudioContext || window.webkitAudioContext;
let soundless = !Context;

export function startSound() {
  if (audio) {
    if (audio.state === "suspended") audio.resume().catch(() => {});
    return;
  }
  if (soundless) return;
  try {
    audio = new Context({ sampleRate: 48000, latencyHint: "interactive" });
  } catch (unsupported) {
    try {
      audio = new Context();
    } catch (none) {
      soundless = true;
      return;
    }
  }
  if (!audio.audioWorklet || typeof AudioWorkletNode === "undefined") {
    soundless = true;
    return;
  }
  audio.audioWorklet.addModule("beeper.js").then(() => {
    if (audio.state === "closed") return;
    beeper = new AudioWorkletNode(audio, "bax-beeper",
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
    beeper.connect(audio.destination);
    wake();
  }).catch(() => {
    soundless = true;
  });
  if (audio.state === "suspended") audio.resume().catch(() => {});
}

// A browser starts a page's sound only in answer to the player (a key, a
// click, the end of a tap); a start from anything else waits for one.
// Sound once allowed may resume without one, as for a run started by a
// controller's button.
export function startSoundWhenAllowed() {
  const activation = navigator.userActivation;
  if (!activation || activation.isActive || (audio && activation.hasBeenActive)) {
    startSound();
    return;
  }
  const once = () => {
    for (const type of ["keydown", "pointerup", "click"]) removeEventListener(type, once, true);
    startSound();
  };
  for (const type of ["keydown", "pointerup", "click"]) addEventListener(type, once, true);
}

// A new run drops what the last one left unplayed.
export function clearSound() {
  if (beeper) beeper.port.postMessage("clear");
}

export function pauseSound() {
  if (audio && audio.state === "running") audio.suspend().catch(() => {});
}

// The game's side of the sound: the frames played by the device's own
// clock (-1 while it is not playing, -2 on a page with no sound at all),
// its rate, and the samples for the worklet to play next.
export function soundClock() {
  if (soundless) return -2;
  if (!beeper || audio.state !== "running") return -1;
  return audio.currentTime * audio.sampleRate;
}

export function soundRate() {
  return audio ? audio.sampleRate : 0;
}

export function soundPost(samples) {
  const copy = samples.slice();
  beeper.port.postMessage(copy, [copy.buffer]);
}
