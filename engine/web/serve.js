#!/usr/bin/env node
// A static server for the page's folder: each file is sent as its precompressed copy when the
// browser accepts it (NAME.br with Content-Encoding: br, else NAME.gz with gzip), with the
// original's type, an ETag and "Cache-Control: no-cache" (the browser revalidates, and a copy
// it already has costs a 304). Only files under the given folders are served.
//   serve.js --port N [--host H] ROOT...      (the first folder holding a name serves it)
// As a module: start({roots, port, host}) resolves to {port, bytesSent(), close()}.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
               '.webmanifest': 'application/manifest+json', '.script': 'text/plain; charset=utf-8'};
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

function find(roots, name) {
  for (const root of roots) {
    const file = path.join(root, name);
    if (path.relative(root, file).startsWith('..')) return null;
    try {
      if (fs.statSync(file).isFile()) return file;
    } catch (e) {}
  }
  return null;
}

function handle(roots, req, res) {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  } catch (e) {
    res.writeHead(400); res.end(); return;
  }
  const file = name.includes('\0') ? null : find(roots, path.normalize(name));
  if (!file || (req.method !== 'GET' && req.method !== 'HEAD')) { res.writeHead(file ? 405 : 404); res.end(); return; }
  const accepted = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
  let sent = file, encoding = null;
  for (const [coding, suffix] of ENCODINGS) {
    if (accepted.includes(coding) && fs.existsSync(file + suffix)) { sent = file + suffix; encoding = coding; break; }
  }
  const stat = fs.statSync(sent);
  const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
  const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'ETag': etag,
                   'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding'};
  if (encoding) headers['Content-Encoding'] = encoding;
  if (req.headers['if-none-match'] === etag) { res.writeHead(304, headers); res.end(); return; }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') { res.end(); return; }
  fs.createReadStream(sent).pipe(res);
}

function start({roots, port = 0, host = '127.0.0.1'}) {
  const sockets = new Set();
  let closedBytes = 0;
  const server = http.createServer((req, res) => handle(roots.map((r) => path.resolve(r)), req, res));
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => { closedBytes += socket.bytesWritten; sockets.delete(socket); });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve({
      port: server.address().port,
      // Every byte written to the browsers so far, headers included.
      bytesSent: () => closedBytes + [...sockets].reduce((n, s) => n + s.bytesWritten, 0),
      // Stops listening and drops the open connections, as a server that went away.
      close: () => new Promise((done) => { server.close(() => done()); for (const s of sockets) s.destroy(); }),
    }));
  });
}

module.exports = {start};

if (require.main === module) {
  const argv = process.argv.slice(2);
  let port = 8000, host = '127.0.0.1';
  const roots = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--port') port = Number(argv[++i]);
    else if (argv[i] === '--host') host = argv[++i];
    else roots.push(argv[i]);
  }
  if (!roots.length) { console.error('usage: serve.js --port N [--host H] ROOT...'); process.exit(2); }
  start({roots, port, host}).then(() => {}, (e) => { console.error('serve.js: ' + e.message); process.exit(1); });
}
