// LivePage: the program's page in a tab of the engine's browser (browsers.mjs), driven as a
// person drives it and checked against the tests' model.
//
// Where the page differs from a desktop window, the model follows the page: a press reaches
// the program only on the canvas, a release anywhere, and motion anywhere on the page while a
// button is down (Emscripten's GLUT listens on the whole window). Keys reach it while the
// canvas has the focus. There is no window position, and the title is the page's. On a phone
// the canvas is scaled: points are given in the canvas's own pixels, touched at the page's
// point nearest, and the model is told the canvas pixel the page reckons from that point.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { PNG } from 'pngjs';
import { engine, lacking } from './engines.mjs';
import { capturingScript } from './page_log.mjs';
import {
  Buttons, Canvas, GlutButtons, SceneModel, differences, seenShape, shapeDifference,
} from './scene_model.mjs';
import { DefaultTimeout, poll, stretched } from './timing.mjs';
import { Desktop } from './viewports.mjs';

// Until `condition` (given `args`) holds in `page`, by looking again and again from here: a
// wait in the page itself cannot run where its scripts are off.
export function pollUntil(page, condition, timeout = DefaultTimeout, ...args) {
  return poll(async () => (await page.evaluate(condition, ...args)) || null,
    { timeout, what: condition });
}


// What an event did to the model, as a failure names it.
function modelEffect(before, after) {
  const effects = [];
  if (!before.diamond && after.diamond) effects.push('tilts the shape into the diamond');
  if (!before.dragging && after.dragging) effects.push('picks the shape');
  if (before.dragging && !after.dragging) effects.push('ends the drag');
  if (before.left !== after.left || before.top !== after.top) effects.push(`moves the shape to (${after.left},${after.top})`);
  if (before.colour.some((c, i) => c !== after.colour[i])) {
    effects.push(`colours the shape (${after.colour.map((c) => Math.round(c * 255))})`);
  }
  return effects.length ? `which in the model ${effects.join(' and ')}` : 'which changes nothing in the model';
}

// Until the page's next frames have been drawn and put on the screen: rAF callbacks run in
// the order they were asked for, so by the third after an input every frame that input asked
// for (through requestAnimationFrame, as Emscripten's GLUT draws) has been drawn and shown.
// The page marks the third, and the driver looks for the mark, so that no script of its own
// is left waiting in the page (WebDriver answers nothing else while one waits). False where
// the page draws no frames by `deadline` (a tab in the background).
async function framesShown(page, deadline) {
  const asked = await page.evaluate(() => {
    const mark = (window.__rectShownAsked ?? 0) + 1;
    window.__rectShownAsked = mark;
    requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => {
      window.__rectShown = mark;
    })));
    return mark;
  });
  return poll(async () => ((await page.evaluate(() => window.__rectShown ?? 0)) >= asked) || null,
    { timeout: Math.max(0, deadline - Date.now()) / stretched(1), interval: 10, late: () => false });
}

// How long a finger rests for a long press: twice the page's half second, so that a busy
// machine still fires the page's timer before the finger lifts.
export const LongPressMs = 1000;

// The check of the program: the canvas of `live` shows what the model expects. A failure's
// first line is its cause, then `what` the test says of the moment.
export async function assertModelPicture(live, what) {
  const differs = await live.waitForModelPicture();
  if (differs) assert.fail(what ? `${differs}\n  (${what})` : differs);
}

export class LivePage {
  model = new SceneModel();
  pointerX = -1;
  pointerY = -1;
  held = new Set();
  // The inputs the model followed since the canvas last matched it, as a failure names them.
  sinceMatch = [];
  errors = [];
  warnings = [];

  // Opens the page, waits for the program's first frame, checks at once the size the program
  // asked for its canvas, then that the first frame matches the model; throws if not.
  static async open(browser, url, options = {}) {
    const live = await LivePage.load(browser, url, options);
    await live.waitFor(() => window.__rectFrames > 0);
    const asked = await live.page.evaluate(() => window.__rectCanvasAsked);
    if (asked.width !== Canvas.width || asked.height !== Canvas.height) {
      throw new Error(`the program asked for a canvas of ${asked.width} by ${asked.height}, the model's is ` +
        `${Canvas.width} by ${Canvas.height} (the program's windowWidth and windowHeight, src/app/main.cpp; ` +
        'the model\'s Canvas, harness/live_page/scene_model.mjs)');
    }
    const first = await live.waitForModelPicture();
    if (first) throw new Error(`the first frame is wrong, ${first}`);
    return live;
  }

