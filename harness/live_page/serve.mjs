// The built site served over HTTP on 127.0.0.1, on a free port of the caller's own.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the files of `folder` and nothing outside it, with `headers` on every response;
// resolves to the server, listening.
export function serve(folder, headers = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (wanted === '/' ? '/index.html' : wanted));
    try {
      if (!file.startsWith(root + path.sep)) throw new Error('outside the site');
      const body = readFileSync(file);
      response.writeHead(200, { ...headers, 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
