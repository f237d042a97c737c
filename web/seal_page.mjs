// Writes the page with its content security policy filled in: every inline script and style
// allowed by the hash of its text, whatever those scripts load ('strict-dynamic': the program's
// script, which a page opened from disk can allow no other way: it has no origin for 'self'
// to match, and no integrity check is made without one), WebAssembly allowed to compile, the
// program's WebAssembly read from the data URL inside its script, the site's own files read
// (audits such as Lighthouse's read robots.txt from within the page), and nothing else.
//   node seal_page.mjs TEMPLATE > index.html
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

const template = readFileSync(process.argv[2], 'utf8');
const sha256 = (text) => `sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}`;
const inline = (tag) => [...template.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
  .map((match) => `'${sha256(match[1])}'`);

const policy = [
  "default-src 'none'",
  `script-src ${inline('script').join(' ')} 'strict-dynamic' 'wasm-unsafe-eval'`,
  `style-src ${inline('style').join(' ')}`,
  "img-src 'self'",
  "connect-src 'self' data:",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const page = template.replace('@CONTENT_SECURITY_POLICY@', policy);
if (/@[A-Z_]+@/.test(page)) throw new Error(`a placeholder is left: ${page.match(/@[A-Z_]+@/)[0]}`);
process.stdout.write(page);
