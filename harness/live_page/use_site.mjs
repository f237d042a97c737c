// A test file's site and browser, from node:test's first test to its last.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './browsers.mjs';
import { siteFor } from './page_log.mjs';
import { serve } from './serve.mjs';

// The built site (RECT_WEB_SITE) served for the tests of one file, and a browser for them,
// from before the first test to after the last.
export function useSite() {
  const site = {};
  before(async () => {
    assert.ok(process.env.RECT_WEB_SITE, 'RECT_WEB_SITE names no site folder');
    site.copy = siteFor(process.env.RECT_WEB_SITE);
    site.folder = site.copy.folder;
    site.server = await serve(site.folder);
    site.url = `http://127.0.0.1:${site.server.address().port}/`;
    site.fileUrl = pathToFileURL(path.join(site.folder, 'index.html')).href;
    site.browser = await launchBrowser();
  });
  after(async () => {
    await site.browser?.close();
    site.server?.close();
    site.copy?.remove();
  });
  return site;
}
