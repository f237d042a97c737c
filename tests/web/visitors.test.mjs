// The page for every visitor: on a phone, to a screen reader, in a browser that cannot run
// it, through a reset of the graphics, and under its own content security policy.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { launchBrowser } from '../../harness/live_page/browsers.mjs';
import { lacking } from '../../harness/live_page/engines.mjs';
import { LivePage, assertModelPicture } from '../../harness/live_page/live_page.mjs';
import { assertScenario } from '../../harness/live_page/scenario.mjs';
import {
  Buttons, Canvas, StartSquare, canvasAt, squareAt,
} from '../../harness/live_page/scene_model.mjs';
import { serve } from '../../harness/live_page/serve.mjs';
import { useSite } from '../../harness/live_page/use_site.mjs';
import { Phone } from '../../harness/live_page/viewports.mjs';

const site = useSite();
const opened = [];

// Opens a page for one test, closed after it.
async function open(how, url = site.url, options = {}) {
  const live = await how(site.browser, url, options);
  opened.push(live);
  return live;
}

afterEach(async () => {
  for (const live of opened.splice(0)) await live.page.close();
});

// The square's centre, where a press picks it.
const [centreX, centreY] = squareAt(0.5, 0.5);
// Whether the square's corner is within `slack` pixels of (left, top): on a scaled canvas each
// touch lands on the pixel the page reckons, up to one from the one aimed at.
const near = (model, left, top, slack) => Math.abs(model.left - left) <= slack && Math.abs(model.top - top) <= slack;

test('on a phone the canvas fits the screen and a touch drag is exact', async () => {
  const phone = await open(LivePage.open, site.url, { viewport: Phone });
  const [buffer, shown, scrolled] = await phone.page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    window.scrollTo(0, 40);
    return [[canvas.width, canvas.height], [box.width, box.height], window.scrollY];
  });
  assert.deepEqual(buffer, shown.map(Math.round), 'a pixel of the buffer for each of the screen');
  assert.ok(phone.scale < 0.95, `the canvas is scaled down to the screen (${phone.scale})`);
  assertScenario(scrolled, 40, 'the page scrolls');
  await phone.locate();

  await phone.touchStart(centreX, centreY);
  const path = [[centreX + 15, centreY + 25], canvasAt(0.4, 0.43), canvasAt(0.75, 0.83), [centreX + 45, centreY + 35]];
  for (const [x, y] of path) await phone.touchMove(x, y);
  await assertModelPicture(phone, 'mid-drag');
  await phone.touchEnd();
  assertScenario(near(phone.model, StartSquare.left + 45, StartSquare.top + 35, 2), true,
    `the drag moved the square by (45, 35), to (${phone.model.left}, ${phone.model.top})`);
  await assertModelPicture(phone);
  assert.deepEqual(await phone.messages(), [[], []]);
});

// Touches made in the page move nothing of the browser's own, so they cannot show this.
test('on a phone a touch drag on the canvas never scrolls the page', { skip: lacking('touch') }, async () => {
  const phone = await open(LivePage.open, site.url, { viewport: Phone });
  await phone.page.evaluate(() => window.scrollTo(0, 40));
  await phone.locate();
  await phone.touchStart(centreX, centreY);
  const path = [[centreX, canvasAt(0, 0.67)[1]], [centreX, canvasAt(0, 0.97)[1]], canvasAt(0.5, 0.07)];
  for (const [x, y] of path) await phone.touchMove(x, y);
  await phone.touchEnd();
  assert.equal(await phone.page.evaluate(() => window.scrollY), 40);
  await assertModelPicture(phone);
});

test('on a phone a long press is the right button: on the square only, and a drag goes on', async () => {
  const phone = await open(LivePage.open, site.url, { viewport: Phone });
  // [where the finger rests, what the model then holds]
  const presses = [
    [squareAt(2, 2), 'outside the square: nothing'],
    [squareAt(0.2, 0.8), 'on the square: the diamond'],
    [squareAt(0.5, 0.5), 'on the diamond: nothing'],
  ];
  for (const [[x, y], what] of presses) {
    await phone.touchStart(x, y);
    await phone.rest();
    await phone.touchEnd();
    await assertModelPicture(phone, what);
  }
  assertScenario(phone.model.diamond, true, 'the square became the diamond');

  assert.deepEqual(await phone.messages(), [[], []]);

  // On a fresh square, the press that turns it drags the diamond until the finger lifts.
  const fresh = await open(LivePage.open, site.url, { viewport: Phone });
  const [fromX, fromY] = squareAt(0.4, 0.2);
  await fresh.touchStart(fromX, fromY);
  await fresh.rest();
  for (const [x, y] of [[fromX + 30, fromY + 30], [fromX + 110, fromY + 90]]) await fresh.touchMove(x, y);
  await fresh.touchEnd();
  const [left, top, diamond] = [fresh.model.left, fresh.model.top, fresh.model.diamond];
  assertScenario([near(fresh.model, StartSquare.left + 110, StartSquare.top + 90, 2), diamond], [true, true],
    `the diamond followed the finger to (${left}, ${top})`);
  await assertModelPicture(fresh);
});

test('a screen reader finds the heading, the main landmark and the picture with its help', { skip: lacking('accessibility') }, async () => {
  const page = (await open(LivePage.open)).page;
  const nodes = [];
  const walk = (node) => {
    nodes.push(node);
    node.children?.forEach(walk);
  };
  walk(await page.accessibility.snapshot());
  const named = (role) => nodes.filter((node) => node.role === role);
  assert.deepEqual(named('heading').map((node) => [node.name, node.level]), [[Canvas.title, 1]]);
  assert.equal(named('main').length, 1);
  const [picture] = named('image');
  assert.match(picture?.name ?? '', /shape/);
  for (const way of [/mouse/i, /touch/i, /keyboard/i, /\br\b.*\bg\b.*\bb\b/]) {
    assert.match(picture.description ?? '', way);
  }
});

