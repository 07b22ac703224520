#!/usr/bin/env node
// The browser build in headless Chromium (SwiftShader's software GL), driven through the
// DevTools protocol over a pipe (no packages beyond node itself):
//   1. the page replays the menus' script; its console trace, up to "trace end", must equal the
//      native headless trace of the same script and seed byte for byte;
//   2. a mouse click on the canvas reaches the game as a touch (the trace echoes it and the
//      scene answers);
//   3. the title's screenshot matches the native one within a small tolerance;
//   4. the store survives a reload of the page.
//   5. every scene class, opened directly, replays tests/web/scene.script (beside the menus'
//      script) with the same trace as natively.
// Usage: browser_test.js --web DIR --native NURSERY --pack DIR --script FILE [--chromium PATH]
// Exits 0 when every check passes; prints the figures it measured.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const SEED = 7, WIDTH = 1024, HEIGHT = 768;
const TIMEOUT_MS = 600000;
const STARTED = Date.now();

function parseArgs() {
  const a = {chromium: '/usr/bin/chromium'};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) a[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['web', 'native', 'pack', 'script'])
    if (!a[k]) { console.error(`browser_test: --${k} is missing`); process.exit(2); }
  return a;
}

// ---- a static server for the page, the script beside it
function serve(roots) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (name.includes('..')) { res.writeHead(403); res.end(); return; }
    for (const root of roots) {
      const file = path.join(root, name);
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'text/plain', 'Cache-Control': 'no-store'});
        fs.createReadStream(file).pipe(res);
        return;
      }
    }
    res.writeHead(404); res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- the DevTools protocol over --remote-debugging-pipe (fd 3 in, fd 4 out, NUL-separated)
class Browser {
  constructor(executable) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nursery-chromium-'));
    this.proc = childProcess.spawn(executable, [
      '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
      '--disable-gpu-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--disable-dev-shm-usage',
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      `--user-data-dir=${this.profile}`, `--window-size=${WIDTH},${HEIGHT}`, 'about:blank',
    ], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true});
    this.stderr = '';
    this.proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.out = this.proc.stdio[3];
    this.next = 1; this.pending = new Map(); this.listeners = [];
    let buffer = '';
    this.proc.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const {resolve, reject, method} = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(`${method}: ${message.error.message}`));
          else resolve(message.result);
        } else if (message.method) {
          for (const l of this.listeners) l(message);
        }
      }
    });
    this.exited = new Promise((resolve) => this.proc.on('exit', resolve));
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.out.write(JSON.stringify(message) + '\0');
    });
  }
  on(listener) { this.listeners.push(listener); }
  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch (e) {}
    // The browser's helper processes share its process group; all of them go.
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch (e) {}
    await this.exited;
    try { fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100}); } catch (e) {}
  }
}

// A page with its console collected (console.log only: the trace).
async function openPage(browser) {
  const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
  const page = {sessionId, console: [], errors: [], loaded: 0};
  browser.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.executionContextCreated' && m.params.context.auxData && m.params.context.auxData.isDefault) {
      // A new document: what the one before it still logs is not its trace.
      page.context = m.params.context.id;
      page.console = [];
      page.errors = [];
    } else if (m.method === 'Runtime.consoleAPICalled') {
      if (m.params.executionContextId !== page.context) return;
      const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      if (m.params.type === 'log') page.console.push(text);
      else page.errors.push(`${m.params.type}: ${text}`);
    } else if (m.method === 'Runtime.exceptionThrown') {
      page.errors.push('exception: ' + JSON.stringify(m.params.exceptionDetails).slice(0, 500));
    } else if (m.method === 'Page.loadEventFired') {
      page.loaded++;
    }
  });
  const send = (method, params) => browser.send(method, params, sessionId);
  page.send = send;
  // Opens `url` in the page and waits for its new document.
  page.go = async (url) => {
    const old = page.context;
    await send('Page.navigate', {url});
    await until(`the document of ${url}`, () => page.context !== old, 120000);
  };
  page.eval = async (expression) => {
    const r = await send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails).slice(0, 500));
    return r.result.value;
  };
  await send('Runtime.enable');
  await send('Page.enable');
  await send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false});
  return page;
}

