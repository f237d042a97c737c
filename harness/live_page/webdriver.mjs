// WebKitGTK through its WebKitWebDriver, which drives the MiniBrowser: W3C WebDriver spoken over
// Node's own fetch, behind the part of puppeteer's Browser and Page that the page driver uses,
// so that the tests are the same in every engine. Each page is a session (a browser window) of
// its own. What W3C WebDriver has no way to do is in engines.ini's entry: the page driver
// stands in for what it can (touches made in the page, the console caught by a script the
// page is given first) and the tests skip the rest, saying why.
import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { PNG } from 'pngjs';
import { poll, stretched } from './timing.mjs';
import { stopProcess } from './x_server.mjs';

// The MiniBrowser of Debian's libwebkit2gtk-4.1-0, which the driver starts for each session,
// in the machine's multiarch folder as dpkg names it.
const multiarch = execFileSync('dpkg-architecture', ['-qDEB_HOST_MULTIARCH'],
  { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
export const miniBrowser = path.join('/usr/lib', multiarch, 'webkit2gtk-4.1', 'MiniBrowser');

// WebDriver's codes for the keys that type no character.
const Keys = {
  Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', F1: '\uE031',
};
const Buttons = { left: 0, middle: 1, right: 2 };
// How long a request of a quiet machine's may take: a minute, well past a session's start.
const AnswerTimeout = 60000;

const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// WebKitWebDriver drives one session at a time: each page has a driver of its own, on a
// free port, which goes when the page does.
export async function launchWebKit({ program, display, ratio, args }) {
  const browser = {
    ratio,
    pages: new Set(),
    async newPage() {
      let driver;
      let page;
      // A session start has once gone unanswered under load ("fetch failed"); nothing of the
      // test has run then, so a new driver is started, once.
      for (let attempt = 0; !page; ++attempt) {
        driver = await startDriver({ program, display, ratio });
        try {
          page = await WebDriverPage.open(driver, args);
        } catch (error) {
          await driver.stop();
          if (!(error instanceof NoAnswer) || attempt > 0) throw error;
        }
      }
      browser.pages.add(page);
      page.closed = async () => {
        browser.pages.delete(page);
        await driver.stop();
      };
      return page;
    },
    async close() {
      for (const page of [...browser.pages]) await page.close();
    },
  };
  return browser;
}

async function startDriver({ program, display, ratio }) {
  const port = await freePort();
  const driver = spawn(program, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, DISPLAY: display, GDK_SCALE: String(ratio), GDK_BACKEND: 'x11' },
  });
  let said = '';
  driver.stderr.on('data', (chunk) => { said += chunk; });
  const base = `http://127.0.0.1:${port}`;
  const stop = () => stopProcess(driver);
  const state = () => `${driver.exitCode === null && driver.signalCode === null ? 'runs' : `ended (${driver.signalCode ?? driver.exitCode})`}, and said: ${said}`;
  return poll(async () => {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${said}`);
    try {
      if ((await fetch(`${base}/status`)).ok) return { base, stop, state };
    } catch { /* not listening yet */ }
    return null;
  }, {
    interval: 50,
    late: async () => {
      await stop();
      throw new Error(`WebKitWebDriver did not answer: ${said}`);
    },
  });
}

// A request the driver gave no answer to: the connection failed or was closed.
class NoAnswer extends Error {}

class WebDriverPage {
  listeners = { console: [], pageerror: [] };

  static async open(driver, args) {
    const page = new WebDriverPage();
    page.base = driver.base;
    page.driverState = driver.state;
    const { sessionId } = await page.call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', ...args] } } },
    });
    page.session = `/session/${sessionId}`;
    page.mouse = {
      move: (x, y) => page.pointer([{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) }]),
      down: ({ button = 'left' } = {}) => page.pointer([{ type: 'pointerDown', button: Buttons[button] }]),
      up: ({ button = 'left' } = {}) => page.pointer([{ type: 'pointerUp', button: Buttons[button] }]),
    };
    const key = (key) => Keys[key] ?? key;
    page.keyboard = {
      down: (name) => page.keys([{ type: 'keyDown', value: key(name) }]),
      up: (name) => page.keys([{ type: 'keyUp', value: key(name) }]),
      press: (name) => page.keys([{ type: 'keyDown', value: key(name) }, { type: 'keyUp', value: key(name) }]),
    };
    return page;
  }

  async call(method, route, body) {
    let response;
    try {
      response = await fetch(`${this.base}${this.session ?? ''}${route}`, {
        method,
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        // A request the driver has not answered in this long will not be answered.
        signal: AbortSignal.timeout(stretched(AnswerTimeout)),
      });
    } catch (error) {
      // Node's fetch says only "fetch failed"; the socket's own error is its cause.
      throw new NoAnswer(`WebDriver ${method} ${route}: ${error.message} (${error.cause?.code ?? ''} ${error.cause?.message ?? ''}); the driver ${this.driverState()}`);
    }
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${route}: ${value?.error}: ${value?.message}`);
    return value;
  }

  pointer(actions) {
    return this.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  }

  keys(actions) {
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  on(event, listener) {
    this.listeners[event]?.push(listener);
  }

  // What the page logged since the last look, through the script the page driver gives it
  // before its own (see capturingScript in page_log.mjs), to the listeners puppeteer would
  // call.
  async drainLogs() {
    const entries = await this.call('POST', '/execute/sync', {
      script: 'var log = window.__rectLog || []; window.__rectLog = []; return log;', args: [],
    }).catch(() => []);
    for (const [type, text] of entries ?? []) {
      if (type === 'pageerror') {
        for (const listener of this.listeners.pageerror) listener(new Error(text));
      } else {
        for (const listener of this.listeners.console) listener({ type: () => type, text: () => text });
      }
    }
  }

  async setViewport({ width, height }) {
    const [innerHeight, outerHeight] = await this.evaluate(() => [window.innerHeight, window.outerHeight]);
    await this.call('POST', '/window/rect', { x: 0, y: 0, width, height: height + outerHeight - innerHeight });
  }

  async goto(url) {
    await this.call('POST', '/url', { url });
  }

  async title() {
    return this.call('GET', '/title');
  }

  async evaluate(fn, ...args) {
    const value = await this.call('POST', '/execute/sync', {
      script: `return (${fn}).apply(null, arguments);`, args,
    });
    await this.drainLogs();
    return value;
  }

  async $eval(selector, fn, ...args) {
    return this.evaluate(`function (selector, ...rest) { return (${fn})(document.querySelector(selector), ...rest); }`,
      selector, ...args);
  }

  async $(selector) {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector }).catch(() => null);
    if (!found) return null;
    return {
      boundingBox: () => this.evaluate((element) => {
        if (!element.checkVisibility()) return null;
        const { x, y, width, height } = element.getBoundingClientRect();
        return { x, y, width, height };
      }, found),
    };
  }

  // The viewport's picture, in device pixels, clipped to `clip` (CSS pixels of the page, as
  // puppeteer's clip is: the scroll is taken off).
  async screenshot({ clip, path: file } = {}) {
    // WebKit answers "unknown error" where its web process made no snapshot (seen once under
    // load); the picture is asked for again for a while.
    let refused;
    const encoded = await poll(async () => {
      try {
        return await this.call('GET', '/screenshot');
      } catch (error) {
        if (!/^WebDriver GET \/screenshot: unknown error:/.test(error.message)) throw error;
        refused = error;
        return null;
      }
    }, { timeout: 1000, interval: 50, late: () => { throw refused; } });
    let shot = Buffer.from(encoded, 'base64');
    if (clip) {
      const [scrollX, scrollY, ratio] = await this.evaluate(() => [window.scrollX, window.scrollY, window.devicePixelRatio]);
      const whole = PNG.sync.read(shot);
      const [left, top] = [Math.round((clip.x - scrollX) * ratio), Math.round((clip.y - scrollY) * ratio)];
      const [width, height] = [Math.round(clip.width * ratio), Math.round(clip.height * ratio)];
      const part = new PNG({ width, height });
      PNG.bitblt(whole, part, left, top, Math.min(width, whole.width - left), Math.min(height, whole.height - top), 0, 0);
      shot = PNG.sync.write(part);
    }
    if (file) writeFileSync(file, shot);
    return shot;
  }

  async close() {
    if (!this.session) return;
    await this.call('DELETE', '').catch(() => {});
    this.session = undefined;
    await this.closed?.();
  }
}
