// LivePage: the program's page in a tab of the engine's browser (browsers.mjs), driven as a
// person drives it and checked against the tests' model.
//
// Where the page differs from a desktop window, the model follows the page: a press reaches
// the program only on the canvas, a release anywhere, and motion anywhere on the page while a
// button is down (Emscripten's GLUT listens on the whole window). Keys reach it while the
// canvas has the focus. There is no window position, and the title is the page's. On a phone
// the canvas is scaled: points are given in the canvas's own pixels, touched at the page's
// point nearest, and the model is told the canvas pixel the page reckons from that point.
import { setTimeout as sleep } from 'node:timers/promises';
import { PNG } from 'pngjs';
import { engine, lacking } from './engines.mjs';
import { capturingScript } from './page_log.mjs';
import { Canvas, SceneModel, differences } from './scene_model.mjs';
import { DefaultTimeout, poll } from './timing.mjs';
import { Desktop } from './viewports.mjs';

// Until `condition` (given `args`) holds in `page`, by looking again and again from here: a
// wait in the page itself cannot run where its scripts are off.
export function pollUntil(page, condition, timeout = DefaultTimeout, ...args) {
  return poll(async () => (await page.evaluate(condition, ...args)) || null,
    { timeout, what: condition });
}

const GlutButtons = { left: 0, middle: 1, right: 2 };

// How long a finger rests for a long press: twice the page's half second, so that a busy
// machine still fires the page's timer before the finger lifts.
export const LongPressMs = 1000;

export class LivePage {
  model = new SceneModel();
  pointerX = -1;
  pointerY = -1;
  held = new Set();
  errors = [];
  warnings = [];

  // Opens the page, waits for the first frame to match the model; throws if it does not.
  static async open(browser, url, options = {}) {
    const live = await LivePage.load(browser, url, options);
    const first = await live.waitForModelPicture();
    if (first) throw new Error(`the first frame is wrong: ${first}`);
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

  // Until the canvas shows the model's picture: nothing, or past the deadline how they differ.
  async waitForModelPicture(timeout = DefaultTimeout) {
    let difference;
    return poll(async () => {
      const shot = await this.capture();
      difference = differences(shot.width, shot.height, shot.data, this.model);
      return difference ? null : '';
    }, { timeout, late: () => difference });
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
    if (typed.length === 1) this.model.key(typed);
  }

  // A key event as another layout or a held modifier makes it: `key` is the character it
  // types, `code` the key's place on the keyboard and `keyCode` the number the browser gives
  // it. CDP's modifier bits: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift.
  async typeAs({ key, code, keyCode, modifiers = 0 }) {
    this.cdp ??= await this.page.createCDPSession();
    const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: key, ...event });
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    if ((modifiers & ~8) === 0) this.model.key(key);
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
    if (this.held.size > 0) this.model.motion(x, y);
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
    if (this.overCanvas()) this.model.button(GlutButtons[button], true, this.pointerX, this.pointerY);
  }

  async release(button) {
    await this.page.mouse.up({ button });
    this.held.delete(button);
    this.model.button(GlutButtons[button], false, this.pointerX, this.pointerY);
  }

  // A left-button drag from canvas pixel (fromX, fromY) to (toX, toY), in `steps` moves.
  async drag(fromX, fromY, toX, toY, steps = 1) {
    await this.moveTo(fromX, fromY);
    await this.press('left');
    await this.glide(toX, toY, steps);
    await this.release('left');
  }

  async click(button) {
    await this.press(button);
    await this.release(button);
  }

  // One finger: the left button from touch to lift, put down as point() finds it. Where the
  // engine's automation has no touch input of its own, the touches are made in the page, as
  // the platform makes them.
  async touchStart(x, y, accept) {
    const at = this.point(x, y, accept);
    await this.touch('touchstart', at);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.model.button(0, true, at.x, at.y);
  }

  async touchMove(x, y) {
    const at = this.point(x, y);
    await this.touch('touchmove', at);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.model.motion(at.x, at.y);
  }

  async touchEnd() {
    await this.touch('touchend', this.finger);
    this.model.button(0, false, this.pointerX, this.pointerY);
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

  // The finger rests past the long press: a right click where it is.
  async rest() {
    await sleep(LongPressMs);
    this.model.button(2, true, this.pointerX, this.pointerY);
    this.model.button(2, false, this.pointerX, this.pointerY);
  }
}
