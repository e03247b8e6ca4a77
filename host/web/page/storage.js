// SPDX-License-Identifier: GPL-2.0-or-later
// What the page keeps in the browser's local storage, each under "bax." and
// its name: the options, the bests, that the first visit has been. A
// browser that keeps nothing (or refuses) gets the defaults every time.

export function recall(name, fallback) {
  try {
    const value = localStorage.getItem("bax." + name);
    return value === null ? fallback : value;
  } catch (refused) {
    return fallback;
  }
}

export function remember(name, value) {
  try {
    localStorage.setItem("bax." + name, String(value));
  } catch (refused) {
    // Played on without remembering.
  }
}
