// What the page logs and what its policy refuses, caught by a script that runs before the
// page's own, and the site's copy for engines whose automation cannot give a page that script.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { engine } from './engines.mjs';

// What the page's own script cannot hide from the tests, recorded before it runs: the content
// security policy's violations; where the engine's automation reports no console (WebKit's),
// its errors and warnings; the frames the program draws, each begun with a clear of the
// drawing buffer, counted; and the first size given to a canvas, which is the window's size the
// program asks for. In a page of puppeteer's, it is given before the page
// (evaluateOnNewDocument); for WebKit, the site's copy has it as its first script (siteFor).
export function capturingScript() {
  window.__rectViolations = [];
  window.__rectLog = [];
  window.__rectFrames = 0;
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    const clear = context?.prototype.clear;
    if (!clear) continue;
    context.prototype.clear = function countedClear(...mask) {
      window.__rectFrames += 1;
      return clear.apply(this, mask);
    };
  }
  window.__rectCanvasAsked = {};
  for (const side of ['width', 'height']) {
    const property = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
    Object.defineProperty(HTMLCanvasElement.prototype, side, {
      ...property,
      set(value) {
        window.__rectCanvasAsked[side] ??= Number(value);
        property.set.call(this, value);
      },
    });
  }
  document.addEventListener('securitypolicyviolation', (event) => {
    window.__rectViolations.push(`${event.effectiveDirective} ${event.blockedURI}`);
    window.__rectLog.push(['error', `Content Security Policy: ${event.effectiveDirective} ${event.blockedURI}`]);
  });
  for (const type of ['error', 'warn']) {
    const original = console[type].bind(console);
    console[type] = (...words) => {
      window.__rectLog.push([type, words.map(String).join(' ')]);
      original(...words);
    };
  }
  window.addEventListener('error', (event) => window.__rectLog.push(['pageerror', String(event.message)]));
  window.addEventListener('unhandledrejection', (event) => window.__rectLog.push(['pageerror', String(event.reason)]));
}

// A copy of `folder` whose page `file` runs `script` (a function) first, before its policy,
// which would refuse an inline script: for what not every engine's automation can give a page
// before its own.
export function copyWithFirstScript(folder, file, script) {
  const copy = mkdtempSync(path.join(tmpdir(), 'rect-site-'));
  cpSync(folder, copy, { recursive: true });
  const page = path.join(copy, file);
  writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', `<head>\n  <script>(${script})();</script>`));
  return { folder: copy, remove: () => rmSync(copy, { recursive: true, force: true }) };
}

// The site as the engine is given it: the built folder itself, or for an engine whose
// automation reports no console, a copy whose page runs capturingScript first.
export function siteFor(folder) {
  if (engine.automation !== 'webdriver') return { folder, remove: () => {} };
  return copyWithFirstScript(folder, 'index.html', capturingScript);
}
