// SPDX-License-Identifier: GPL-2.0-or-later
// The page's dialogs: How to play, Options and About. The first visit's
// How to play stands over the prompt: a key or a tap outside it closes it
// and starts the run, as the prompt would.

import { page } from "./state.js";
import { recall, remember } from "./storage.js";
import { start } from "./run.js";

export const howDialog = document.getElementById("how");
const optionsDialog = document.getElementById("options");
const aboutDialog = document.getElementById("about");
const dialogs = [howDialog, optionsDialog, aboutDialog];
const howStart = document.getElementById("how-start");

let firstVisit = false;

function openDialog(dialog) {
  if (dialog.open) return;
  dialog.showModal();
  // Focus on the heading, so that a screen reader starts there and the
  // space bar presses no button.
  dialog.querySelector("h2").focus();
}

export const anyDialogOpen = () => dialogs.some((dialog) => dialog.open);

// The first visit's How to play is open over the prompt.
export const firstVisitOpen = () => firstVisit && howDialog.open && page.state === "prompt";

export function setUpDialogs() {
  document.getElementById("how-button").addEventListener("click", () => openDialog(howDialog));
  document.getElementById("options-button").addEventListener("click", () => openDialog(optionsDialog));
  document.getElementById("about-button").addEventListener("click", () => openDialog(aboutDialog));
  for (const dialog of dialogs) {
    // The keys go back to the game, not to the button last used.
    dialog.addEventListener("close", () => {
      if (dialog === howDialog && firstVisit) {
        firstVisit = false;
        howStart.hidden = true;
        remember("visited", "1");
      }
      setTimeout(() => document.activeElement?.blur?.(), 0);
    });
    // A click outside the box closes it.
    dialog.addEventListener("click", (event) => {
      if (event.target !== dialog) return;
      const r = dialog.getBoundingClientRect();
      const inside = event.clientX >= r.left && event.clientX < r.right && event.clientY >= r.top && event.clientY < r.bottom;
      if (inside) return;
      const starting = dialog === howDialog && firstVisit && page.state === "prompt";
      dialog.close();
      if (starting) start(event);
    });
  }
  if (recall("visited", "0") !== "1") {
    firstVisit = true;
    howStart.hidden = false;
    openDialog(howDialog);
  }
}
