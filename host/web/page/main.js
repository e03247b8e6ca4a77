// SPDX-License-Identifier: GPL-2.0-or-later
// The page is the machine's monitor, keyboard and speaker; bax.js is the
// machine and the game. This starts the page: each part takes up its
// elements and events, then the first run's instance is made ready.

import { letGoOfControllers, setUpControllers } from "./controllers.js";
import { setUpDialogs } from "./dialogs.js";
import { setUpEnd } from "./end.js";
import { setUpKeys } from "./keys.js";
import { setUpOptions } from "./options.js";
import { letGoOfKeys, setUpPad } from "./pad.js";
import { makeGame, prepare } from "./run.js";
import { recall } from "./storage.js";
import { askLanguage, learnWords } from "./texts.js";
import { setUpTools } from "./tools.js";
import { fit, setUpView } from "./view.js";
import { setUpWords } from "./words.js";

// The words first, in English, shown once the page knows its language.
setUpWords();
askLanguage(recall("language", ""));
learnWords(makeGame, () => document.documentElement.classList.remove("wordless"));
setUpView();
setUpTools();
setUpOptions();
setUpDialogs();
setUpKeys();
setUpPad();
// A page put away lets go of everything held, as no let-go would reach it.
function letGoOfAll() {
  letGoOfKeys();
  letGoOfControllers();
}
addEventListener("blur", letGoOfAll);
document.addEventListener("visibilitychange", () => {
  if (document.hidden) letGoOfAll();
});
setUpControllers();
setUpEnd();
prepare();
fit();
