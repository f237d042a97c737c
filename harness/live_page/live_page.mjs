// The program's page in Debian's Chromium, headless with software WebGL, driven as a person
// drives it through puppeteer-core and checked against the tests' model. The page is served
// from the built site folder on 127.0.0.1, on a free port of the test's own.
//
// Where the page differs from a desktop window, the model follows the page: a press reaches
// the program only on the canvas, a release anywhere, and motion anywhere on the page while a
// button is down (Emscripten's GLUT listens on the whole window). Keys reach it while the
// canvas has the focus. There is no window position, and the title is the page's. On a phone
// the canvas is scaled: points are given in the canvas's own pixels, touched at the page's
// point nearest, and the model is told the canvas pixel the page reckons from that point.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';
import { chromiumPath } from './missing_piece.mjs';
import { Canvas, SceneModel, differences } from './scene_model.mjs';

// A wait's deadline on a quiet machine, stretched by the run's factor as the desktop harness
// stretches its own (RECT_TIME_FACTOR, 1 when unset). A wait ends once what it waits for
// happens.
export const TimeFactor = Number(process.env.RECT_TIME_FACTOR || 1);
if (!(TimeFactor >= 1)) throw new Error(`RECT_TIME_FACTOR is a number of 1 or more, not ${process.env.RECT_TIME_FACTOR}`);
export const Timeout = 5000 * TimeFactor;
const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the files of `folder` and nothing outside it, with `headers` on every response;
// resolves to the server, listening.
export function serve(folder, headers = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (wanted === '/' ? '/index.html' : wanted));
    try {
      if (!file.startsWith(root + path.sep)) throw new Error('outside the site');
      const body = readFileSync(file);
      response.writeHead(200, { ...headers, 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's Chromium, never one downloaded; flags that keep it off the network and on
// SwiftShader, with a profile of its own that goes with it; `args` adds flags.
export async function launchBrowser(args = []) {
  const profile = mkdtempSync(path.join(tmpdir(), 'rect-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run', '--force-device-scale-factor=1', ...args],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The built site (RECT_WEB_SITE) served for the tests of one file, and a browser for them,
// from before the first test to after the last.
export function useSite() {
  const site = { folder: process.env.RECT_WEB_SITE };
  before(async () => {
    assert.ok(site.folder, 'RECT_WEB_SITE names no site folder');
    site.server = await serve(site.folder);
    site.url = `http://127.0.0.1:${site.server.address().port}/`;
    site.fileUrl = pathToFileURL(path.join(site.folder, 'index.html')).href;
    site.browser = await launchBrowser();
  });
  after(async () => {
    await site.browser?.close();
    site.server?.close();
  });
  return site;
}

const GlutButtons = { left: 0, middle: 1, right: 2 };

// A phone held upright, its screen short enough that the page scrolls.
export const Phone = { width: 360, height: 480, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
export const Desktop = { width: 800, height: 600, deviceScaleFactor: 1 };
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
  // is given the tab before the page is in it.
  static async load(browser, url, { viewport = Desktop, javaScript = true, beforeLoad } = {}) {
    const live = new LivePage();
    live.page = await browser.newPage();
    await live.page.setViewport(viewport);
    await live.page.setJavaScriptEnabled(javaScript);
    await beforeLoad?.(live.page);
    live.page.on('console', (message) => {
      if (message.type() === 'error') live.errors.push(message.text());
      if (message.type() === 'warn') live.warnings.push(message.text());
    });
    live.page.on('pageerror', (error) => live.errors.push(String(error)));
    await live.page.goto(url);
    live.canvas = await live.page.$('#canvas');
    await live.locate();
    return live;
  }

  // Where the canvas is in the viewport now, and how the page scales it, if it is shown.
  async locate() {
    const box = await this.canvas?.boundingBox();
    if (!box) return;
    [this.originX, this.originY, this.width] = [box.x, box.y, box.width];
    this.scale = box.width / Canvas.width;
  }

  // The page's point nearest the centre of canvas pixel (x, y), and the canvas pixel the page
  // reckons from that point, as Emscripten does.
  point(x, y) {
    const [pageX, pageY] = [Math.round(this.originX + (x + 0.5) * this.scale),
      Math.round(this.originY + (y + 0.5) * this.scale)];
    const seen = (at, origin) => Math.trunc((at - origin) * (Canvas.width / this.width));
    return { pageX, pageY, x: seen(pageX, this.originX), y: seen(pageY, this.originY) };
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

  async waitForModelPicture(timeout = Timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const shot = await this.capture();
      const difference = differences(shot.width, shot.height, shot.data, this.model);
      if (!difference || Date.now() > deadline) return difference;
      await sleep(20);
    }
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

  async moveTo(x, y) {
    await this.page.mouse.move(this.originX + x, this.originY + y);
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

  async click(button) {
    await this.press(button);
    await this.release(button);
  }

  // One finger: the left button from touch to lift.
  async touchStart(x, y) {
    const at = this.point(x, y);
    await this.page.touchscreen.touchStart(at.pageX, at.pageY);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.model.button(0, true, at.x, at.y);
  }

  async touchMove(x, y) {
    const at = this.point(x, y);
    await this.page.touchscreen.touchMove(at.pageX, at.pageY);
    [this.pointerX, this.pointerY] = [at.x, at.y];
    this.model.motion(at.x, at.y);
  }

  async touchEnd() {
    await this.page.touchscreen.touchEnd();
    this.model.button(0, false, this.pointerX, this.pointerY);
  }

  // The finger rests past the long press: a right click where it is.
  async rest() {
    await sleep(LongPressMs);
    this.model.button(2, true, this.pointerX, this.pointerY);
    this.model.button(2, false, this.pointerX, this.pointerY);
  }
}