async function until(what, predicate, timeoutMs = TIMEOUT_MS) {
  const start = Date.now();
  if (process.env.NURSERY_TEST_VERBOSE) console.log(`  waiting for ${what} [${((Date.now() - STARTED) / 1000).toFixed(1)} s]`);
  for (;;) {
    const v = await predicate();
    if (v) return v;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// ---- PNG (8-bit RGBA, not interlaced, as the engine writes it) to pixels
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos), type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); colorType = data[9];
      if (data[8] !== 8 || (colorType !== 6 && colorType !== 2) || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const bpp = colorType === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < bpp ? line[x * bpp + k] : 255;
    prev = line;
  }
  return {width, height, pixels: out};
}

// How far two pictures are apart: the mean difference per channel (0..255) and the share of
// pixels with a channel more than 24 apart.
function compareImages(a, b) {
  if (a.width !== b.width || a.height !== b.height) return {sameSize: false};
  let sum = 0, far = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(a.pixels[i + k] - b.pixels[i + k]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 24) far++;
  }
  const n = a.width * a.height;
  return {sameSize: true, meanDiff: sum / (3 * n), farShare: far / n};
}

function nativeRun(args, scriptFile, extra = []) {
  // The same asset root name the page uses ("assets", relative), so the start lines agree.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nursery-native-'));
  fs.symlinkSync(path.resolve(args.pack), path.join(dir, 'assets'));
  const trace = childProcess.execFileSync(path.resolve(args.native), [
    '--headless', '--script', path.resolve(scriptFile), '--trace', '-', '--seed', String(SEED),
    '--screen', `${WIDTH}x${HEIGHT}`, '--assets', 'assets', ...extra], {cwd: dir, maxBuffer: 1 << 28}).toString('utf8');
  return {dir, trace};
}

// The frame rates on the page's current scene, paced at 60 a second, over three seconds (after
// one to settle): the browser's animation frames, the game's frames, and the page's own work per
// game frame (the GPU process's drawing is apart from it).
async function frameRates(page, scene) {
  const t = await page.eval(`new Promise((resolve) => setTimeout(() => {
    const c0 = Module.frameCount, m0 = Module.frameMsTotal, t0 = performance.now();
    let shown = 0;
    const count = () => { shown++; if (performance.now() - t0 < 3000) requestAnimationFrame(count); else {
      const n = Module.frameCount - c0, s = (performance.now() - t0) / 1000;
      resolve({fps: n / s, shown: shown / s, ms: n ? (Module.frameMsTotal - m0) / n : 0}); } };
    requestAnimationFrame(count); }, 1000))`);
  console.log(`figures: ${scene}: ${t.shown.toFixed(1)} animation frames and ${t.fps.toFixed(1)} game frames a ` +
              `second, ${t.ms.toFixed(2)} ms of the page's own work a game frame`);
}

