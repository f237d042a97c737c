// The page on screens of two and three device pixels to the CSS pixel, as phones and most
// laptops have, and through a zoom while it is open: the canvas's drawing buffer has a pixel
// for each of the screen's under it, so the shape's edges are as sharp as at one, and every
// press and touch still lands on the scene point under it.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { launchBrowser } from '../../harness/live_page/browsers.mjs';
import { lacking } from '../../harness/live_page/engines.mjs';
import { LivePage, assertModelPicture } from '../../harness/live_page/live_page.mjs';
import { siteFor } from '../../harness/live_page/page_log.mjs';
import { assertScenario } from '../../harness/live_page/scenario.mjs';
import { Canvas, Size, StartSquare } from '../../harness/live_page/scene_model.mjs';
import { serve } from '../../harness/live_page/serve.mjs';
import { Desktop, Phone } from '../../harness/live_page/viewports.mjs';

const site = siteFor(process.env.RECT_WEB_SITE);
const server = await serve(site.folder);
const url = `http://127.0.0.1:${server.address().port}/`;
after(() => {
  server.close();
  site.remove();
});

// The canvas's drawing buffer, its size on the page in CSS pixels and the device pixel ratio.
const sizes = (live) => live.page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  return { buffer: [canvas.width, canvas.height], shown: [box.width, box.height], ratio: window.devicePixelRatio };
});

// How many device pixels the square's edges blend over, at most: along the middle row and
// column of the square in a picture of the canvas in device pixels, the pixels of each edge
// that are neither the shape's colour nor the background's.
function blendWidth(shot, model) {
  const scale = shot.width / Canvas.width;
  const fill = model.colour.map((c) => Math.round(c * 255));
  const pure = (x, y) => {
    const at = (y * shot.width + x) * 4;
    const near = (colour) => colour.every((c, i) => Math.abs(shot.data[at + i] - c) <= 2);
    return near(fill) || near([0, 0, 255]);
  };
  const across = (from, to, at) => {
    let blended = 0;
    for (let step = Math.floor(from); step <= Math.ceil(to); ++step) blended += at(step) ? 0 : 1;
    return blended;
  };
  const [left, top, right, bottom] = [model.left, model.top, model.left + Size, model.top + Size]
    .map((edge) => edge * scale);
  const [middleX, middleY] = [Math.round((left + right) / 2), Math.round((top + bottom) / 2)];
  return Math.max(
    across(left - 3, left + 3, (x) => pure(x, middleY)), across(right - 3, right + 3, (x) => pure(x, middleY)),
    across(top - 3, top + 3, (y) => pure(middleX, y)), across(bottom - 3, bottom + 3, (y) => pure(middleX, y)));
}

// A press on the square's edge picks nothing; one at its first pixel inside picks and drags it.
async function dragExactly(app) {
  const { left, top } = StartSquare;
  await app.drag(left, top + Size / 2, left + Size, top + Size, 3);
  assertScenario(app.model.left, left, 'the press on the edge picked nothing');
  await app.drag(left + 1, top + 1, left + 80, top + 40, 4);
  assertScenario([app.model.left, app.model.top], [left + 79, top + 39], 'the first pixel inside picked the square');
  await assertModelPicture(app, 'the dragged square');
}

const ratios = [1, 2, 3];
for (const ratio of ratios) {
  test(`at a device pixel ratio of ${ratio} the picture is sharp and a drag and a long press pick exactly`, async (t) => {
    const browser = await launchBrowser({ ratio });
    t.after(() => browser.close());
    const app = await LivePage.open(browser, url);
    const { buffer, shown, ratio: reported } = await sizes(app);
    assert.equal(reported, ratio, 'the browser\'s ratio');
    assert.deepEqual(buffer, shown.map((length) => Math.round(length * ratio)), 'a buffer pixel for each of the screen\'s');
    const shot = await app.capture();
    assert.equal(shot.width, buffer[0], 'the picture is in device pixels');
    const blended = blendWidth(shot, app.model);
    assert.ok(blended <= 1, `the edges blend over ${blended} device pixels`);
    await dragExactly(app);
    assert.ok(blendWidth(await app.capture(), app.model) <= 1, 'sharp where it was dragged to');
    assert.deepEqual(await app.messages(), [[], []]);

    // A long press on the square's edge (or, where the scaled canvas has no page point for
    // the edge, just outside it) does not turn it; at its first pixel inside (or the next) it
    // does.
    const phone = await LivePage.open(browser, url, { viewport: Phone });
    const { left, top } = StartSquare;
    const presses = [
      [left, top + Size / 5, false, (x) => x <= left],
      [left + 1, top + 1, true, (x, y) => x > left && y > top],
    ];
    for (const [x, y, turns, side] of presses) {
      await phone.touchStart(x, y, side);
      await phone.rest();
      await phone.touchEnd();
      assertScenario(phone.model.diamond, turns, `a long press at (${x}, ${y})`);
      await assertModelPicture(phone, `after the long press at (${x}, ${y})`);
    }
    assert.deepEqual(await phone.messages(), [[], []]);
  });
}

// The page zoomed while it is open, by CSS zoom on its root: the canvas's device pixels change
// under the program as under the browser's own zoom, which no engine's automation gives (an
// emulated ratio changes devicePixelRatio but not the device pixels a page is told of).
test('zoomed to 1.5 and 2 while open, the buffer follows and a drag picks exactly', { skip: lacking('zoom') }, async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  // Wide enough that the canvas is shown whole at twice its size.
  const app = await LivePage.open(browser, url, { viewport: Desktop });
  for (const zoom of [1.5, 2, 1]) {
    await app.page.evaluate((factor) => { document.documentElement.style.zoom = String(factor); }, zoom);
    await app.waitFor((factor, width) => {
      const canvas = document.getElementById('canvas');
      return canvas.width === Math.round(width * factor);
    }, undefined, zoom, Canvas.width);
    await app.locate();
    const { buffer } = await sizes(app);
    assert.deepEqual(buffer, [Canvas.width * zoom, Canvas.height * zoom], `zoomed to ${zoom}`);
    await assertModelPicture(app, `zoomed to ${zoom}`);
    const shot = await app.capture();
    const blended = blendWidth(shot, app.model);
    assert.ok(blended <= 1, `at ${zoom} the edges blend over ${blended} device pixels of ${shot.width}`);
    const { left, top } = app.model;
    await app.drag(left + 1, top + 1, left + 30, top + 20, 3);
    await assertModelPicture(app, `dragged at ${zoom}`);
  }
  assert.deepEqual(await app.messages(), [[], []]);
});
