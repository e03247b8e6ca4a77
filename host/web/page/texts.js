// SPDX-License-Identifier: GPL-2.0-or-later
// The page's words in the player's language. They are the host's catalogue
// (po/), which the game carries: the page keeps an instance of the game of
// its own, never run, and asks it which language to speak (the Language
// option, else the first of the browser's languages the catalogue has,
// matched as every front end matches them) and each text in it. Until
// that instance is there, and without the game, the words are the English
// they are written in.
//
// A text is marked for the catalogue where it is written: _("...") where
// it is shown, N_("...") where a table keeps it to be shown later, C_ and
// NC_ with a context; its blanks are {name}s, which fill() fills.

let words = null;         // the game's instance that answers for the catalogue
let code = "en";          // the language the page speaks
let asked = "";           // the Language option: a code, or "" for the browser's
const known = new Map();  // what the catalogue answered, by language, context and text
const followers = [];     // what puts its words in again when the language changes

// Declared as functions, so that every module may call them as it is first
// read, whatever the order the modules are read in.
export function N_(text) {
  return text;
}

export function NC_(context, text) {
  return text;
}

export function C_(context, text) {
  if (words === null || code === "en") return text;
  const key = code + "\u0004" + context + "\u0004" + text;
  if (!known.has(key))
    known.set(key, words.ccall("bax_text", "string", ["string", "string", "string"], [code, context, text]));
  return known.get(key);
}

export function _(text) {
  return C_("", text);
}

// `text` with each {name} filled from `values`, as the game fills its own.
export function fill(text, values) {
  // Without the game (it could not be loaded), the blanks are filled here.
  if (words === null) return text.replace(/\{(\w+)\}/g, (blank, name) => (name in values ? values[name] : blank));
  const fillings = Object.entries(values).map(([name, value]) => name + "\u001f" + value + "\u001f").join("");
  return words.ccall("bax_fill", "string", ["string", "string"], [text, fillings]);
}

// The end's report as the game tells it (host/core/phrases.h), in the
// page's language: a run's summary, a time in seconds and a count of turns.
// Without the game no run ends; its numbers stand alone then.
export function summary(turns, seconds) {
  if (words === null) return `${turns}, ${seconds}`;
  return words.ccall("bax_summary", "string", ["string", "number", "number"], [code, turns, seconds]);
}

export function timeText(seconds) {
  if (words === null) return `${seconds} s`;
  return words.ccall("bax_time", "string", ["string", "number"], [code, seconds]);
}

export function turnsText(turns) {
  if (words === null) return `${turns}`;
  return words.ccall("bax_turns", "string", ["string", "number"], [code, turns]);
}

// The language the page speaks: a code of the catalogue ("en", "ja").
export function language() {
  return code;
}

// Calls `put` now, and again whenever the language changes.
export function follow(put) {
  followers.push(put);
  put();
}

function choose() {
  const wanted = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language])
      .join("\n");
  code = words.ccall("bax_language", "string", ["string", "string"], [asked, wanted]);
  document.documentElement.lang = code;
  for (const put of followers) put();
}

// The Language option: a code, or "" for the browser's languages.
export function askLanguage(setting) {
  asked = setting;
  if (words !== null) choose();
}

// Loads the instance that answers for the catalogue by `makeGame`
// (run.js's); `ready` once the page speaks its language, or could not
// learn it (it speaks English then).
export function learnWords(makeGame, ready) {
  if (typeof createBax !== "function") {
    ready();
    return;
  }
  const instance = {
    bax: {},
    print: () => {},
    printErr: (line) => console.error(line),
    onRuntimeInitialized() {
      words = instance;
      choose();
      ready();
    },
  };
  makeGame(instance, () => ready());
}
