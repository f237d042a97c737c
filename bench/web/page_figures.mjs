// The web page's figures beside a floor's: the built page and a hand-written WebGL page that
// draws the same first frame (floor.html), loaded by turns in one browser, in each engine of
// harness/live_page/engines.ini and at device pixel ratios 1 and 2, the floor at the same
// ratio as the page.
//   node page_figures.mjs SITE_FOLDER
// Prints, each with its ratio to the floor: for each engine and ratio, navigation to the first
// correct frame and a key to its new colour; the bytes of script a visitor downloads, raw and
// gzipped; then the page's performance score from Lighthouse on its mobile preset, in Chromium.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
// The page driver the page tests use too, with its packages: one lockfile pins them.
import { lighthouse } from '../../harness/live_page/lighthouse.mjs';
import { launchBrowser } from '../../harness/live_page/browsers.mjs';
import { Engines } from '../../harness/live_page/engines.mjs';
import { pollUntil } from '../../harness/live_page/live_page.mjs';
import { copyWithFirstScript } from '../../harness/live_page/page_log.mjs';
import { Canvas, StartSquare, squareAt } from '../../harness/live_page/scene_model.mjs';
import { serve } from '../../harness/live_page/serve.mjs';
import { Desktop } from '../../harness/live_page/viewports.mjs';

const Loads = Number(process.env.RECT_WEB_LOADS ?? 10);
const Keys = 10;
const Ratios = [1, 2];
if (process.argv.length !== 3) throw new Error('usage: node page_figures.mjs SITE_FOLDER');
const site = path.resolve(process.argv[2]);
const floorFolder = path.dirname(fileURLToPath(import.meta.url));

