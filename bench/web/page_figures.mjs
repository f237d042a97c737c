// The web page's figures beside a floor's: the built page and a hand-written WebGL page that
// draws the same first frame (floor.html), loaded by turns in one headless Chromium.
//   node page_figures.mjs SITE_FOLDER
// Prints, each with its ratio to the floor: navigation to the first correct frame, a key to
// its new colour, and the bytes of script a visitor downloads, raw and gzipped; then the
// page's performance score from Lighthouse on its mobile preset.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
// The page driver the page tests use too, with its packages: one lockfile pins them.
import { lighthouse } from '../../harness/live_page/lighthouse.mjs';
import { launchBrowser, serve } from '../../harness/live_page/live_page.mjs';

const Loads = Number(process.env.RECT_WEB_LOADS ?? 10);
const Keys = 20;
if (process.argv.length !== 3) throw new Error('usage: node page_figures.mjs SITE_FOLDER');
const site = path.resolve(process.argv[2]);
const floorFolder = path.dirname(fileURLToPath(import.meta.url));

// Watches the canvas from the page's start: every animation frame, reads a pixel inside the
// square and one outside, as the page has drawn them so far, and notes when they first show
// the colours asked for.
// The drawing buffer is kept (preserveDrawingBuffer) in both pages alike, so that it can be
// read after the browser has shown it.
function probe() {
  const made = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    const context = made.call(this, type, { ...attributes, preserveDrawingBuffer: true });
    if (type.startsWith('webgl')) window.probeContext = context;
    return context;
  };
  const pixel = (gl, x, y) => {
    const rgba = new Uint8Array(4);
    gl.readPixels(x, 300 - 1 - y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return [rgba[0], rgba[1], rgba[2]].join();
  };
  window.probe = { wanted: '255,0,0', seen: null, keyAt: null };
  const watch = () => {
    const gl = window.probeContext;
    if (gl && window.probe.seen === null && pixel(gl, 75, 75) === window.probe.wanted &&
        pixel(gl, 10, 10) === '0,0,255') {
      window.probe.seen = performance.now();
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  window.addEventListener('keydown', () => { window.probe.keyAt = performance.now(); }, true);
}

async function session(browser, url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(probe);
  await page.goto(url);
  await page.waitForFunction(() => window.probe.seen !== null, { timeout: 30000 });
  const firstFrame = await page.evaluate(() => window.probe.seen);
  const keys = [];
  for (let i = 0; i < Keys; ++i) {
    const key = i % 2 === 0 ? 'g' : 'r';
    await page.evaluate((wanted) => Object.assign(window.probe, { wanted, seen: null }),
      key === 'g' ? '0,255,0' : '255,0,0');
    await page.keyboard.press(key);
    await page.waitForFunction(() => window.probe.seen !== null, { timeout: 5000 });
    keys.push(await page.evaluate(() => window.probe.seen - window.probe.keyAt));
  }
  await page.close();
  return { firstFrame, keys };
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

const [pageServer, floorServer] = await Promise.all([serve(site), serve(floorFolder)]);
const urls = { page: `http://127.0.0.1:${pageServer.address().port}/`,
  floor: `http://127.0.0.1:${floorServer.address().port}/floor.html` };
const browser = await launchBrowser();
const figures = { page: { firstFrame: [], keys: [] }, floor: { firstFrame: [], keys: [] } };
try {
  // One load of each first, not counted: the browser's first page pays for starting its GPU
  // process. Then by turns, each first as often as the other.
  await session(browser, urls.page);
  await session(browser, urls.floor);
  for (let load = 0; load < Loads; ++load) {
    for (const which of load % 2 ? ['floor', 'page'] : ['page', 'floor']) {
      const { firstFrame, keys } = await session(browser, urls[which]);
      figures[which].firstFrame.push(firstFrame);
      figures[which].keys.push(...keys);
    }
  }
  // The floor has no text, so Lighthouse finds no largest contentful paint to score it by.
  const score = await performanceScore(browser, urls.page);
  const bytes = { page: scriptBytes(site, 'index.html'), floor: scriptBytes(floorFolder, 'floor.html') };

  const rows = [
    [`navigation to first correct frame, ms (${Loads} loads)`, (w) => figures[w].firstFrame, 1],
    [`key to new colour, ms (${Loads * Keys} keys)`, (w) => figures[w].keys, 1],
  ];
  const line = (name, page, floor, ratio) =>
    console.log(`${name.padEnd(52)} ${page.padEnd(22)} ${floor.padEnd(22)} ${ratio}`);
  line('web figure: median (min-max)', 'page', 'floor', 'page/floor');
  for (const [name, values, digits] of rows) {
    line(name, summary(values('page'), digits), summary(values('floor'), digits),
      (median(values('page')) / median(values('floor'))).toFixed(3));
  }
  for (const kind of ['raw', 'gzipped']) {
    line(`script, bytes ${kind}`, String(bytes.page[kind]), String(bytes.floor[kind]),
      (bytes.page[kind] / bytes.floor[kind]).toFixed(1));
  }
  line('Lighthouse performance score, mobile', String(score), '-', '-');
} finally {
  await browser.close();
  pageServer.close();
  floorServer.close();
}