  // Opens the page and waits for nothing but its load, recording what it logs; `beforeLoad`
  // is given the tab before the page is in it. Where the engine's window cannot be as narrow
  // as the viewport asks (WebKitGTK's), it is as narrow as it can be, and the page's root is
  // held to the width asked for, so that the page lays out as on that screen.
  static async load(browser, url, { viewport = Desktop, beforeLoad } = {}) {
    const live = new LivePage();
    live.page = await browser.newPage();
    const width = Math.max(viewport.width, engine.narrowest);
    await live.page.setViewport({ ...viewport, width, deviceScaleFactor: browser.ratio ?? 1 });
    if (engine.automation !== 'webdriver') await live.page.evaluateOnNewDocument(capturingScript);
    await beforeLoad?.(live.page);
    live.page.on('console', (message) => {
      if (message.type() === 'error') live.errors.push(message.text());
      if (message.type() === 'warn' || message.type() === 'warning') live.warnings.push(message.text());
    });
    live.page.on('pageerror', (error) => live.errors.push(String(error)));
    await live.page.goto(url);
    if (width !== viewport.width) {
      await live.page.evaluate((asked) => { document.documentElement.style.width = `${asked}px`; }, viewport.width);
    }
    live.canvas = await live.page.$('#canvas');
    await live.locate();
    return live;
  }

  // What the page logged, [errors, warnings], up to now.
  async messages() {
    await this.page.drainLogs?.();
    return [this.errors, this.warnings];
  }

  // Until `condition` holds in the page (pollUntil).
  waitFor(condition, timeout = DefaultTimeout, ...args) {
    return pollUntil(this.page, condition, timeout, ...args);
  }

  // The content security policy's violations since the page began.
  violations() {
    return this.page.evaluate(() => window.__rectViolations);
  }

  // Where the canvas is in the viewport now, and how the page scales it, if it is shown.
  async locate() {
    const box = await this.canvas?.boundingBox();
    if (!box) return;
    [this.originX, this.originY, this.width] = [box.x, box.y, box.width];
    this.scale = box.width / Canvas.width;
  }

  // The page's point nearest the centre of canvas pixel (x, y), and the canvas pixel the page
  // reckons from that point, as Emscripten does. With `accept`, of the points around that one,
  // the one whose pixel `accept` takes nearest (x, y): on a scaled canvas not every pixel has
  // a point of its own, so a finger aimed at an edge takes the side of it the test asks for.
  point(x, y, accept) {
    const [nearX, nearY] = [Math.round(this.originX + (x + 0.5) * this.scale),
      Math.round(this.originY + (y + 0.5) * this.scale)];
    const seen = (at, origin) => Math.trunc((at - origin) * (Canvas.width / this.width));
    const at = (pageX, pageY) => ({ pageX, pageY, x: seen(pageX, this.originX), y: seen(pageY, this.originY) });
    if (!accept) return at(nearX, nearY);
    let best;
    for (const dy of [0, -1, 1, -2, 2]) {
      for (const dx of [0, -1, 1, -2, 2]) {
        const candidate = at(nearX + dx, nearY + dy);
        const off = Math.abs(candidate.x - x) + Math.abs(candidate.y - y);
        if (accept(candidate.x, candidate.y) && (!best || off < best.off)) best = { ...candidate, off };
      }
    }
    if (!best) throw new Error(`no point of the page near canvas pixel (${x}, ${y}) is one the test takes`);
    return best;
  }

  // The canvas as the screen shows it: width, height and RGBA bytes. Clipped from the
  // viewport, since a screenshot of the element would scroll the page to it.
  async capture() {
    const box = await this.canvas.boundingBox();
    const [scrollX, scrollY] = await this.page.evaluate(() => [window.scrollX, window.scrollY]);
    const clip = { x: box.x + scrollX, y: box.y + scrollY, width: box.width, height: box.height };
    const shot = await this.page.screenshot({ type: 'png', clip, captureBeyondViewport: false });
    return PNG.sync.read(Buffer.from(shot));
  }

