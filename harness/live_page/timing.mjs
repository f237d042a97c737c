// How the page driver and the benchmark wait: they look again and again until what they wait
// for holds or a deadline given for a quiet machine has passed, stretched by the run's factor
// (RECT_TIME_FACTOR, 1 when unset) as the desktop harness stretches its own.
import { setTimeout as sleep } from 'node:timers/promises';

const factor = Number(process.env.RECT_TIME_FACTOR || 1);
if (!(factor >= 1)) throw new Error(`RECT_TIME_FACTOR is a number of 1 or more, not ${process.env.RECT_TIME_FACTOR}`);

export const DefaultTimeout = 5000;
export const stretched = (timeout) => timeout * factor;

// The first value of `look()` that is not false, null or undefined. Past the deadline: what
// `late()` gives, or where there is none, an error naming `what`.
export async function poll(look, { timeout = DefaultTimeout, interval = 20, what, late } = {}) {
  const deadline = Date.now() + stretched(timeout);
  for (;;) {
    const seen = await look();
    if (seen !== false && seen !== null && seen !== undefined) return seen;
    if (Date.now() > deadline) {
      if (late) return late();
      throw new Error(`waited ${stretched(timeout)} ms for ${what}`);
    }
    await sleep(interval);
  }
}
