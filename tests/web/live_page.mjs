// The program's page in Debian's Chromium, headless with software WebGL, driven as a person
// drives it through puppeteer-core and checked against the tests' model. The page is served
// from the built site folder on 127.0.0.1, on a free port of the test's own.
//
// Where the page differs from a desktop window, the model follows the page: a press reaches
// the program only on the canvas, a release anywhere, and motion anywhere on the page while a
// button is down (Emscripten's GLUT listens on the whole window). Keys reach it wherever the
// focus is on the page. There is no window position, and the title is the page's.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';
import { Canvas, SceneModel, differences } from './scene_model.mjs';

export const Timeout = 5000;
const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the files of `folder` and nothing outside it; resolves to the server, listening.
export function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (wanted === '/' ? '/index.html' : wanted));
    try {
      if (!file.startsWith(root + path.sep)) throw new Error('outside the site');
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's Chromium, never one downloaded; flags that keep it off the network and on
// SwiftShader, with a profile of its own that goes with it.
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'rect-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.RECT_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run', '--force-device-scale-factor=1'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

const GlutButtons = { left: 0, middle: 1, right: 2 };

export class LivePage {
  model = new SceneModel();
  pointerX = -1;
  pointerY = -1;
  held = new Set();
  errors = [];

  // Opens the page, waits for the first frame to match the model; throws if it does not.
  static async open(browser, url) {
    const live = new LivePage();
    live.page = await browser.newPage();
    await live.page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    live.page.on('console', (message) => {
      if (message.type() === 'error') live.errors.push(message.text());
    });
    live.page.on('pageerror', (error) => live.errors.push(String(error)));
    await live.page.goto(url);
    live.canvas = await live.page.$('#canvas');
    const box = await live.canvas.boundingBox();
    [live.originX, live.originY] = [box.x, box.y];
    const first = await live.waitForModelPicture();
    if (first) throw new Error(`the first frame is wrong: ${first}`);
    return live;
  }

  // The canvas as the screen shows it: width, height and RGBA bytes.
  async capture() {
    const png = PNG.sync.read(Buffer.from(await this.canvas.screenshot({ type: 'png' })));
    return png;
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
}
