// The engine's browser (RECT_WEB_ENGINE; Chromium by default), launched with software WebGL:
// Chromium and Firefox through puppeteer-core, WebKitGTK through its WebDriver (webdriver.mjs).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { engine } from './engines.mjs';
import { launchWebKit } from './webdriver.mjs';
import { XServer } from './x_server.mjs';

// Preferences that keep Firefox off the network: no updates, telemetry, safe-browsing lists,
// captive-portal or connectivity checks, remote settings, or pages of its own.
const FirefoxOffline = {
  'app.update.enabled': false, 'app.update.auto': false,
  'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false, 'browser.safebrowsing.provider.mozilla.updateURL': '',
  'network.captive-portal-service.enabled': false, 'network.connectivity-service.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false, 'datareporting.healthreport.uploadEnabled': false,
  'toolkit.telemetry.enabled': false, 'toolkit.telemetry.unified': false,
  'services.settings.server': 'http://127.0.0.1:9/', 'extensions.update.enabled': false,
  'extensions.getAddons.cache.enabled': false, 'browser.search.update': false,
  'browser.region.network.url': '', 'browser.newtabpage.enabled': false,
  'browser.startup.homepage': 'about:blank', 'network.dns.disablePrefetch': true,
  'network.prefetch-next': false, 'media.gmp-manager.url': '',
};

// The engine's browser, from Debian's package, never one downloaded: with software WebGL, a
// profile of its own that goes with it, at device pixel `ratio` (set as the engine sets it
// at start: a flag, a preference, GDK_SCALE), with JavaScript and WebGL on unless asked off.
// An engine that draws WebGL only on an X server gets an Xvfb of its own, stopped with it.
export async function launchBrowser({ ratio = 1, javaScript = true, webgl = true } = {}) {
  const xServer = engine.display ? await XServer.start() : null;
  let browser;
  try {
    browser = await launchEngine({ ratio, javaScript, webgl, display: xServer?.display });
  } catch (error) {
    await xServer?.stop();
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    await xServer?.stop();
  };
  browser.ratio = ratio;
  return browser;
}

async function launchEngine({ ratio, javaScript, webgl, display }) {
  if (engine.automation === 'webdriver') {
    const args = [...(javaScript ? [] : ['--enable-javascript=false']), ...(webgl ? [] : ['--enable-webgl=false'])];
    return launchWebKit({ program: engine.program, display, ratio, args });
  }
  if (engine.automation === 'bidi') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: engine.program,
      headless: true,
      env: { ...process.env, DISPLAY: display },
      extraPrefsFirefox: {
        ...FirefoxOffline,
        'layout.css.devPixelsPerPx': String(ratio),
        'javascript.enabled': javaScript,
        'webgl.disabled': !webgl,
        'webgl.force-enabled': webgl,
      },
    });
  }
  const profile = mkdtempSync(path.join(tmpdir(), 'rect-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: engine.program,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run', `--force-device-scale-factor=${ratio}`,
      ...(javaScript ? [] : ['--blink-settings=scriptEnabled=false']),
      ...(webgl ? [] : ['--disable-webgl'])],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
