// A small static server for the web build: serves one folder on 127.0.0.1
// and prints its URL. Scripts, wasm and HTML go gzipped when the browser
// takes it (compressed once, kept in memory).
//
//   node web/serve.mjs DIR [PORT]      (PORT 0 or none: any free port)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.wav': 'audio/wav', '.data': 'application/octet-stream',
  '.css': 'text/css; charset=utf-8',
};
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.webmanifest', '.css']);

export function serve(root, port = 0, host = '127.0.0.1') {
  root = fs.realpathSync(root);
  const gzipped = new Map();  // path -> {mtimeMs, body}

  function gzipOf(file, stat) {
    const kept = gzipped.get(file);
    if (kept && kept.mtimeMs === stat.mtimeMs) return kept.body;
    const body = zlib.gzipSync(fs.readFileSync(file), { level: 6 });
    gzipped.set(file, { mtimeMs: stat.mtimeMs, body });
    return body;
  }

  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + path.posix.normalize(rel));
    // Nothing outside the folder, whatever the request says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    let stat;
    try {
      stat = fs.statSync(file);
      if (!stat.isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const ext = path.extname(file).toLowerCase();
    const headers = {
      'Content-Type': types[ext] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    const gzip = compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (gzip) {
      const body = gzipOf(file, stat);
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      headers.Vary = 'Accept-Encoding';
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      return;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node web/serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(dir, Number(port || 0));
  console.log(`Gloamhollow is served at http://127.0.0.1:${server.address().port}/`);
}
