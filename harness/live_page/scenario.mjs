// A test's check of its own set-up, failing apart from the behaviour it tests: where the
// scenario did not go as the test means, what it then checks would prove nothing.
import assert from 'node:assert/strict';

export const assertScenario = (actual, expected, what) =>
  assert.deepEqual(actual, expected, `the scenario went otherwise than the test means: ${what}`);