test('a browser that cannot run the program gets a message in its place, and no error', async (t) => {
  // A policy of the server's own that leaves WebAssembly out, as a strict site's would.
  const strict = await serve(site.folder, { 'Content-Security-Policy': "script-src * 'unsafe-inline'" });
  const noWebGL = await launchBrowser({ webgl: false });
  const noJavaScript = await launchBrowser({ javaScript: false });
  t.after(async () => {
    strict.close();
    await noWebGL.close();
    await noJavaScript.close();
  });
  // [what the browser lacks, how the page is opened, what the message speaks of, what the
  // browser itself logs of its own refusal]
  const cases = [
    ['JavaScript', () => LivePage.load(noJavaScript, site.url), /JavaScript/, []],
    ['WebGL', () => LivePage.load(noWebGL, site.url), /WebGL/, []],
    ['WebAssembly', () => LivePage.load(site.browser, `http://127.0.0.1:${strict.address().port}/`),
      /WebAssembly/, [/Content[- ]Security[- ]Policy/]],
  ];
  for (const [lacking, load, message, refusals] of cases) {
    const live = await load();
    opened.push(live);
    await live.waitFor(
      () => [...document.querySelectorAll('.notice')].some((notice) => notice.checkVisibility()));
    const shown = await live.page.evaluate(() => ({
      notice: [...document.querySelectorAll('.notice')].filter((notice) => notice.checkVisibility())
        .map((notice) => notice.textContent).join(' '),
      canvas: document.getElementById('canvas').checkVisibility(),
      help: document.getElementById('help').checkVisibility(),
    }));
    assert.match(shown.notice, message, lacking);
    assert.deepEqual([shown.canvas, shown.help], [false, false], `${lacking}: picture and help hidden`);
    const [errors] = await live.messages();
    const unexplained = errors.filter((error) => !refusals.some((refusal) => refusal.test(error)));
    assert.deepEqual(unexplained, [], lacking);
  }
});

test('when the browser resets the graphics the page says so, then shows the scene as it was', async () => {
  const app = await open(LivePage.open);
  await app.drag(centreX, centreY, centreX + 85, centreY + 65, 4);
  await app.typeKey('g');
  const inMoved = squareAt(0.3, 0.7, app.model.bounds());
  await app.moveTo(...inMoved);
  await app.click(Buttons.tilt);
  assertScenario([app.model.left, app.model.top, app.model.diamond],
    [StartSquare.left + 85, StartSquare.top + 65, true], 'moved, tilted');
  await assertModelPicture(app);

  // The extension is taken while the context is there: a lost one gives none.
  const context = (call) => app.page.evaluate((what) => {
    window.contextLoss ??= document.getElementById('canvas').getContext('webgl')
      .getExtension('WEBGL_lose_context');
    window.contextLoss[what]();
  }, call);
  const notice = () => app.page.evaluate(() => {
    const shown = document.getElementById('notice');
    return shown.checkVisibility() ? [shown.textContent, !!shown.querySelector('button')] : null;
  });
  await context('loseContext');
  await app.waitFor(() => document.getElementById('notice').checkVisibility());
  const [text, reload] = await notice();
  assert.match(text, /reset the graphics/);
  assert.ok(reload, 'a reload is offered');

  await context('restoreContext');
  await app.waitFor(() => document.getElementById('canvas').checkVisibility());
  assert.equal(await notice(), null);
  await assertModelPicture(app, 'restored: the blue diamond where it was');
  await app.drag(...inMoved, ...canvasAt(0.1, 0.13), 3);
  await app.typeKey('r');
  await assertModelPicture(app, 'and input goes on as before');
  assert.deepEqual((await app.messages())[0], []);

  // A context given back in which nothing can be made: the page says so and offers a reload.
  await context('loseContext');
  await app.page.evaluate(() => {
    WebGLRenderingContext.prototype.createBuffer = () => { throw new Error('no buffers'); };
  });
  await context('restoreContext');
  await app.waitFor(() => {
    const shown = document.getElementById('notice');
    return shown.checkVisibility() && /could not be drawn again/.test(shown.textContent);
  });
  assert.equal((await notice())[1], true, 'a reload is offered');
});

test('the page ships a strict content security policy and breaks none of it', async () => {
  // Served, and opened from disk.
  for (const url of [site.url, site.fileUrl]) {
    const app = await open(LivePage.open, url);
    const policy = await app.page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    const directives = Object.fromEntries(policy.split(';')
      .map((directive) => directive.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
    assert.deepEqual(directives['default-src'], ["'none'"], url);
    assert.ok(directives['script-src'].includes("'wasm-unsafe-eval'"), url);
    for (const [name, values] of Object.entries(directives)) {
      for (const loose of ["'unsafe-inline'", "'unsafe-eval'", "'unsafe-hashes'", '*']) {
        assert.ok(!values.includes(loose), `${name} allows ${loose}`);
      }
    }
    await app.drag(centreX, centreY, centreX + 125, centreY + 25, 3);
    await app.typeKey('b');
    await assertModelPicture(app, url);
    assert.deepEqual([await app.violations(), (await app.messages())[0]], [[], []], url);
  }
});
