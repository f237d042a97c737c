// Writes the page with the program's script inside it and its content security policy filled
// in: every inline script and style allowed by the hash of its text, WebAssembly allowed to
// compile, the site's own files read (audits such as Lighthouse's read robots.txt from within
// the page), and nothing else. One file, so that the page works opened from disk, where there
// is no origin for 'self' to match, as well as served, and costs one request. The help takes
// its sentence on the colour keys from the one CMake makes of their words.
//   node seal_page.mjs TEMPLATE PROGRAM_SCRIPT COLOUR_KEYS > index.html
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

const [template, program, colourKeys] = process.argv.slice(2).map((file) => readFileSync(file, 'utf8'));
if (/<\/script|<!--/i.test(program)) throw new Error('the program script would end its element early');
// Functions, so that no `$` pattern in the texts is read as a replacement pattern.
const page = template.replace('@PROGRAM_SCRIPT@', () => program.trim())
  .replace('@COLOUR_KEYS@', () => colourKeys.trim());

const sha256 = (text) => `sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}`;
const inline = (tag) => [...page.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
  .map((match) => `'${sha256(match[1])}'`);
const policy = [
  "default-src 'none'",
  `script-src ${inline('script').join(' ')} 'wasm-unsafe-eval'`,
  `style-src ${inline('style').join(' ')}`,
  "img-src 'self'",
  "connect-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const sealed = page.replace('@CONTENT_SECURITY_POLICY@', policy);
const left = sealed.match(/@[A-Z_]+@/);
if (left) throw new Error(`a placeholder is left: ${left[0]}`);
process.stdout.write(sealed);
