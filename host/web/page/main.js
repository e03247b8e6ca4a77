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
import { prepare } from "./run.js";
import { setUpTools } from "./tools.js";
import { fit, setUpView } from "./view.js";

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
