#!/usr/bin/env node
// Assembles the page's folder from a browser build: the page, the program, the asset pack
// (emscripten's file packager: pack.data and its loader pack.js), the web app manifest and its
// icons, the service worker with the SHA-256 of every file of this build (its cache is named
// after them), and beside each file that shrinks a precompressed copy (NAME.br, NAME.gz) for
// the server to send as it is.
//   assemble.js --out DIR --page DIR --program DIR --pack DIR --icons DIR
//     --page: index.html, manifest.webmanifest, sw.js (engine/web); --program: nursery.js,
//     nursery.wasm, offline.js (the web build's bin/); --pack: the asset pack; --icons: the
//     asset generator's icons. The pack is packaged again only when it is newer than pack.data.
'use strict';
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const PACKAGER = '/usr/share/emscripten/tools/file_packager.py';
const COMPRESSED = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.svg']);

function parseArgs() {
  const a = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) a[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['out', 'page', 'program', 'pack', 'icons'])
    if (!a[k]) { console.error(`assemble: --${k} is missing`); process.exit(2); }
  return a;
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function copy(from, to) {
  if (!fs.existsSync(from)) throw new Error(`${from} is missing`);
  fs.copyFileSync(from, to);
}

// Writes NAME.gz and NAME.br beside NAME when they are smaller; stale copies go.
function precompress(file) {
  const bytes = fs.readFileSync(file);
  const variants = {
    '.gz': () => zlib.gzipSync(bytes, {level: 9}),
    '.br': () => zlib.brotliCompressSync(bytes, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: bytes.length > (1 << 20) ? 9 : 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
  };
  for (const [suffix, make] of Object.entries(variants)) {
    const packed = make();
    if (packed.length < bytes.length) fs.writeFileSync(file + suffix, packed);
    else fs.rmSync(file + suffix, {force: true});
  }
}

function main() {
  const a = parseArgs();
  const out = path.resolve(a.out);
  fs.mkdirSync(path.join(out, 'icons'), {recursive: true});
  for (const name of ['index.html', 'manifest.webmanifest']) copy(path.join(a.page, name), path.join(out, name));
  for (const name of ['nursery.js', 'nursery.wasm', 'offline.js']) copy(path.join(a.program, name), path.join(out, name));
  // The manifest names its icons; exactly those are copied.
  const manifest = JSON.parse(fs.readFileSync(path.join(out, 'manifest.webmanifest'), 'utf8'));
  for (const icon of manifest.icons) copy(path.join(a.icons, path.basename(icon.src)), path.join(out, icon.src));

  const data = path.join(out, 'pack.data'), marker = path.join(a.pack, '.assetgen');
  const stale = !fs.existsSync(data) || !fs.existsSync(path.join(out, 'pack.js')) ||
                (fs.existsSync(marker) && fs.statSync(marker).mtimeMs > fs.statSync(data).mtimeMs);
  if (stale) {
    childProcess.execFileSync('python3', [PACKAGER, data, '--preload', `${path.resolve(a.pack)}@/assets`,
                                          '--exclude', '*/.assetgen', `--js-output=${path.join(out, 'pack.js')}`],
                              {stdio: ['ignore', 'ignore', 'pipe']});
  }

  // The build's files and their hashes, in a fixed order: the cache's name follows from them.
  const names = ['index.html', 'offline.js', 'nursery.js', 'nursery.wasm', 'pack.js', 'pack.data', 'manifest.webmanifest',
                 ...manifest.icons.map((i) => i.src)];
  const files = {};
  for (const name of names) files[name] = sha256(fs.readFileSync(path.join(out, name)));
  const build = sha256(names.map((n) => `${n} ${files[n]}\n`).join('')).slice(0, 16);
  const worker = fs.readFileSync(path.join(a.page, 'sw.js'), 'utf8')
    .replace('@BUILD@', build).replace('/*@FILES@*/ {}', JSON.stringify(files, null, 2));
  fs.writeFileSync(path.join(out, 'sw.js'), worker);

  for (const name of [...names, 'sw.js']) if (COMPRESSED.has(path.extname(name))) precompress(path.join(out, name));
  console.log(build);
}

try {
  main();
} catch (e) {
  console.error('assemble: ' + e.message);
  process.exit(1);
}
