// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a run: the opened lock's turns and time beside this browser's
// best of each, a run that failed, and Play again.

import { commandTail, page } from "./state.js";
import { recall, remember } from "./storage.js";
import { letGoOfKeys } from "./pad.js";
import { start } from "./run.js";
import { startSoundWhenAllowed } from "./sound.js";
import { N_, _, fill, follow, summary, timeText, turnsText } from "./texts.js";
import { newRun } from "./view.js";

// The report's words: numbers go in their blanks, in each language's order.
// The run's own, its summary and the bests' turns and time, are the host
// core's (host/core/phrases.h), which the libretro core's end tells too.
const TEXT = {
  best: N_("Best in this browser: {turns}, {time}."),
  bestAtPractice: N_("Best in this browser at practice: {turns}, {time}."),
  newBestTurns: N_(" A new best for turns!"),
  newBestTime: N_(" A new best for time!"),
  newBestBoth: N_(" A new best for turns and time!"),
  stopped: N_("The game stopped: {why}"),
};

// A number and the word after it stay on one line.
const together = (text) => text.replace(/(\d) (?=\p{L})/gu, "$1\u00a0");

const end = document.getElementById("end");
const reportRun = document.getElementById("report-run");    // the run's turns and time, or its failure
const reportBest = document.getElementById("report-best");  // this browser's bests
const again = document.getElementById("again");

let broken = false;  // the game could not go on: playing again reloads the page

// What the report says, made again in each language the page turns to.
let report = () => {};
function tell(words) {
  report = words;
  report();
}

function best(name, value) {
  const kept = recall(name, "");
  const stored = /^\d+(\.\d+)?$/.test(kept) ? Number(kept) : Infinity;
  if (stored <= value) return { value: stored, isNew: false };
  remember(name, value);
  return { value, isNew: true };
}

function showEnd() {
  end.hidden = false;
  document.body.classList.add("ended");
}

// The lock has opened, after `turns` in `time` seconds.
export function opened(turns, time) {
  // A lock whose combination the address gave away is practice: its bests
  // are kept apart from the random locks'.
  const practice = commandTail().replace(/ /g, "") !== "";
  const kind = practice ? "practiceBest" : "best";
  const fewest = best(kind + "Turns", turns);
  const fastest = best(kind + "Seconds", Math.round(time * 10) / 10);
  const news = fewest.isNew && fastest.isNew ? TEXT.newBestBoth
      : fewest.isNew ? TEXT.newBestTurns : fastest.isNew ? TEXT.newBestTime : "";
  tell(() => {
    reportRun.textContent = together(summary(turns, time));
    reportBest.textContent = fill(_(practice ? TEXT.bestAtPractice : TEXT.best),
                                  { turns: together(turnsText(fewest.value)),
                                    time: together(timeText(fastest.value)) }) +
        (news === "" ? "" : _(news));
  });
  showEnd();
}

// The run has ended with `status`; a failure's report is the game's
// `errors`.
export function ended(status, errors) {
  if (status !== 0) {
    // The machine's own report, which is never translated.
    tell(() => {
      reportRun.textContent = errors.join("\n");
      reportBest.textContent = "";
    });
  }
  again.hidden = false;
  againPressed = false;
  showEnd();
  again.focus();
  letGoOfKeys();
}

// The game could not be loaded or stopped short.
export function failed(what) {
  broken = true;
  page.state = "ended";
  tell(() => {
    reportRun.textContent = fill(_(TEXT.stopped), { why: what });
    reportBest.textContent = "";
  });
  document.getElementById("prompt").hidden = true;
  again.hidden = false;
  showEnd();
}

// A new run hides the end, and the last run's report with it.
export function hideEnd() {
  tell(() => {
    reportRun.textContent = "";
    reportBest.textContent = "";
  });
  end.hidden = true;
  again.hidden = true;
  document.body.classList.remove("ended");
}

export const againShown = () => !again.hidden;

export function playAgain(event) {
  if (page.state !== "ended") return;
  if (broken) {
    location.reload();
    return;
  }
  startSoundWhenAllowed();
  newRun();
  start(event);
}

// A tap that answered the held lock ends the run under the finger, where
// Play again then appears: its click is no second tap. A pointer's click
// counts only after a press on the button itself; a screen reader's has
// no press, and counts.
let againPressed = false;

export function setUpEnd() {
  follow(() => report());
  again.addEventListener("pointerdown", () => (againPressed = true));
  again.addEventListener("click", (event) => {
    if (event.detail > 0 && !againPressed) return;
    playAgain(event);
  });
}
