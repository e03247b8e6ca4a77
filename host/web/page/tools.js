// SPDX-License-Identifier: GPL-2.0-or-later
// The page's tools beside the machine: the line of help, full screen and
// the screenshot.

import { recall, remember } from "./storage.js";
import { N_, _, follow } from "./texts.js";
import { fit, screen } from "./view.js";

const TEXT = {
  fullScreen: N_("Full screen"),
  leaveFullScreen: N_("Leave full screen"),
};

const help = document.getElementById("help");
const showHelp = document.getElementById("show-help");
const fullScreenButton = document.getElementById("fullscreen");

function setHelp(shown) {
  help.hidden = !shown;
  showHelp.checked = shown;
}

// Full screen keeps the layout: the screen at its scale in black borders.
export function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
  }
}

// The machine's 640 x 400 dots as a PNG file, bax-0001.png and on, as
// the desktop's F12 saves them; never the assists' marks.
let shotNumber = 0;
function screenshot() {
  const name = "bax-" + String(++shotNumber).padStart(4, "0") + ".png";
  screen.toBlob((blob) => {
    if (!blob) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }, "image/png");
}

export function setUpTools() {
  setHelp(recall("help", "shown") !== "hidden");
  document.getElementById("hide-help").addEventListener("click", () => {
    setHelp(false);
    remember("help", "hidden");
  });
  showHelp.addEventListener("change", () => {
    setHelp(showHelp.checked);
    remember("help", showHelp.checked ? "shown" : "hidden");
  });
  // The button says what it does now.
  const nameFullScreen = () =>
    (fullScreenButton.textContent = _(document.fullscreenElement ? TEXT.leaveFullScreen : TEXT.fullScreen));
  follow(nameFullScreen);
  document.addEventListener("fullscreenchange", () => {
    nameFullScreen();
    fit();
  });
  fullScreenButton.addEventListener("click", toggleFullScreen);
  document.getElementById("shot").addEventListener("click", screenshot);
  // The keys go back to the game, not to the button last used.
  for (const button of document.querySelectorAll("#tools button"))
    button.addEventListener("click", () => button.blur());
}
