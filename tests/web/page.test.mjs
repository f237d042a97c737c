// The program as a web page, in a real browser: the same behaviours the desktop end-to-end
// tests check, judged by the canvas's pixels against the model. RECT_WEB_SITE names the built
// site folder (./package.sh web writes build/web/site).
import assert from 'node:assert/strict';
import { afterEach, beforeEach, test } from 'node:test';
import { lacking } from '../../harness/live_page/engines.mjs';
import { LivePage, assertModelPicture } from '../../harness/live_page/live_page.mjs';
import { assertScenario } from '../../harness/live_page/scenario.mjs';
import {
  Buttons, Canvas, ColourKeys, GlutButtons, StartSquare, canvasAt, squareAt,
} from '../../harness/live_page/scene_model.mjs';
import { useSite } from '../../harness/live_page/use_site.mjs';

const site = useSite();
let app;

beforeEach(async () => {
  app = await LivePage.open(site.browser, site.url);
});

// Whatever a test did, the page logged no error and no warning.
afterEach(async () => {
  assert.deepEqual(await app.messages(), [[], []]);
  await app.page.close();
});

// The canvas shows what the model expects: the check of the program.
const expectModelPicture = () => assertModelPicture(app);

// The square's centre, where a press picks it.
const [centreX, centreY] = squareAt(0.5, 0.5);

test('the page: its title, the canvas at device pixels, and the help naming each colour key', async () => {
  assert.equal(await app.page.title(), Canvas.title, "the page's title (web/index.html's <title>) against the model's window's");
  assert.equal(await app.page.$eval('h1', (heading) => heading.textContent), Canvas.title,
    "the page's heading (web/index.html's <h1>) against the model's window's title");
  const size = await app.page.$eval('#canvas', (canvas) => {
    const box = canvas.getBoundingClientRect();
    return [canvas.width, canvas.height, box.width, box.height, window.devicePixelRatio];
  });
  assert.deepEqual(size, [Canvas.width, Canvas.height, Canvas.width, Canvas.height, 1],
    "the canvas's buffer and its size on the page (web/index.html's --window-width and " +
    `--window-height) against the model's window of ${Canvas.width} by ${Canvas.height}, at one device pixel to the CSS pixel`);
  const named = await app.page.$eval('#help', (help) =>
    [...help.querySelectorAll('kbd')].map((key) => key.textContent));
  assert.deepEqual(named, Object.keys(ColourKeys), 'the keys the help names');
});

test('opened from disk, the page works as served', async () => {
  const fromDisk = await LivePage.open(site.browser, site.fileUrl);
  await fromDisk.drag(centreX, centreY, centreX + 65, centreY + 45);
  await fromDisk.typeKey('b');
  await assertModelPicture(fromDisk);
  assert.deepEqual((await fromDisk.messages())[0], []);
  await fromDisk.page.close();
});

test('only the lower-case colour keys recolour, and other keys change nothing', async () => {
  // The model's keys, each alone and with Shift, among keys of every other kind, then again
  // from the last, so that a key the model knows cannot go untested.
  const colourKeys = Object.keys(ColourKeys);
  const keys = [...colourKeys.flatMap((key) => [[key], [key, true]]),
    ['x'], [' '], ['1'], ['Escape'], ['Enter'], ['ArrowLeft'], ['F1'], ['Shift'],
    ...[...colourKeys].reverse().flatMap((key) => [[key], [key]])];
  for (const [key, shift] of keys) {
    await app.typeKey(key, { shift });
    await assertModelPicture(app, `after ${shift ? 'shift+' : ''}${key}`);
  }
  assertScenario(app.model.colour, ColourKeys[colourKeys[0]], 'the first key last');
});

