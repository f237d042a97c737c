// What the page driver needs besides the page: the engine's program from its Debian package
// (engines.ini), an X server where the engine needs one, and the npm packages package.json
// names. Run as a script, it reports what is missing and exits 77, which the page tests' ctest
// entries read as skipped.
//   RECT_WEB_ENGINE=NAME node missing_piece.mjs
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const onPath = (program) => (process.env.PATH ?? '').split(':')
  .some((folder) => folder && existsSync(path.join(folder, program)));

// Why the driver cannot run, or nothing when it can. The npm packages first: the driver's own
// modules import them.
export async function missingPiece() {
  const { devDependencies } = JSON.parse(readFileSync(path.join(here, 'package.json'), 'utf8'));
  const absent = Object.keys(devDependencies)
    .filter((name) => !existsSync(path.join(here, 'node_modules', name, 'package.json')));
  if (absent.length > 0) {
    return `the page driver's npm packages are missing: ${absent.join(', ')} (./test.sh installs them)`;
  }
  const { engine } = await import('./engines.mjs');
  const where = ` (${engine.package}: ./test.sh installs it where Debian builds it, harness/architectures.ini)`;
  if (!existsSync(engine.program)) return `no ${engine.name} at ${engine.program}${where}`;
  if (engine.automation === 'webdriver') {
    const { miniBrowser } = await import('./webdriver.mjs');
    if (!existsSync(miniBrowser)) return `no MiniBrowser at ${miniBrowser}${where}`;
  }
  if (engine.display && !onPath('Xvfb')) return `${engine.name} draws WebGL only on an X server, and Xvfb is not installed (./test.sh installs it)`;
  return null;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const missing = await missingPiece();
  if (missing) {
    console.log(`SKIPPED: ${missing}`);
    process.exit(77);
  }
}