// Watches the canvas from the page's start: every animation frame, reads a pixel inside the
// square and one outside, where the buffer's ratio to the scene puts them, as the page has
// drawn them so far, and notes when they first show the colours asked for.
// The drawing buffer is kept (preserveDrawingBuffer) in both pages alike, so that it can be
// read after the browser has shown it. Both pages are given it as their first script (not
// every engine's automation can give a page a script before its own), before the page's
// policy, which would refuse it. It gives the floor its scene too: the model's.
function probe(scene) {
  window.scene = scene;
  const made = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    const context = made.call(this, type, { ...attributes, preserveDrawingBuffer: true });
    if (type.startsWith('webgl')) window.probeContext = context;
    return context;
  };
  const pixel = (gl, x, y) => {
    const rgba = new Uint8Array(4);
    const scale = gl.drawingBufferWidth / scene.width;
    gl.readPixels(Math.floor(x * scale), gl.drawingBufferHeight - 1 - Math.floor(y * scale), 1, 1,
      gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return [rgba[0], rgba[1], rgba[2]].join();
  };
  window.probe = { wanted: '255,0,0', seen: null, keyAt: null };
  const watch = () => {
    const gl = window.probeContext;
    if (gl && window.probe.seen === null && pixel(gl, ...scene.inside) === window.probe.wanted &&
        pixel(gl, ...scene.outside) === '0,0,255') {
      window.probe.seen = performance.now();
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  window.addEventListener('keydown', () => { window.probe.keyAt = performance.now(); }, true);
}

async function session(browser, url) {
  const page = await browser.newPage();
  await page.setCacheEnabled?.(false);
  await page.setViewport({ ...Desktop, deviceScaleFactor: browser.ratio });
  await page.goto(url);
  await pollUntil(page, () => window.probe.seen !== null, 30000);
  const firstFrame = await page.evaluate(() => window.probe.seen);
  const keys = [];
  for (let i = 0; i < Keys; ++i) {
    const key = i % 2 === 0 ? 'g' : 'r';
    await page.evaluate((wanted) => Object.assign(window.probe, { wanted, seen: null }),
      key === 'g' ? '0,255,0' : '255,0,0');
    await page.keyboard.press(key);
    await pollUntil(page, () => window.probe.seen !== null, 5000);
    keys.push(await page.evaluate(() => window.probe.seen - window.probe.keyAt));
  }
  await page.close();
  return { firstFrame, keys };
}

// One engine at one ratio: a load of each first, not counted (the browser's first page pays
// for starting its GPU process), then by turns, each first as often as the other.
async function measure(urls, figures) {
  const browser = await launchBrowser({ ratio: figures.ratio });
  try {
    await session(browser, urls.page);
    await session(browser, urls.floor);
    for (let load = 0; load < Loads; ++load) {
      for (const which of load % 2 ? ['floor', 'page'] : ['page', 'floor']) {
        const { firstFrame, keys } = await session(browser, urls[which]);
        figures[which].firstFrame.push(firstFrame);
        figures[which].keys.push(...keys);
      }
    }
  } finally {
    await browser.close();
  }
}

async function performanceScore(browser, url) {
  const page = await browser.newPage();
  const { lhr } = await lighthouse(url, { logLevel: 'error', onlyCategories: ['performance'] }, undefined, page);
  await page.close();
  return lhr.categories.performance.score * 100;
}

// The scripts a visitor's browser runs: both pages carry theirs inside them.
function scriptBytes(folder, file) {
  const page = readFileSync(path.join(folder, file), 'utf8');
  const scripts = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);
  const text = Buffer.from(scripts.join(''));
  return { raw: text.length, gzipped: gzipSync(text, { level: 9 }).length };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const summary = (values, digits) =>
  `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)})`;

// Each engine is started in a process of its own (the driver takes its engine from
// RECT_WEB_ENGINE when it loads): this one, run with RECT_WEB_BENCH_ENGINE, measures one and
// prints its figures as JSON.
const only = process.env.RECT_WEB_BENCH_ENGINE;
const scene = {
  width: Canvas.width, height: Canvas.height, ...StartSquare,
  inside: squareAt(0.5, 0.5), outside: squareAt(-0.5, -0.5),
};
const withScene = `() => (${probe})(${JSON.stringify(scene)})`;
const copies = { page: copyWithFirstScript(site, 'index.html', withScene),
  floor: copyWithFirstScript(floorFolder, 'floor.html', withScene) };
const [pageServer, floorServer] = await Promise.all([serve(copies.page.folder), serve(copies.floor.folder)]);
const urls = { page: `http://127.0.0.1:${pageServer.address().port}/`,
  floor: `http://127.0.0.1:${floorServer.address().port}/floor.html` };
try {
  if (only) {
    const results = [];
    for (const ratio of Ratios) {
      const figures = { ratio, page: { firstFrame: [], keys: [] }, floor: { firstFrame: [], keys: [] } };
      await measure(urls, figures);
      results.push(figures);
    }
    console.log(JSON.stringify(results));
  } else {
    const line = (name, page, floor, ratio) =>
      console.log(`${name.padEnd(60)} ${page.padEnd(22)} ${floor.padEnd(22)} ${ratio}`);
    line('web figure: median (min-max)', 'page', 'floor', 'page/floor');
    for (const engine of Engines) {
      const output = execFileSync(process.execPath, [fileURLToPath(import.meta.url), site],
        { env: { ...process.env, RECT_WEB_ENGINE: engine.name, RECT_WEB_BENCH_ENGINE: engine.name }, encoding: 'utf8' });
      for (const figures of JSON.parse(output.trim().split('\n').at(-1))) {
        const rows = [
          [`${engine.name} at ${figures.ratio}: first correct frame, ms (${Loads} loads)`, (w) => figures[w].firstFrame],
          [`${engine.name} at ${figures.ratio}: key to new colour, ms (${Loads * Keys} keys)`, (w) => figures[w].keys],
        ];
        for (const [name, values] of rows) {
          line(name, summary(values('page'), 1), summary(values('floor'), 1),
            (median(values('page')) / median(values('floor'))).toFixed(3));
        }
      }
    }
    const bytes = { page: scriptBytes(site, 'index.html'), floor: scriptBytes(floorFolder, 'floor.html') };
    for (const kind of ['raw', 'gzipped']) {
      line(`script, bytes ${kind}`, String(bytes.page[kind]), String(bytes.floor[kind]),
        (bytes.page[kind] / bytes.floor[kind]).toFixed(1));
    }
    // The floor has no text, so Lighthouse finds no largest contentful paint to score it by.
    const browser = await launchBrowser();
    try {
      line('Lighthouse performance score, mobile (chromium)', String(await performanceScore(browser, urls.page)), '-', '-');
    } finally {
      await browser.close();
    }
  }
} finally {
  pageServer.close();
  floorServer.close();
  for (const copy of Object.values(copies)) copy.remove();
}