  // Until the canvas shows the model's picture: nothing then, else what differs, its first
  // line the cause (the shape, its place and colour against the model's, and the events since
  // they last agreed). A picture that differs is judged once it is final: every frame asked
  // for has been drawn and shown (framesShown), and two pictures taken one after the other,
  // with no frame drawn between them, are the same. Until then it is looked at again until
  // `timeout` has passed.
  async waitForModelPicture(timeout = DefaultTimeout) {
    const deadline = Date.now() + stretched(timeout);
    const matches = (shot) => !differences(shot.width, shot.height, shot.data, this.model);
    let shot = await this.capture();
    let final = matches(shot);
    if (!final && await framesShown(this.page, deadline)) {
      const frames = await this.page.evaluate(() => window.__rectFrames);
      shot = await this.capture();
      final = matches(shot);
      if (!final) {
        const again = await this.capture();
        final = Buffer.compare(shot.data, again.data) === 0 &&
          frames === await this.page.evaluate(() => window.__rectFrames);
      }
    }
    let matched = final && matches(shot);
    if (!final) {
      matched = await poll(async () => {
        shot = await this.capture();
        return matches(shot) || null;
      }, { timeout: Math.max(0, deadline - Date.now()) / stretched(1), late: () => false });
    }
    if (matched) {
      this.sinceMatch = [];
      return '';
    }
    return `${this.culprit(shot)}: ${shapeDifference(shot.width, shot.height, shot.data, this.model)}` +
      `${final ? '' : '\n  (the picture was not known to be final: looked at until the deadline)'}`;
  }

  // The model follows an input with `change`; the input is named in a failure as `what`.
  follow(what, change) {
    const before = { ...this.model, colour: [...this.model.colour] };
    change();
    const after = this.model;
    this.sinceMatch.push({
      what: `${what}, ${modelEffect(before, after)}`,
      tilts: !before.diamond && after.diamond,
      moves: before.left !== after.left || before.top !== after.top,
      colours: before.colour.some((c, i) => c !== after.colour[i]),
    });
  }

  // The input since the canvas last matched after which, by what differs in `shot`, the two
  // parted: the one that gave the model the colour, the diamond or the place the canvas lacks,
  // else the first of them.
  culprit(shot) {
    if (this.sinceMatch.length === 0) return 'with no input yet';
    const seen = seenShape(shot.width, shot.height, shot.data);
    const fill = this.model.colour.map((c) => Math.round(c * 255));
    const last = (what) => this.sinceMatch.findLast((event) => event[what]);
    const found = (seen.colour?.some((c, i) => Math.abs(c - fill[i]) > 1) && last('colours')) ||
      (this.model.diamond && seen.kind !== 'diamond' && last('tilts')) ||
      (seen.left !== undefined && Math.abs(seen.left - this.model.left) + Math.abs(seen.top - this.model.top) > 2 &&
        this.sinceMatch.find((event) => event.moves));
    if (found) return `after ${found.what}`;
    return `since ${this.sinceMatch[0].what} (the first of ${this.sinceMatch.length} inputs since it last matched)`;
  }

  overCanvas() {
    return this.pointerX >= 0 && this.pointerX < Canvas.width && this.pointerY >= 0 &&
      this.pointerY < Canvas.height;
  }

  // A key as a keyboard types it: with Shift, a letter's key event carries the capital. A
  // capital without Shift is what Caps Lock types.
  async typeKey(key, { shift = false } = {}) {
    const typed = shift ? key.toUpperCase() : key;
    if (shift) await this.page.keyboard.down('Shift');
    await this.page.keyboard.press(typed);
    if (shift) await this.page.keyboard.up('Shift');
    if (typed.length === 1) this.follow(`key "${typed}"`, () => this.model.key(typed));
  }

