#!/usr/bin/env node
// The page measured in headless Chromium (the browser build of scripts/web, served on localhost):
//   - first_frame: the launch page opened as on a first visit (no HTTP cache, no service worker),
//     from the start of the navigation to the game's first frame, served compressed (the
//     median of a few visits);
//   - first_visit_bytes: the bytes that first visit moves over the wire, served as they are and
//     served compressed (gzip, or brotli when the browser offers it, as a web server would);
//   - frame/SCENE: the page's own work per game frame on a scene opened directly, paced at 60
//     frames a second, over 10 s of the scene's busiest script (written by bench_scenes):
//     median and worst.
// Usage: web_bench.js --web DIR --scripts DIR --out FILE.json [--chromium PATH]
// The figures go to FILE.json (what scripts/bench puts into its table) and are printed.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const {Browser, openPage, until} = require('../tests/web/browser_test.js');

const SEED = 7, WIDTH = 1024, HEIGHT = 768;
const FIRST_VISITS = 3, SCENE_SECONDS = 10;

function parseArgs() {
  const a = {chromium: '/usr/bin/chromium'};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) a[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['web', 'scripts', 'out'])
    if (!a[k]) { console.error(`web_bench: --${k} is missing`); process.exit(2); }
  return a;
}

// A static server for the page and the scripts. `compress` on: a response is sent compressed
// when the request accepts it (brotli before gzip), every file compressed before the server
// starts, as a precompressed site is, so that no visit waits for the compressor.
function serve(roots, settings) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
                 '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
  const compressed = new Map();
  if (settings.compress)
    for (const root of roots)
      for (const name of fs.readdirSync(root)) {
        const file = path.join(root, name);
        if (!fs.statSync(file).isFile()) continue;
        const body = fs.readFileSync(file);
        compressed.set(`br:${file}`, zlib.brotliCompressSync(body));
        compressed.set(`gzip:${file}`, zlib.gzipSync(body, {level: 9}));
      }
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (name.includes('..')) { res.writeHead(403); res.end(); return; }
    for (const root of roots) {
      const file = path.join(root, name);
      if (!fs.existsSync(file) || !fs.statSync(file).isFile()) continue;
      const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'};
      let body = fs.readFileSync(file);
      const accepts = String(req.headers['accept-encoding'] || '');
      const encoding = !settings.compress ? null : /\bbr\b/.test(accepts) ? 'br' : /\bgzip\b/.test(accepts) ? 'gzip' : null;
      if (encoding) {
        const key = `${encoding}:${file}`;
        if (!compressed.has(key))
          compressed.set(key, encoding === 'br' ? zlib.brotliCompressSync(body) : zlib.gzipSync(body, {level: 9}));
        body = compressed.get(key);
        headers['Content-Encoding'] = encoding;
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(body);
      return;
    }
    res.writeHead(404); res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : 0;
}

// Opens `url` as on a first visit; returns when the game has drawn its first frame and the page
// has been quiet on the network for a moment, with the time to that frame and the bytes moved.
async function firstVisit(page, url) {
  let bytes = 0;
  page.onNetwork = (m) => { if (m.method === 'Network.loadingFinished') bytes += m.params.encodedDataLength || 0; };
  await page.go(url);
  const firstFrame = await until('the first frame', () => page.eval('Module.firstFrameAt'), 120000);
  // Whatever the start still fetches (sounds, the manifest) counts as the visit's.
  await page.eval('new Promise((r) => setTimeout(() => r(true), 1500))');
  page.onNetwork = null;
  return {firstFrame, bytes};
}