test('the character a key types decides, whatever the layout or the key code', { skip: lacking('layoutKeys') }, async () => {
  // The key codes are what a reader of codes would go by, and get wrong.
  const events = [
    ['Dvorak: the O key types r', { key: 'r', code: 'KeyO', keyCode: 79 }],
    ['Caps Lock: the G key types G', { key: 'G', code: 'KeyG', keyCode: 71 }],
    ['Russian: the B key types и', { key: 'и', code: 'KeyB', keyCode: 66 }],
    ['AZERTY: the B key types b', { key: 'b', code: 'KeyB', keyCode: 66 }],
    ['Ctrl with G is the browser\'s', { key: 'g', code: 'KeyG', keyCode: 71, modifiers: 2 }],
    ['Shift with R types R', { key: 'R', code: 'KeyR', keyCode: 82, modifiers: 8 }],
  ];
  for (const [what, event] of events) {
    await app.typeAs(event);
    await assertModelPicture(app, what);
  }
  assertScenario(app.model.colour, ColourKeys.b, 'blue last');
});

// Whether the canvas has the keyboard's focus, and shows it.
const focus = () => app.page.evaluate(() => {
  const style = getComputedStyle(document.activeElement);
  return [document.activeElement.id, style.outlineStyle, parseFloat(style.outlineWidth)];
});

test('the canvas has the keys from the start, and shows it', async () => {
  const [focused, outline, width] = await focus();
  assert.deepEqual([focused, outline !== 'none' && width >= 2], ['canvas', true]);
  await app.typeKey('g');
  await expectModelPicture();
});

test('Tab and Shift+Tab move on from the canvas, and Escape stays the page\'s', { skip: lacking('tabAway') }, async () => {
  await app.page.evaluate(() => {
    window.keys = [];
    window.addEventListener('keydown', (event) => window.keys.push([event.key, event.defaultPrevented]));
  });
  for (const leave of [['Tab'], ['Shift', 'Tab']]) {
    await app.moveTo(...canvasAt(0.75, 0.83));
    await app.click(Buttons.drag);
    assert.equal((await focus())[0], 'canvas', 'a click gives the canvas the focus');
    for (const key of leave) await app.page.keyboard.down(key);
    for (const key of [...leave].reverse()) await app.page.keyboard.up(key);
    assert.notEqual((await focus())[0], 'canvas', `${leave} left the canvas`);
    // Not the program's key now: the model stays as it is.
    await app.page.keyboard.press('b');
    await expectModelPicture();
  }
  await app.click(Buttons.drag);
  await app.page.keyboard.press('Escape');
  assert.deepEqual(await app.page.evaluate(() => window.keys),
    [['Tab', false], ['b', false], ['Shift', false], ['Tab', false], ['b', false], ['Escape', false]]);
});

test('a drag in one step and in many keeps the grabbed point under the pointer', async () => {
  await app.moveTo(centreX, centreY);
  await app.press(Buttons.drag);
  await app.moveTo(centreX + 30, centreY + 40);
  await expectModelPicture();
  assertScenario(app.model.left, StartSquare.left + 30, 'the press picked the square');
  const path = [canvasAt(0.33, 0.3), canvasAt(0.75, 0.83), canvasAt(0.1, 0.13), canvasAt(0.5, 0.5)];
  for (const [x, y] of path) {
    await app.glide(x, y, 10);
    await expectModelPicture();
  }
  await app.release(Buttons.drag);
  await app.glide(...canvasAt(0.88, 0.93), 4);
  assertScenario(app.model.left, path.at(-1)[0] - (centreX - StartSquare.left), 'the drag ended at the glide');
  await app.typeKey('g');
  await expectModelPicture();
  // The README's picture of the page, when asked for.
  if (process.env.RECT_WEB_SCREENSHOT) {
    const main = await (await app.page.$('main')).boundingBox();
    const clip = { x: 0, y: 0, width: main.x * 2 + main.width, height: main.y * 2 + main.height };
    await app.page.screenshot({ path: process.env.RECT_WEB_SCREENSHOT, clip });
  }
});