  // A key event as another layout or a held modifier makes it: `key` is the character it
  // types, `code` the key's place on the keyboard and `keyCode` the number the browser gives
  // it. CDP's modifier bits: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift.
  async typeAs({ key, code, keyCode, modifiers = 0 }) {
    this.cdp ??= await this.page.createCDPSession();
    const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: key, ...event });
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    if ((modifiers & ~8) === 0) this.follow(`key "${key}" (${code}, key code ${keyCode})`, () => this.model.key(key));
  }

  // To canvas pixel (x, y); where the page scales the canvas, to the page's point nearest its
  // centre, and the model is told the pixel the page reckons from that point.
  async moveTo(x, y) {
    if (this.scale === 1) {
      await this.page.mouse.move(this.originX + x, this.originY + y);
    } else {
      const at = this.point(x, y);
      await this.page.mouse.move(at.pageX, at.pageY);
      [x, y] = [at.x, at.y];
    }
    [this.pointerX, this.pointerY] = [x, y];
    if (this.held.size > 0) this.follow(`motion to (${x},${y})`, () => this.model.motion(x, y));
  }

  async glide(x, y, steps) {
    const [fromX, fromY] = [this.pointerX, this.pointerY];
    for (let step = 1; step <= steps; ++step) {
      await this.moveTo(fromX + Math.trunc(((x - fromX) * step) / steps),
        fromY + Math.trunc(((y - fromY) * step) / steps));
    }
  }

  async press(button) {
    await this.page.mouse.down({ button });
    this.held.add(button);
    if (this.overCanvas()) {
      this.follow(`the press of the ${button} button at (${this.pointerX},${this.pointerY})`,
        () => this.model.button(GlutButtons[button], true, this.pointerX, this.pointerY));
    }
  }

  async release(button) {
    await this.page.mouse.up({ button });
    this.held.delete(button);
    this.follow(`the release of the ${button} button at (${this.pointerX},${this.pointerY})`,
      () => this.model.button(GlutButtons[button], false, this.pointerX, this.pointerY));
  }

  // A drag with the button that drags, from canvas pixel (fromX, fromY) to (toX, toY), in
  // `steps` moves.
  async drag(fromX, fromY, toX, toY, steps = 1) {
    await this.moveTo(fromX, fromY);
    await this.press(Buttons.drag);
    await this.glide(toX, toY, steps);
    await this.release(Buttons.drag);
  }

  async click(button) {
    await this.press(button);
    await this.release(button);
  }

  // One finger: the button that drags, from touch to lift, put down as point() finds it. Where the
  // engine's automation has no touch input of its own, the touches are made in the page, as
  // the platform makes them.
  async touchStart(x, y, accept) {
    const at = this.point(x, y, accept);
    this.framesBeforeTouch = await this.page.evaluate(() => window.__rectFrames);
    await this.touch('touchstart', at);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.follow(`a touch at (${at.x},${at.y})`,
      () => this.model.button(GlutButtons[Buttons.drag], true, at.x, at.y));
  }

  async touchMove(x, y) {
    const at = this.point(x, y);
    await this.touch('touchmove', at);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.follow(`the finger's move to (${at.x},${at.y})`, () => this.model.motion(at.x, at.y));
  }

  async touchEnd() {
    await this.touch('touchend', this.finger);
    this.follow(`the finger's lift at (${this.pointerX},${this.pointerY})`,
      () => this.model.button(GlutButtons[Buttons.drag], false, this.pointerX, this.pointerY));
  }

  async touch(type, at) {
    this.finger = at;
    if (!lacking('touch')) {
      const calls = { touchstart: 'touchStart', touchmove: 'touchMove', touchend: 'touchEnd' };
      await this.page.touchscreen[calls[type]](at.pageX, at.pageY);
      return;
    }
    await this.page.evaluate((kind, pageX, pageY) => {
      // A finger's events go where it first touched, wherever it moves.
      if (kind === 'touchstart') window.__rectTouched = document.elementFromPoint(pageX, pageY) ?? document.body;
      const target = window.__rectTouched;
      const finger = document.createTouch(window, target, 1, pageX + window.scrollX,
        pageY + window.scrollY, pageX, pageY);
      const held = kind === 'touchend' ? document.createTouchList() : document.createTouchList(finger);
      target.dispatchEvent(new TouchEvent(kind, {
        bubbles: true, cancelable: true, view: window, touches: held, targetTouches: held,
        changedTouches: document.createTouchList(finger),
      }));
    }, type, at.pageX, at.pageY);
  }

  // The finger rests past the long press: a click of the button that tilts where it is, which
  // the page's timer gives, redrawn once it has. The frames are counted from before the touch:
  // the touch's own is one, the click's the next, which a loaded page may have drawn before
  // the touch's frame is seen to be shown.
  async rest() {
    if (!await framesShown(this.page, Date.now() + stretched(DefaultTimeout))) {
      throw new Error('the page drew no frame for the touch');
    }
    await sleep(LongPressMs);
    await this.waitFor((before) => window.__rectFrames > before + 1, DefaultTimeout,
      this.framesBeforeTouch);
    this.follow(`a long press at (${this.pointerX},${this.pointerY})`, () => {
      this.model.button(GlutButtons[Buttons.tilt], true, this.pointerX, this.pointerY);
      this.model.button(GlutButtons[Buttons.tilt], false, this.pointerX, this.pointerY);
    });
  }
}
