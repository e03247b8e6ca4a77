// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper's way to the speaker, on the browser's sound thread. The page
// renders the beeper on its own thread only while it sounds and posts the
// samples here, a few hundredths of a second ahead; they play in order, and
// whenever none are waiting the speaker is silent, as the idle beeper is.
// A new run sends "clear": what the last run left unplayed is dropped.
"use strict";

class BeeperProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.waiting = [];  // Float32Arrays, the first one from `offset`
    this.offset = 0;
    this.port.onmessage = (event) => {
      if (event.data instanceof Float32Array) {
        this.waiting.push(event.data);
      } else if (event.data === "clear") {
        this.waiting = [];
        this.offset = 0;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.waiting.length > 0) {
      const chunk = this.waiting[0];
      const count = Math.min(out.length - filled, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + count), filled);
      filled += count;
      this.offset += count;
      if (this.offset === chunk.length) {
        this.waiting.shift();
        this.offset = 0;
      }
    }
    out.fill(0, filled);
    return true;
  }
}

registerProcessor("bax-beeper", BeeperProcessor);
