// SPDX-License-Identifier: GPL-2.0-or-later
// The words of the page's own elements (index.html), in the language the
// page speaks: an element's data-word names its text here, data-label its
// aria-label; a {name} in a text is the element's child of that data-part
// (a code, a link), kept where the translation puts it.

import { N_, _, fill, follow } from "./texts.js";

const WORDS = {
  lock: N_("The lock"),
  prompt: N_("Press a key or click to start"),
  tap: N_("Tap to start"),
  helpKeys: N_("Find the lock's hidden four-digit combination. The ← → keys pick a dial, ↑ ↓ turn it. After a " +
               "turn, a click means the dial you turned now stands as many steps from its digit of the combination " +
               "as some other dial stands from its own, counted the same way round."),
  helpTouch: N_("Find the lock's hidden four-digit combination. The ← → buttons pick a dial, ↑ ↓ turn it. After " +
                "a turn, a click means the dial you turned now stands as many steps from its digit of the " +
                "combination as some other dial stands from its own, counted the same way round."),
  hideHelp: N_("Hide the help"),
  again: N_("Play again"),
  screenshot: N_("Screenshot"),
  how: N_("How to play"),
  options: N_("Options"),
  about: N_("About"),
  up: N_("Up"),
  down: N_("Down"),
  left: N_("Left"),
  right: N_("Right"),
  close: N_("Close"),
  howGoal: N_("The lock has four dials, each showing a digit. Find its hidden four-digit combination: when the " +
              "dials show it, the lock's bar slides open."),
  howPicking: N_("Picking and turning"),
  howKeys: N_("← and → pick a dial, ↑ and ↓ turn it."),
  howButtons: N_("The ← and → buttons pick a dial, ↑ and ↓ turn it."),
  howDials: N_("Dial 1 is the leftmost; the first one picked. 9 turns up to 0, and 0 down to 9."),
  howUnmarked: N_("Nothing shows which dial is picked: keep track of it yourself."),
  howController: N_("A game controller's d-pad or left stick works as well."),
  howClick: N_("The click"),
  howRule: N_("After a turn, a click means that the dial you turned now stands as many steps from its digit of " +
              "the combination as some other dial stands from its own, counted the same way round (upwards, 9 " +
              "going on to 0)."),
  howExample: N_("Say the combination is 1 2 3 4 and the dials show 2 3 4 5: each dial stands one step above its " +
                 "digit."),
  howTurn1: N_("Turn dial 1 down to 1. It stands 0 steps from its digit, the others 1 step: no click."),
  howTurn2: N_("Pick dial 2 and turn it down to 2. It stands 0 steps from its digit, as dial 1 does: a click."),
  howTurn3: N_("Pick dial 3 and turn it up to 5. It stands 2 steps above its 3, and no other dial stands 2 steps " +
               "above its digit: no click."),
  howAddress: N_("A run with a combination in the address ({address}) keeps the lock silent."),
  howHelp: N_("Help at hand"),
  howPicked: N_("Can't tell which dial is picked? Options → Show the selected dial."),
  howSoundKeys: N_("No sound? Options → See the click."),
  howSoundTouch: N_("No sound? Options → See the click, or Feel the click to have the phone buzz."),
  howSpeakKeys: N_("Can't see the screen? Options → Speak the dials, for a screen reader: it says each dial picked " +
                   "and each digit turned to; the space bar says all four again. Put the screen reader in its " +
                   "focus mode, so that the arrow keys reach the game."),
  howSpeakTouch: N_("Can't see the screen? Options → Speak the dials, for a screen reader: it says each dial " +
                    "picked and each digit turned to; a tap on the screen says all four again."),
  howStart: N_("Press a key or tap outside this box to start."),
  optionsTitle: N_("Options of this page"),
  optionsWhy: N_("For players who need them; none changes the game."),
  showHelp: N_("The line of help under the screen"),
  aboutWhat: N_("A four-dial combination lock, as it stood on the screen of an NEC PC-9801."),
  aboutLicence: N_("Copyright 2026 bax maintainers. bax is free software: you may redistribute it and/or modify it " +
                   "under the terms of the GNU General Public License as published by the Free Software " +
                   "Foundation, either version 2 of the License or (at your option) any later version. It comes " +
                   "with no warranty. The licence's full text: {licence}."),
  aboutGlyphs: N_("The text screen's glyphs are GNU Unifont's (the Unifont authors: Roman Czyborra, Paul Hardy, " +
                  "Qianqian Fang, Jungshik Shin, Andrew Miller, David Corbett, Johnnie Weaver, Luis Alejandro " +
                  "Gonzalez Miranda), under the GNU General Public License, version 2 or later. The lock picture " +
                  "is bax's own work."),
};

const parts = new WeakMap();  // an element's data-part children, taken out as its words go in

// The element's words, `name` of WORDS.
export function putWords(element, name) {
  element.dataset.word = name;
  if (!parts.has(element)) parts.set(element, [...element.querySelectorAll(":scope > [data-part]")]);
  const children = parts.get(element);
  if (children.length === 0) {
    element.textContent = _(WORDS[name]);
    return;
  }
  // Each part's {name} becomes a mark the part is put at.
  const marks = Object.fromEntries(children.map((child) => [child.dataset.part, "\u0001" + child.dataset.part + "\u0001"]));
  let text = fill(_(WORDS[name]), marks);
  for (const [part, mark] of Object.entries(marks)) text = text.split("{" + part + "}").join(mark);
  element.textContent = "";
  text.split("\u0001").forEach((piece, i) => {
    element.append(i % 2 === 1 ? children.find((child) => child.dataset.part === piece) ?? "" : piece);
  });
}

export function setUpWords() {
  follow(() => {
    for (const element of document.querySelectorAll("[data-word]")) putWords(element, element.dataset.word);
    for (const element of document.querySelectorAll("[data-label]"))
      element.setAttribute("aria-label", _(WORDS[element.dataset.label]));
  });
}
