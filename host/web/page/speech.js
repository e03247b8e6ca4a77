// SPDX-License-Identifier: GPL-2.0-or-later
// The spoken dials: the live region says what the game's host gives it,
// for a screen reader. The same words twice in a row are only heard again
// if the region was seen empty in between: it is cleared, and the words
// come back a moment later.

import { follow, language } from "./texts.js";

const speech = document.getElementById("speech");
let lastSaid = "";
let sayTimer = 0;

// The words are the game's, in the page's language: a screen reader reads
// them in its voice for that language.
follow(() => (speech.lang = language()));

export function say(text) {
  clearTimeout(sayTimer);
  if (text === "") {
    speech.textContent = "";
    return;
  }
  if (text !== lastSaid) {
    speech.textContent = text;
  } else {
    speech.textContent = "";
    sayTimer = setTimeout(() => (speech.textContent = text), 120);
  }
  lastSaid = text;
}
