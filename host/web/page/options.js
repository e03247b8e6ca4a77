// SPDX-License-Identifier: GPL-2.0-or-later
// The Options dialog's settings: the host core's (the assists and the
// volume), made from the core's settings table as the game exports it, so
// that a setting added there is here too; and the page's own few, none of
// them the game's. Each is kept in the browser's storage.

import { page, tell, wake } from "./state.js";
import { recall, remember } from "./storage.js";
import { N_, _, askLanguage, follow, language } from "./texts.js";
import { showWholeScreen } from "./view.js";

// The page's own options: what only a page does.
const PAGE_OPTIONS = [
  {
    key: "feelClick",
    label: N_("Feel the click"),
    about: N_("The phone buzzes with each click, once the page has been touched."),
  },
  {
    key: "wholeScreen",
    label: N_("Show the whole screen"),
    about: N_("A phone shows all of the machine's screen too, not only the part the lock stands in."),
    change: showWholeScreen,
  },
];

const TEXT = {
  // The Language option's first choice, the languages the browser is set to.
  browsers: N_("The browser's"),
};
// Where an earlier page kept a setting under another name.
const EARLIER_KEYS = { showClick: "seeClick" };

const list = document.getElementById("option-list");
let table = null;  // the core's settings the Options show, once the game has said
const values = {};  // by storage key: true or false, or a number

// The storage key of a setting of the core's: "show_click" is "showClick".
const keyOf = (name) => name.replace(/_([a-z])/g, (match, letter) => letter.toUpperCase());

function stored(key, setting) {
  let kept = recall(key, null);
  if (kept === null && EARLIER_KEYS[key]) kept = recall(EARLIER_KEYS[key], null);
  if (setting.choices) return setting.choices.some(([code]) => code === kept) ? kept : setting.default;
  if (setting.flag) return kept === null ? setting.default === 1 : kept === "1";
  const number = Number(kept);
  if (kept === null || kept === "" || !Number.isFinite(number)) return setting.default;
  return Math.min(setting.high, Math.max(setting.low, Math.round(number)));
}

// One row of the dialog: the control with its label, and what it does
// under it, which a screen reader reads as the control's description.
function addRow(key, setting, changed) {
  const row = document.createElement("div");
  row.className = "option";
  const label = document.createElement("label");
  const choice = Boolean(setting.choices);
  const input = document.createElement(choice ? "select" : "input");
  input.id = "option-" + key;
  const name = document.createElement("span");
  if (choice) {
    // The browser's languages first, then each language by its own name.
    for (const [code, own] of [["", ""], ...setting.choices]) {
      const item = new Option(own, code);
      if (code !== "") item.lang = code;
      input.append(item);
    }
    input.value = values[key];
    label.append(name, " ", input);
  } else if (setting.flag) {
    input.type = "checkbox";
    input.checked = values[key];
    label.append(input, " ", name);
  } else {
    input.type = "range";
    input.min = String(setting.low);
    input.max = String(setting.high);
    input.step = "1";
    input.value = String(values[key]);
    const shown = document.createElement("output");
    shown.htmlFor = input.id;
    shown.textContent = input.value;
    label.append(name, " ", input, " ", shown);
    input.addEventListener("input", () => (shown.textContent = input.value));
  }
  const about = document.createElement("p");
  about.className = "about";
  about.id = input.id + "-about";
  follow(() => {
    name.textContent = _(setting.label);
    about.textContent = _(setting.about);
    if (choice) input.options[0].textContent = _(TEXT.browsers);
  });
  input.setAttribute("aria-describedby", about.id);
  input.addEventListener(setting.flag || choice ? "change" : "input", () => {
    values[key] = setting.flag ? input.checked : choice ? input.value : Number(input.value);
    remember(key, setting.flag ? (input.checked ? "1" : "0") : input.value);
    if (changed) changed(values[key]);
  });
  row.append(label, about);
  list.append(row);
}

// The core's settings, from the table the game exports (the same for
// every instance of it): taken from the first instance loaded, before its
// first run reads them.
export function learnSettings(game) {
  if (table !== null) return;
  table = JSON.parse(game.UTF8ToString(game._bax_settings_table()));
  const pageRows = [...list.children];
  for (const setting of table) {
    const key = keyOf(setting.name);
    values[key] = stored(key, setting);
    // The language is the page's words' too, as the Options show it: a
    // code kept that the catalogue lacks is the browser's.
    if (setting.choices) askLanguage(values[key]);
    addRow(key, setting, setting.choices ? askLanguage : tellCore);
  }
  // The page's language, whenever it is learnt or changed, is the game's.
  follow(tellCore);
  // The page's own after the core's.
  list.append(...pageRows);
}

// The options as the game's host reads its settings: "name = value" lines.
export function settingsText() {
  let text = "";
  for (const setting of table ?? []) {
    const value = values[keyOf(setting.name)];
    // The language the page chose, which the game speaks too.
    if (setting.choices) text += setting.name + " = " + language() + "\n";
    else text += setting.name + " = " + (setting.flag ? (value ? 1 : 0) : value) + "\n";
  }
  return text;
}

function tellCore() {
  if (page.state !== "running") return;
  tell("settings_changed");
  wake();
}

// One of the page's own options, true or false.
export const pageOption = (key) => values[key];

export function setUpOptions() {
  for (const option of PAGE_OPTIONS) {
    const setting = { ...option, flag: true, default: 0 };
    values[option.key] = stored(option.key, setting);
    addRow(option.key, setting, option.change);
    if (option.change) option.change(values[option.key]);
  }
  // Every option as it stands, for whoever looks.
  page.assists = () => ({ ...values });
}
