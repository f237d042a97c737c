// What the page driver needs besides the page: Debian's Chromium and the npm packages its
// package.json names. Imported for the browser's path; run as a script, it reports what is
// missing and exits 77, which the page tests' ctest entries read as skipped.
//   node missing_piece.mjs
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// Debian's Chromium, never one downloaded; RECT_CHROMIUM names another.
export const chromiumPath = process.env.RECT_CHROMIUM ?? '/usr/bin/chromium';

const here = path.dirname(fileURLToPath(import.meta.url));

// Why the driver cannot run, or nothing when it can.
export function missingPiece() {
  if (!existsSync(chromiumPath)) return `no Chromium at ${chromiumPath} (./test.sh installs it)`;
  const { devDependencies } = JSON.parse(readFileSync(path.join(here, 'package.json'), 'utf8'));
  const absent = Object.keys(devDependencies)
    .filter((name) => !existsSync(path.join(here, 'node_modules', name, 'package.json')));
  if (absent.length > 0) {
    return `the page driver's npm packages are missing: ${absent.join(', ')} (./test.sh installs them)`;
  }
  return null;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const missing = missingPiece();
  if (missing) {
    console.log(`SKIPPED: ${missing}`);
    process.exit(77);
  }
}
