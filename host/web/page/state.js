// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's modules share of the run: where it stands, the game's
// instance for it, and the command line.

// What the page is doing, for whoever looks: "prompt", "running" or
// "ended"; whether the game is loaded for its next run; how the last run
// ended.
export const page = { state: "prompt", loaded: false, status: null };
window.bax = page;

export const current = {
  game: null,      // the game's instance for the run now or next
  waker: null,     // ends the game's current sleep
  startKey: null,  // the key that started the run, until it is let go
};

export function wake() {
  if (current.waker) current.waker();
}

// Calls the game's export `bax_<name>`, only while a run is on: between
// runs the instance is the next run's, not yet started.
export function tell(name, ...values) {
  if (page.state === "running") return current.game["_bax_" + name](...values);
  return undefined;
}

// The command line is the address after "?", URL-decoded.
export function commandTail() {
  const query = location.search.slice(1);
  try {
    return decodeURIComponent(query);
  } catch (malformed) {
    return query;
  }
}