test('presses on the edge or outside, then motion, move nothing', async () => {
  for (const [x, y] of [squareAt(0, 0.5), squareAt(0.5, 1), squareAt(1, 1), squareAt(3, 3), canvasAt(0.03, 0.97)]) {
    await app.drag(x, y, x + 40, y - 30, 4);
    assertScenario(app.model.left, StartSquare.left, `press at (${x}, ${y}) picked nothing`);
    await expectModelPicture();
  }
});

test('a shape dragged past the edges is clipped and comes back', async () => {
  // Grabbed near the top-left corner, the square's corner is taken past the left and top
  // edges (by as much as the page around the canvas leaves room for), past the right and
  // bottom, and home.
  const { left, top, size } = StartSquare;
  const grab = Math.trunc(size / 5);
  await app.moveTo(left + grab, top + grab);
  await app.press(Buttons.drag);
  const corners = [[-2 * grab, -2 * grab], [Canvas.width - size / 2, Canvas.height - size / 2], [left, top]];
  for (const [x, y] of corners) {
    await app.glide(x + grab, y + grab, 3);
    await assertModelPicture(app, `the square's corner at (${x}, ${y})`);
  }
  await app.release(Buttons.drag);
  assertScenario([app.model.left, app.model.top], [left, top], 'the drag came home');
});

test('a click of the button that tilts: inside it tilts, outside it does not, and the browser does nothing of its own', async () => {
  // That button's own actions: the menu for the right one, autoscroll and the paste of the
  // selection for the middle one.
  const button = GlutButtons[Buttons.tilt];
  await app.page.evaluate((which) => {
    window.ownActions = [];
    for (const type of ['contextmenu', 'auxclick', 'mousedown']) {
      window.addEventListener(type, (event) => {
        if (event.button === which) window.ownActions.push([type, event.defaultPrevented]);
      });
    }
  }, button);
  await app.moveTo(StartSquare.left + StartSquare.size + 20, centreY);
  await app.click(Buttons.tilt);
  assertScenario(app.model.diamond, false, 'the press outside tilted nothing');
  // Just inside the top-right corner.
  await app.moveTo(StartSquare.left + StartSquare.size - 1, StartSquare.top + 1);
  await app.click(Buttons.tilt);
  assertScenario(app.model.diamond, true, 'the press inside tilted');
  await expectModelPicture();
  const actions = await app.page.evaluate(() => window.ownActions);
  const cancellable = actions.filter(([type]) => type !== 'mousedown' || button === GlutButtons.middle);
  assert.ok(cancellable.length >= 2, `the browser offered its own actions twice: ${JSON.stringify(actions)}`);
  assert.deepEqual(cancellable.filter(([, prevented]) => !prevented), [], 'the page kept each from the program');
});

test('the diamond follows a drag under way, then can no longer be picked, and keys still work', { skip: lacking('chordedButtons') }, async () => {
  await app.moveTo(centreX, centreY);
  await app.press(Buttons.drag);
  await app.glide(centreX + 15, centreY + 15, 3);
  await app.press(Buttons.tilt);
  await app.glide(centreX + 75, centreY + 45, 4);
  await app.release(Buttons.tilt);
  await app.glide(centreX + 105, centreY + 65, 4);
  await app.release(Buttons.drag);
  assertScenario([app.model.left, app.model.top, app.model.diamond],
    [StartSquare.left + 105, StartSquare.top + 65, true], 'the diamond followed the drag');
  await expectModelPicture();

  // The diamond's centre, and a point of its bounds outside it: neither picks it.
  const bounds = app.model.bounds();
  for (const [x, y] of [squareAt(0.5, 0.5, bounds), squareAt(0.1, 0.1, bounds)]) {
    await app.moveTo(x, y);
    await app.press(Buttons.drag);
    await app.glide(x - 60, y + 50, 3);
    await app.click(Buttons.tilt);
    await app.release(Buttons.drag);
  }
  assertScenario(app.model.left, bounds.left, 'the diamond was not picked');
  await expectModelPicture();
  for (const key of ['g', 'b']) {
    await app.typeKey(key);
    await expectModelPicture();
  }
});
