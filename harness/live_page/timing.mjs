// A wait's deadline on a quiet machine, stretched by the run's factor as the desktop harness
// stretches its own (RECT_TIME_FACTOR, 1 when unset). A wait ends once what it waits for
// happens.
export const TimeFactor = Number(process.env.RECT_TIME_FACTOR || 1);
if (!(TimeFactor >= 1)) throw new Error(`RECT_TIME_FACTOR is a number of 1 or more, not ${process.env.RECT_TIME_FACTOR}`);
export const Timeout = 5000 * TimeFactor;