async function main() {
  const args = parseArgs();
  const failures = [];
  const T0 = Date.now();
  const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what} [${((Date.now() - T0) / 1000).toFixed(1)} s]`); if (!ok) failures.push(what); };

  const native = nativeRun(args, args.script);
  const scriptName = path.basename(args.script);
  const server = await serve([path.resolve(args.web), path.dirname(path.resolve(args.script))]);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = new Browser(args.chromium);
  try {
    // 1. the replay
    const page = await openPage(browser);
    const t0 = Date.now();
    await page.go(`${base}index.html?script=${scriptName}&seed=${SEED}&screen=${WIDTH}x${HEIGHT}&fast=1`);
    await until('the first trace line', () => page.console.length > 0 || page.errors.some((e) => /nursery:/.test(e)), 120000);
    const firstLine = Date.now() - t0;
    await until('"trace end"', () => page.console.includes('trace end') || page.errors.some((e) => /nursery:|exception/.test(e)));
    const replay = Date.now() - t0;
    const end = page.console.indexOf('trace end');
    const browserTrace = page.console.slice(0, Math.max(0, end)).map((l) => l + '\n').join('');
    const same = browserTrace === native.trace;
    check(same, `the page's trace equals the native trace (${native.trace.split('\n').length - 1} lines)`);
    if (!same) {
      const a = browserTrace.split('\n'), b = native.trace.split('\n');
      const i = a.findIndex((l, k) => l !== b[k]);
      console.log(`  first difference at line ${i + 1}:\n  page:   ${a[i]}\n  native: ${b[i]}`);
      fs.writeFileSync(path.join(os.tmpdir(), 'nursery-browser-trace.txt'), browserTrace);
      console.log(`  page's trace kept in ${path.join(os.tmpdir(), 'nursery-browser-trace.txt')}`);
    }
    // The sound: Web Audio runs, the sounds the replay played were decoded, the music is on.
    const sound = await page.eval(`(() => { const A = Module.nurseryAudio, names = Object.keys(A.buffers);
      return {state: A.ctx && A.ctx.state, decoded: names.filter((n) => A.buffers[n].buffer).length,
              failed: names.filter((n) => A.buffers[n].failed), music: A.track && A.track.path}; })()`);
    check(sound.state === 'running' && sound.decoded > 3 && sound.failed.length === 0 && !!sound.music,
          `Web Audio plays: ${sound.decoded} sounds decoded, ${sound.failed.length} failed, the music ${sound.music}`);
    // Nothing else on the console: no exception, no sound the browser could not decode.
    check(page.errors.length === 0, `the replay logs no warning or error on the console (${page.errors.length})`);
    for (const e of page.errors.slice(0, 10)) console.log('  console: ' + e);

    // 3. the title's screenshot
    const png = Buffer.from(await page.eval(`(() => { const b = FS.readFile('/title.png'); let s = '';
      for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
      return btoa(s); })()`), 'base64');
    const cmp = compareImages(decodePng(png), decodePng(fs.readFileSync(path.join(native.dir, 'title.png'))));
    check(cmp.sameSize && cmp.meanDiff < 3 && cmp.farShare < 0.02,
          `the title's screenshot matches the native one (mean difference ${cmp.meanDiff?.toFixed(3)}, ` +
          `pixels far apart ${((cmp.farShare || 0) * 100).toFixed(2)} %)`);

    // 2. a mouse click reaches the game as a touch
    const before = page.console.length;
    const click = async (type) => page.send('Input.dispatchMouseEvent', {type, x: 700, y: HEIGHT - 300, button: 'left', clickCount: 1});
    await click('mousePressed');
    await click('mouseReleased');
    await until('the click in the trace', () => page.console.slice(before).some((l) => / log Vec2\(700\.00,300\.00\)$/.test(l)), 120000);
    const echoed = page.console.slice(before);
    check(echoed.some((l) => / touch began 700 300$/.test(l)) && echoed.some((l) => / touch ended 700 300$/.test(l)),
          'a mouse click on the canvas reaches the game as a touch');

    // Two fingers: the first plays, the second is ignored; then Escape is the back key.
    const beforeTouch = page.console.length;
    const finger = (id, x, y) => ({x, y, id, radiusX: 1, radiusY: 1, force: 1});
    await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger(1, 600, HEIGHT - 200)]});
    await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger(1, 600, HEIGHT - 200), finger(2, 100, HEIGHT - 100)]});
    await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [finger(1, 600, HEIGHT - 200)]});
    await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await until('the touch in the trace', () => page.console.slice(beforeTouch).some((l) => / log Vec2\(600\.00,200\.00\)$/.test(l)), 120000);
    const touched = page.console.slice(beforeTouch).filter((l) => / touch /.test(l)).map((l) => l.replace(/^\S+ /, ''));
    check(JSON.stringify(touched) === JSON.stringify(['touch began 600 200', 'touch ended 600 200']),
          `the first finger on the canvas is the touch, a second one is ignored (${touched.join(', ')})`);
    const beforeKey = page.console.length;
    await page.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    await until('the back key in the trace', () => page.console.slice(beforeKey).some((l) => / key 6$/.test(l)), 120000);
    check(true, 'Escape reaches the game as the back key');

    // The page hidden and shown again: the game goes to the background and comes back. (The
    // headless browser never hides a page, so the page is told it is hidden as a browser would.)
    const beforeHide = page.console.length;
    const visibility = (hidden) => page.eval(`(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => ${hidden}});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}'});
      document.dispatchEvent(new Event('visibilitychange')); return true; })()`);
    await visibility(true);
    await until('the loop stopped', () => page.console.slice(beforeHide).some((l) => / loop stop$/.test(l)), 120000);
    await visibility(false);
    await until('the loop started', () => page.console.slice(beforeHide).some((l) => / loop start$/.test(l)), 120000);
    check(true, 'hiding the page sends the game to the background and showing it brings it back');

    await frameRates(page, 'the title');

    // 4. the store survives a reload: the banner the script reported is stored; the page
    // reloaded without a script (on the hub) writes only the launch keys, so the banner's key must come back.
    await until('the store saved', () => page.eval(`new Promise((r) => FS.syncfs(false, () => r(true)))`), 120000);
    await page.go(`${base}index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}&scene=Main_Level`);
    await until('the reloaded page', () => page.console.length > 0, 120000);
    const store = await until('the store file', () => page.eval(`(() => { try { return FS.readFile('/store/UserDefault.store', {encoding: 'utf8'}); } catch (e) { return ''; } })()`), 120000);
    check(/\nbool\tAdScale\ttrue\n/.test(store), 'the store survives a reload (the banner key written before it is kept)');
    const firstFrame = await until('the first frame', () => page.eval('Module.firstFrameAt'), 120000);
    console.log(`figures: the first frame ${firstFrame.toFixed(0)} ms after the page's navigation began (the hub, paced)`);
    await frameRates(page, 'the activity hub');

    // 5. every scene, opened directly
    let usage = '';
    try { childProcess.execFileSync(path.resolve(args.native), ['--headless', '--scene', '?'], {stdio: 'pipe'}); } catch (e) { usage = String(e.stderr); }
    const scenes = (/the scenes are:(.*)/.exec(usage) || ['', ''])[1].trim().split(/\s+/).filter(Boolean);
    const sceneScript = path.join(path.dirname(path.resolve(args.script)), 'scene.script');
    const differing = [];
    for (const scene of scenes) {
      const want = nativeRun(args, sceneScript, ['--scene', scene]);
      fs.rmSync(want.dir, {recursive: true, force: true});
      await page.go(`${base}index.html?scene=${scene}&script=scene.script&seed=${SEED}&screen=${WIDTH}x${HEIGHT}&fast=1`);
      await until(`"trace end" of ${scene}`, () => page.console.includes('trace end') || page.errors.some((e) => /nursery:|exception/.test(e)));
      const got = page.console.slice(0, Math.max(0, page.console.indexOf('trace end'))).map((l) => l + '\n').join('');
      if (got !== want.trace) {
        const a = got.split('\n'), b = want.trace.split('\n'), i = a.findIndex((l, k) => l !== b[k]);
        differing.push(scene);
        console.log(`  ${scene}: first difference at line ${i + 1}:\n    page:   ${a[i]}\n    native: ${b[i]}`);
        for (const e of page.errors.slice(0, 5)) console.log('    console: ' + e);
      }
    }
    check(scenes.length > 20 && differing.length === 0,
          `every scene (${scenes.length}) opened directly traces as natively${differing.length ? ': not ' + differing.join(', ') : ''}`);

    console.log(`figures: first trace line after ${firstLine} ms, the whole replay (unpaced) in ${replay} ms`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(native.dir, {recursive: true, force: true});
  }
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all browser checks passed');
}

// Run as a program it tests; required (by the page's benchmark) it lends its browser helpers.
if (require.main === module) main().catch((e) => { console.error('browser_test: ' + (e.stack || e)); process.exit(1); });
module.exports = {Browser, openPage, until};