// The page's own work per game frame on the page's scene over `seconds`: sampled at every
// animation frame (the game frames run since the last one share the time they took).
async function frameTimes(page, seconds) {
  const timeout = new Promise((_, reject) =>
    setTimeout(() => reject(new Error(`no frame times after ${seconds + 30} s`)), (seconds + 30) * 1000));
  return Promise.race([timeout, page.eval(`new Promise((resolve) => {
    const times = [], t0 = performance.now();
    let c = Module.frameCount || 0, ms = Module.frameMsTotal || 0;
    const sample = () => {
      const c1 = Module.frameCount || 0, ms1 = Module.frameMsTotal || 0;
      if (c1 > c) { const each = (ms1 - ms) / (c1 - c); for (let i = c; i < c1; i++) times.push(each); }
      c = c1; ms = ms1;
      if (performance.now() - t0 < ${seconds * 1000}) requestAnimationFrame(sample); else resolve(times);
    };
    requestAnimationFrame(sample); })`)]);
}

async function main() {
  const args = parseArgs();
  const scripts = fs.readdirSync(args.scripts).filter((f) => f.endsWith('.script')).sort();
  if (!scripts.length) throw new Error(`no scene scripts in ${args.scripts}`);
  const figures = {first_frame_ms: [], bytes: {}, scenes: {}};
  const browser = new Browser(args.chromium);
  const servers = [];
  try {
    const page = await openPage(browser);
    browser.on((m) => {
      if (m.sessionId !== page.sessionId) return;
      if (page.onNetwork) page.onNetwork(m);
      // A scripted tap may reach the grown-ups' question (a dialog of the page): nobody answers
      // it, as a child would not, and the scene goes on.
      if (m.method === 'Page.javascriptDialogOpening')
        page.send('Page.handleJavaScriptDialog', {accept: false}).catch(() => {});
    });
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', {cacheDisabled: true});
    await page.send('Network.setBypassServiceWorker', {bypass: true});
    const launch = `index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}`;
    for (const compress of [false, true]) {
      const server = await serve([path.resolve(args.web), path.resolve(args.scripts)], {compress});
      servers.push(server);
      const base = `http://127.0.0.1:${server.address().port}/`;
      const visits = [];
      for (let i = 0; i < (compress ? FIRST_VISITS : 1); i++) visits.push(await firstVisit(page, base + launch));
      figures.bytes[compress ? 'compressed' : 'plain'] = visits[0].bytes;
      if (compress) figures.first_frame_ms = visits.map((v) => v.firstFrame);
    }
    const base = `http://127.0.0.1:${servers[1].address().port}/`;
    for (const script of scripts) {
      const scene = script.replace(/\.script$/, '');
      let times;
      try {
        await page.go(`${base}index.html?scene=${scene}&script=${script}&seed=${SEED}&screen=${WIDTH}x${HEIGHT}`);
        await until(`the first frame of ${scene}`, () => page.eval('Module.firstFrameAt'), 120000);
        times = await frameTimes(page, SCENE_SECONDS);
        if (page.errors.some((e) => /nursery:|exception/.test(e))) throw new Error(page.errors.join('; '));
      } catch (e) {
        // Not measured: said in the table, and the other scenes still are.
        figures.scenes[scene] = {error: String(e.message || e).slice(0, 200)};
        console.log(`web_bench: ${scene}: not measured: ${figures.scenes[scene].error}`);
        console.log(`  last trace lines: ${page.console.slice(-5).join(' | ')}`);
        continue;
      }
      figures.scenes[scene] = {median_ms: median(times), worst_ms: Math.max(0, ...times), frames: times.length};
      console.log(`web_bench: ${scene}: median ${figures.scenes[scene].median_ms.toFixed(3)} ms, ` +
                  `worst ${figures.scenes[scene].worst_ms.toFixed(3)} ms over ${times.length} frames`);
    }
  } finally {
    await browser.close();
    for (const s of servers) s.close();
  }
  figures.first_frame_median_ms = median(figures.first_frame_ms);
  console.log(`web_bench: first frame ${figures.first_frame_median_ms.toFixed(0)} ms; first visit ` +
              `${figures.bytes.plain} bytes plain, ${figures.bytes.compressed} compressed`);
  fs.writeFileSync(args.out, JSON.stringify(figures, null, 1));
}

main().catch((e) => { console.error('web_bench: ' + (e.stack || e)); process.exit(1); });
