// Lighthouse's audits of the page served locally, on its mobile and desktop presets: the
// accessibility, best-practice and search categories in full. Performance is a figure of the
// benchmark (./bench.sh), not a test: it depends on how busy the machine is.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { desktopConfig as desktop, lighthouse } from '../../harness/live_page/lighthouse.mjs';
import { useSite } from '../../harness/live_page/use_site.mjs';

const site = useSite();
const Categories = ['accessibility', 'best-practices', 'seo'];

for (const [preset, config] of [['mobile', undefined], ['desktop', desktop]]) {
  test(`Lighthouse on ${preset}: accessibility, best practices and SEO at 100`, async () => {
    const page = await site.browser.newPage();
    try {
      const { lhr } = await lighthouse(site.url, { logLevel: 'error', onlyCategories: Categories },
        config, page);
      for (const id of Categories) {
        const category = lhr.categories[id];
        const failing = category.auditRefs.map((ref) => lhr.audits[ref.id])
          .filter((audit) => audit.score !== null && audit.score < 1)
          .map((audit) => `${audit.id}: ${audit.title}`);
        assert.equal(category.score, 1, `${id} on ${preset}: ${failing.join('; ')}`);
      }
    } finally {
      await page.close();
    }
  });
}
