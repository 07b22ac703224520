#!/usr/bin/env node
// The browser build in headless Chromium (SwiftShader's software GL), driven through the
// DevTools protocol over a pipe (no packages beyond node itself):
//   1. the page replays the menus' script; its console trace, up to "trace end", must equal the
//      native headless trace of the same script and seed byte for byte, and the screenshot it
//      wrote is offered as a download;
//   2. a mouse click on the canvas reaches the game as a touch (the trace echoes it and the
//      scene answers);
//   3. the title's screenshot matches the native one within a small tolerance;
//   4. the store survives a reload of the page.
//   5. every scene class, opened directly, replays tests/web/scene.script (beside the menus'
//      script) with the same trace as natively;
//   6. in a browser that allows sound only after a user gesture (as phones do), the page's start
//      screen waits for a tap: a touch (no mouse) and, on a fresh page, a mouse click each
//      resume the audio context inside the touch-end or pointer-up handler, the splash's jingle
//      starts after that, and the replay that follows traces as natively.
//   7. the master stage (rendered offline): a single sound passes unchanged, a pile-up never
//      reaches full scale.
//   8. the installable page, served precompressed: a first visit's bytes are measured; once the
//      service worker is active the server stops and the reloaded page replays the demo script
//      offline with the native trace; a second build with one pack file changed replaces the
//      cache, and the page then has the new file.
//   9. a page of another shape keeps the picture's launch shape between bands (a round toy
//      stays round, a click on a band is no touch, a thumbnail still opens its area);
//   10. a portrait page shows "turn the device" and sends the game to the background;
//   11. the exit question and the parental gate, drawn by the game, answer clicks; a script run
//      in a portrait page is not interrupted.
// Usage: browser_test.js --web DIR --native NURSERY --pack DIR --script FILE --demo FILE
//          --program DIR --icons DIR [--chromium PATH]
//   (--program: the web build's bin/, --icons: the asset generator's icons, for the second build)
// Exits 0 when every check passes; prints the figures it measured.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const serveStatic = require('../../engine/web/serve.js');

const SEED = 7, WIDTH = 1024, HEIGHT = 768;
const TIMEOUT_MS = 600000;
const STARTED = Date.now();

function parseArgs() {
  const a = {chromium: '/usr/bin/chromium'};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) a[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['web', 'native', 'pack', 'script', 'demo', 'program', 'icons'])
    if (!a[k]) { console.error(`browser_test: --${k} is missing`); process.exit(2); }
  return a;
}

// ---- the DevTools protocol over --remote-debugging-pipe (fd 3 in, fd 4 out, NUL-separated)
class Browser {
  // `autoplay`: sound may start without a user gesture (the default of the first runs).
  constructor(executable, {autoplay = true} = {}) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nursery-chromium-'));
    this.proc = childProcess.spawn(executable, [
      '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
      '--disable-gpu-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []), '--mute-audio', '--disable-dev-shm-usage',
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
  const page = {sessionId, console: [], info: [], errors: [], loaded: 0};
  browser.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Runtime.executionContextCreated' && m.params.context.auxData && m.params.context.auxData.isDefault) {
      // A new document: what the one before it still logs is not its trace.
      page.context = m.params.context.id;
      page.console = [];
      page.info = [];
      page.errors = [];
    } else if (m.method === 'Runtime.consoleAPICalled') {
      if (m.params.executionContextId !== page.context) return;
      const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      if (m.params.type === 'log') page.console.push(text);
      else if (m.params.type === 'info') page.info.push(text);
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

// Where a page's trace first departs from the native one, for the log: the line's number and
// both lines, indented by `indent`.
function firstDifference(got, want, indent = '  ') {
  const a = got.split('\n'), b = want.split('\n'), i = a.findIndex((l, k) => l !== b[k]);
  return `${indent}first difference at line ${i + 1}:\n${indent}page:   ${a[i]}\n${indent}native: ${b[i]}`;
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

// The page's master stage alone, in an offline context: one tone at -4 dBFS, and eight of it at
// once. Answers the single tone's level change (dB) and both peaks.
const MASTER_STAGE_CHECK = `(async () => {
  const rate = 44100, frames = rate / 2;
  const render = async (copies) => {
    const ctx = new OfflineAudioContext(2, frames, rate);
    const buffer = ctx.createBuffer(2, frames, rate);
    for (let c = 0; c < 2; c++) {
      const d = buffer.getChannelData(c);
      for (let i = 0; i < frames; i++) d[i] = 0.63 * Math.sin(2 * Math.PI * (c ? 660 : 440) * i / rate);
    }
    const stage = Module.nurseryAudio.masterStage(ctx);
    stage.output.connect(ctx.destination);
    for (let k = 0; k < copies; k++) { const s = ctx.createBufferSource(); s.buffer = buffer; s.connect(stage.input); s.start(); }
    const out = await ctx.startRendering();
    let peak = 0, squares = 0;
    for (let c = 0; c < 2; c++) {
      const d = out.getChannelData(c);
      for (let i = rate / 10; i < frames; i++) { peak = Math.max(peak, Math.abs(d[i])); squares += d[i] * d[i]; }
    }
    return {peak, rms: Math.sqrt(squares / (2 * (frames - rate / 10)))};
  };
  const one = await render(1), eight = await render(8);
  return {one: one.rms, oneDb: 20 * Math.log10(one.rms / (0.63 / Math.SQRT2)), onePeak: one.peak, eightPeak: eight.peak};
})()`;

// Records, from the document's start, each resume() of an audio context (with the event it was
// called in) and each sound source started (with its buffer), in one sequence.
const SOUND_PROBE = `(() => {
  const log = window.nurserySoundLog = [];
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    log.push({kind: 'resume', event: window.event ? window.event.type : null, state: this.state});
    return resume.apply(this, arguments);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function () {
    log.push({kind: 'start', buffer: this.buffer});
    return start.apply(this, arguments);
  };
})();`;

// Records the name of each download the page offers (a link clicked with a file name).
const DOWNLOAD_PROBE = `(() => {
  const offered = window.nurseryOffered = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) offered.push(this.download);
    return click.apply(this, arguments);
  };
})();`;

// The start screen in a browser without the autoplay allowance, once tapped by a finger and
// once clicked by the mouse: the game waits for it, the tap resumes the sound inside the
// touch-end or pointer-up handler, the splash's jingle starts after that, and the replay's trace
// equals the native one.
async function startScreenRuns(args, base, scriptName, nativeTrace, check) {
  const browser = new Browser(args.chromium, {autoplay: false});
  try {
    for (const how of ['touch', 'click']) {
      const page = await openPage(browser);
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: SOUND_PROBE});
      await page.go(`${base}index.html?script=${scriptName}&seed=${SEED}&screen=${WIDTH}x${HEIGHT}&fast=1&start-screen=1`);
      await until('the start screen', () => page.eval('!!window.nurseryStartScreenShown'), 120000);
      const waiting = await page.eval(`(() => { const e = document.getElementById('start-screen');
        return {shown: !!e && getComputedStyle(e).display !== 'none', state: Module.nurseryAudio.ctx && Module.nurseryAudio.ctx.state,
                frames: Module.frameCount || 0}; })()`);
      check(waiting.shown && waiting.state === 'suspended' && waiting.frames === 0 && page.console.length === 0,
            `${how}: the start screen shows, the game waits for it, the sound is ${waiting.state}`);
      const x = WIDTH / 2, y = HEIGHT / 2;
      if (how === 'touch') {
        const finger = {x, y, id: 1, radiusX: 1, radiusY: 1, force: 1};
        await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger]});
        await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      } else {
        await page.send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', clickCount: 1});
        await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', clickCount: 1});
      }
      const state = await until('the sound running', () => page.eval(
        `Module.nurseryAudio.ctx && Module.nurseryAudio.ctx.state === 'running' && 'running'`), 60000).catch(() => 'not running');
      await until('"trace end"', () => page.console.includes('trace end') || page.errors.some((e) => /nursery:|exception/.test(e)));
      const sound = await page.eval(`(() => {
        const log = window.nurserySoundLog, jingle = (Module.nurseryAudio.buffers['assets/QuillbyGames.mp3'] || {}).buffer;
        const firstResume = log.findIndex((e) => e.kind === 'resume');
        return {resumes: log.filter((e) => e.kind === 'resume').map((e) => e.event),
                jingleAfter: !!jingle && log.some((e, i) => e.kind === 'start' && e.buffer === jingle && i > firstResume && firstResume >= 0),
                tapped: window.nurseryStartScreenTapped};
      })()`);
      const inEnd = sound.resumes.length > 0 && ['touchend', 'pointerup'].includes(sound.resumes[0]);
      check(state === 'running' && inEnd && !sound.resumes.includes('touchstart'),
            `${how}: the sound is ${state}, resumed inside ${sound.resumes.join(', ') || 'nothing'} (the screen took a ${sound.tapped})`);
      check(sound.jingleAfter, `${how}: the splash's jingle starts after the sound was resumed`);
      const got = page.console.slice(0, Math.max(0, page.console.indexOf('trace end'))).map((l) => l + '\n').join('');
      check(got === nativeTrace, `${how}: the replay after the start screen traces as natively`);
      if (got !== nativeTrace) console.log(firstDifference(got, nativeTrace));
      // Full screen and the landscape lock may be refused (a headless browser has no screen to
      // turn): silently, with nothing on the console.
      check(page.errors.length === 0, `${how}: nothing on the console but the trace (${page.errors.length})`);
      for (const e of page.errors.slice(0, 5)) console.log('  console: ' + e);
      await page.send('Page.close').catch(() => {});
    }
  } finally {
    await browser.close();
  }
}

// The page's files and their sizes as they are and as the server sends them (brotli).
function pageSizes(dir) {
  let raw = 0, packed = 0;
  for (const name of fs.readdirSync(dir, {recursive: true})) {
    const file = path.join(dir, String(name));
    if (/\.(br|gz)$/.test(file) || !fs.statSync(file).isFile()) continue;
    const size = fs.statSync(file).size;
    raw += size;
    packed += fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : size;
  }
  return {raw, packed};
}

const MB = (n) => (n / 1e6).toFixed(2) + ' MB';

// 8. Installed and offline, in a browser of its own (a fresh profile: nothing cached yet).
async function offlineChecks(args, check) {
  const roots = (web) => [web, path.dirname(path.resolve(args.demo))];
  let server = await serveStatic.start({roots: roots(args.web)});
  const port = server.port, base = `http://127.0.0.1:${port}/`;
  const native = nativeRun(args, args.demo);
  const demoUrl = `${base}index.html?script=${path.basename(args.demo)}&seed=${SEED}&screen=${WIDTH}x${HEIGHT}&fast=1`;
  const changed = fs.mkdtempSync(path.join(os.tmpdir(), 'nursery-web-build-'));
  const browser = new Browser(args.chromium);
  const traceOf = (page) => page.console.slice(0, Math.max(0, page.console.indexOf('trace end'))).map((l) => l + '\n').join('');
  const replayed = (page, what) => until(what, () => page.console.includes('trace end') || page.errors.some((e) => /nursery:|exception/.test(e)));
  try {
    const page = await openPage(browser);
    await page.go(demoUrl);
    await replayed(page, '"trace end" of the first visit');
    check(traceOf(page) === native.trace, `the first visit replays the demo script with the native trace`);
    if (traceOf(page) !== native.trace) console.log(firstDifference(traceOf(page), native.trace));
    await until('the service worker active and the script kept', () => page.eval('window.nurseryOffline === "ready"'), 120000);
    const first = server.bytesSent(), sizes = pageSizes(args.web);
    console.log(`figures: a first visit (the page, program and pack, then the service worker's copy) was sent as ` +
                `${MB(first)} compressed; the files are ${MB(sizes.raw)}, ${MB(sizes.packed)} as brotli`);
    check(first < sizes.raw, `the first visit is sent compressed (${MB(first)} < ${MB(sizes.raw)})`);
    const firstCaches = await page.eval('caches.keys()');

    await server.close();
    await page.go(demoUrl);
    await replayed(page, '"trace end" offline');
    check(traceOf(page) === native.trace && page.errors.length === 0,
          `with the server stopped, the reloaded page replays the demo script with the native trace (${page.errors.length} errors)`);
    if (traceOf(page) !== native.trace) console.log(firstDifference(traceOf(page), native.trace));
    for (const e of page.errors.slice(0, 5)) console.log('  console: ' + e);

    // A second build: the same program, one pack file changed.
    const pack = path.join(changed, 'pack');
    fs.cpSync(path.resolve(args.pack), pack, {recursive: true});
    const victim = fs.readdirSync(pack).filter((n) => n.endsWith('.plist')).sort()[0];
    const newBytes = fs.readFileSync(path.join(pack, victim), 'utf8') + '<!-- the second build -->\n';
    fs.writeFileSync(path.join(pack, victim), newBytes);
    const out = path.join(changed, 'web');
    const page2 = path.join(path.dirname(require.resolve('../../engine/web/serve.js')));
    const build = childProcess.execFileSync('node', [path.join(page2, 'assemble.js'), '--out', out, '--page', page2,
      '--program', args.program, '--pack', pack, '--icons', args.icons]).toString().trim();
    server = await serveStatic.start({roots: roots(out), port});
    await page.go(`${base}index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}&scene=Main_Level&start-screen=0`);
    const caches = await until('the second build\'s cache alone', async () => {
      const names = await page.eval('caches.keys()');
      return names.length === 1 && names[0] === `nursery-${build}` ? names : null;
    }, 120000);
    await page.go(`${base}index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}&scene=Main_Level&start-screen=0`);
    await until('the reloaded page', () => page.console.length > 0, 120000);
    const got = await page.eval(`FS.readFile('/assets/${victim}', {encoding: 'utf8'})`);
    check(firstCaches.length === 1 && caches[0] !== firstCaches[0] && got === newBytes,
          `a second build (${victim} changed) replaces the cache ${firstCaches[0]} by ${caches[0]}, and the page has the new file`);

    // A third build caught half-deployed (its worker, but the second build's pack): the worker's
    // install fails on the pack's hash, and the second build's cache is kept whole.
    await server.close();
    fs.writeFileSync(path.join(pack, victim), newBytes + '<!-- the third build -->\n');
    const half = path.join(changed, 'half');
    childProcess.execFileSync('node', [path.join(page2, 'assemble.js'), '--out', half, '--page', page2,
      '--program', args.program, '--pack', pack, '--icons', args.icons]);
    for (const suffix of ['', '.br', '.gz']) fs.copyFileSync(path.join(out, 'pack.data' + suffix), path.join(half, 'pack.data' + suffix));
    server = await serveStatic.start({roots: roots(half), port});
    const refused = await page.eval(`navigator.serviceWorker.getRegistration().then(async (r) => {
      let found = false;
      r.addEventListener('updatefound', () => { found = true; });
      await r.update().catch(() => {});
      for (let i = 0; i < 1200 && r.installing; i++) await new Promise((done) => setTimeout(done, 50));
      return {found, installing: !!r.installing, waiting: !!r.waiting, caches: await caches.keys()}; })`);
    check(refused.found && !refused.installing && !refused.waiting && JSON.stringify(refused.caches) === JSON.stringify(caches),
          `a build whose files do not match its worker's hashes is refused, the cache ${caches[0]} kept (${refused.caches.join(', ')})`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(native.dir, {recursive: true, force: true});
    fs.rmSync(changed, {recursive: true, force: true});
  }
}

async function main() {
  const args = parseArgs();
  const failures = [];
  const T0 = Date.now();
  const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what} [${((Date.now() - T0) / 1000).toFixed(1)} s]`); if (!ok) failures.push(what); };

  const native = nativeRun(args, args.script);
  const scriptName = path.basename(args.script);
  const server = await serveStatic.start({roots: [args.web, path.dirname(path.resolve(args.script))]});
  const base = `http://127.0.0.1:${server.port}/`;
  const browser = new Browser(args.chromium);
  try {
    // 1. the replay
    const page = await openPage(browser);
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: DOWNLOAD_PROBE});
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
      console.log(firstDifference(browserTrace, native.trace));
      fs.writeFileSync(path.join(os.tmpdir(), 'nursery-browser-trace.txt'), browserTrace);
      console.log(`  page's trace kept in ${path.join(os.tmpdir(), 'nursery-browser-trace.txt')}`);
    }
    // The script's screenshot is offered as a download once the script has run out.
    const offered = await page.eval('window.nurseryOffered');
    check(JSON.stringify(offered) === '["title.png"]', `the file the script wrote is offered as a download (${offered.join(', ')})`);
    // The sound: Web Audio runs, the sounds the replay played were decoded, the music is on.
    const sound = await page.eval(`(() => { const A = Module.nurseryAudio, names = Object.keys(A.buffers);
      return {state: A.ctx && A.ctx.state, decoded: names.filter((n) => A.buffers[n].buffer).length,
              failed: names.filter((n) => A.buffers[n].failed), music: A.track && A.track.path}; })()`);
    check(sound.state === 'running' && sound.decoded > 3 && sound.failed.length === 0 && !!sound.music,
          `Web Audio plays: ${sound.decoded} sounds decoded, ${sound.failed.length} failed, the music ${sound.music}`);
    // Nothing else on the console: no exception, no sound the browser could not decode.
    check(page.errors.length === 0, `the replay logs no warning or error on the console (${page.errors.length})`);
    const versions = page.info.filter((l) => /^nursery \d+\.\d+\.\d+$/.test(l));
    const nativeVersion = childProcess.execFileSync(path.resolve(args.native), ['--version']).toString().trim();
    check(versions.length === 1 && versions[0] === nativeVersion, `the page's console names the version once (${versions.join(', ')})`);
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
    await page.go(`${base}index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}&scene=Main_Level&start-screen=0`);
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
        differing.push(scene);
        console.log(`  ${scene}:\n${firstDifference(got, want.trace, '    ')}`);
        for (const e of page.errors.slice(0, 5)) console.log('    console: ' + e);
      }
    }
    check(scenes.length > 20 && differing.length === 0,
          `every scene (${scenes.length}) opened directly traces as natively${differing.length ? ': not ' + differing.join(', ') : ''}`);

    // 9. another page shape keeps the picture's launch shape, between bands
    const metrics = (w, h) => page.send('Emulation.setDeviceMetricsOverride', {width: w, height: h, deviceScaleFactor: 1, mobile: false});
    const framesPass = async (n) => {
      const f0 = await page.eval('Module.frameCount || 0');
      await until(`${n} frames`, () => page.eval(`(Module.frameCount || 0) >= ${f0 + n}`), 120000);
    };
    const mouseAt = async (x, y) => {
      for (const type of ['mousePressed', 'mouseReleased'])
        await page.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
    };
    const since = (n) => page.console.slice(n).map((l) => l.replace(/^\S+ /, ''));
    await metrics(WIDTH, HEIGHT);
    await page.go(`${base}index.html?seed=${SEED}&scene=Main_Level&start-screen=0`);
    await until('the hub', () => page.console.some((l) => / scene run Main_Level$/.test(l)), 120000);
    await framesPass(90);  // the thumbnails have popped in
    // The toy duck (Toy_8.png, a circle 90 units wide, centred at (280, 440) in the design),
    // under the night filter: its colour as the launch shape shows it, the commonest one inside
    // the circle (its labels are thin).
    const launchShot = decodePng(Buffer.from((await page.send('Page.captureScreenshot', {format: 'png'})).data, 'base64'));
    const counts = new Map();
    for (let y = 768 - 440 - 25; y < 768 - 440 + 25; y++)
      for (let x = 280 - 25; x < 280 + 25; x++) {
        const i = (y * launchShot.width + x) * 4, key = launchShot.pixels.subarray(i, i + 3).join(',');
        counts.set(key, (counts.get(key) || 0) + 1);
      }
    const duck = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
    const shapes = [[1200, 600], [1024, 900]];
    for (const [w, h] of shapes) {
      await metrics(w, h);
      const box = await until(`the canvas at ${w}x${h}`, () => page.eval(`(() => { const r = Module.canvas.getBoundingClientRect();
        return Math.abs(r.width / r.height - 4 / 3) < 0.01 && (Math.abs(r.width - ${w}) <= 1 || Math.abs(r.height - ${h}) <= 1) &&
               (r.width < ${w} - 1 || r.height < ${h} - 1) ?
          {left: r.left, top: r.top, width: r.width, height: r.height} : null; })()`), 60000);
      await framesPass(5);
      const shotPng = Buffer.from((await page.send('Page.captureScreenshot', {format: 'png'})).data, 'base64');
      const shot = decodePng(shotPng);
      const at = (x, y) => [box.left + x / 1024 * box.width, box.top + (768 - y) / 768 * box.height];
      const [dx, dy] = at(280, 440), reach = 70 * box.width / 1024;
      let left = 1e9, right = -1, top = 1e9, bottom = -1;
      for (let y = Math.max(0, Math.floor(dy - reach)); y < Math.min(shot.height, dy + reach); y++)
        for (let x = Math.max(0, Math.floor(dx - reach)); x < Math.min(shot.width, dx + reach); x++) {
          const i = (y * shot.width + x) * 4, p = shot.pixels;
          if (Math.abs(p[i] - duck[0]) > 12 || Math.abs(p[i + 1] - duck[1]) > 12 || Math.abs(p[i + 2] - duck[2]) > 12) continue;
          left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
        }
      const round = right >= 0 ? (right - left + 1) / (bottom - top + 1) : 0;
      if (Math.abs(round - 1) > 0.02) {
        const kept = path.join(os.tmpdir(), `nursery-page-${w}x${h}.png`);
        fs.writeFileSync(kept, shotPng);
        console.log(`  the page at ${w}x${h} kept in ${kept} (canvas ${JSON.stringify(box)})`);
      }
      const bandAt = (x, y) => { const i = (y * shot.width + x) * 4; return [0, 1, 2].every((k) => Math.abs(shot.pixels[i + k] - 0x18) <= 2); };
      const bands = bandAt(2, 2) && bandAt(shot.width - 3, shot.height - 3);
      const beforeBand = page.console.length;
      await mouseAt(3, 3);
      await framesPass(3);
      const bandTouches = since(beforeBand).filter((l) => /^touch /.test(l));
      check(Math.abs(round - 1) <= 0.02 && bands && bandTouches.length === 0,
            `at ${w}x${h} the picture keeps its shape: the duck (${duck}) ${round.toFixed(3)} as wide as tall, bands ${bands ? '' : 'not '}` +
            `the band colour, a click on a band is no touch (${bandTouches.length})`);
    }
    const beforeThumb = page.console.length;
    const [tx, ty] = await page.eval(`(() => { const r = Module.canvas.getBoundingClientRect();
      return [r.left + 230 / 1024 * r.width, r.top + (768 - 640) / 768 * r.height]; })()`);
    await mouseAt(tx, ty);
    await until('the bath opened', () => since(beforeThumb).includes('scene replace Bathview fade=0.8'), 60000);
    check(true, 'a click on a thumbnail in the resized page opens its area');

    // 10. a page in portrait: "turn the device" over it and the game in the background
    const turnShown = () => page.eval(`(() => { const t = document.getElementById('turn-device');
      return !!t && t.style.display !== 'none' && !!t.querySelector('img'); })()`);
    const beforeTurn = page.console.length;
    await metrics(700, 900);
    await until('the loop stopped in portrait', () => since(beforeTurn).includes('loop stop'), 60000);
    const turned = await turnShown();
    await metrics(WIDTH, HEIGHT);
    await until('the loop started in landscape', () => since(beforeTurn).includes('loop start'), 60000);
    check(turned && !(await turnShown()), 'a portrait page shows "turn the device" with the game in the background (loop stop, loop start)');

    // 11. the dialogs, drawn by the game and answered by clicks
    await page.go(`${base}index.html?seed=${SEED}&screen=${WIDTH}x${HEIGHT}&scene=Main_Screen&start-screen=0`);
    await until('the title', () => page.console.some((l) => / scene run Main_Screen$/.test(l)), 120000);
    await framesPass(30);
    const dialog = () => page.eval('Module.nurseryDialog || null');
    const press = async (name) => {
      const d = await until(`a dialog with "${name}"`, async () => { const v = await dialog(); return v && v.buttons[name] ? v : null; }, 60000);
      await mouseAt(d.buttons[name][0], d.buttons[name][1]);
      await framesPass(3);
    };
    const escape = async () => {
      for (const type of ['keyDown', 'keyUp']) await page.send('Input.dispatchKeyEvent', {type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    };
    let mark = page.console.length;
    await escape();
    const exitQuestion = await until('the exit question', dialog, 60000);
    await press('stay');
    await until('the exit question gone', async () => (await dialog()) === null, 60000);
    await framesPass(10);
    const stayed = !since(mark).includes('loop stop');
    await escape();
    await press('leave');
    await until('the goodbye screen', () => since(mark).includes('loop stop'), 60000);
    const goodbye = await page.eval(`document.getElementById('goodbye').style.display === 'flex'`);
    await page.eval(`document.getElementById('play-again').click(), true`);
    await until('the game back', () => since(mark).includes('loop start'), 60000);
    check(exitQuestion.question === 'Stop playing?' && stayed && goodbye,
          'the exit question: stay plays on, leave says goodbye with the game in the background, play again brings it back');

    const answerOf = (d) => { const m = /What is (\d) \+ (\d)\?/.exec(d.question); return m ? +m[1] + +m[2] : -1; };
    // Types an answer and OK, then waits for the gate to take it: it closes or asks anew.
    const type = async (text) => {
      const asked = (await dialog()).question;
      for (const c of text) await press(c);
      await press('ok');
      await until('the answer taken', async () => { const d = await dialog(); return !d || d.question !== asked; }, 60000);
    };
    const openGate = async () => {
      await framesPass(150);  // the more button's cool-down has passed
      await mouseAt(476, HEIGHT - 312);
      return until('the gate', async () => { const d = await dialog(); return d && /What is/.test(d.question) ? d : null; }, 60000);
    };
    mark = page.console.length;
    let gate = await openGate();
    for (let i = 0; i < 3; i++) {
      gate = await dialog();
      await type(String(answerOf(gate) + 1));
    }
    const refused = await until('the gate refusing', () => since(mark).includes(
      'log host: more apps: the parental gate was not passed (three wrong answers)'), 60000).catch(() => false);
    mark = page.console.length;
    gate = await openGate();
    await type(String(answerOf(gate)));
    const passed = await until('the gate passing', () => since(mark).includes(
      'log host: more apps asked for by a grown-up (the page opens no links)'), 60000).catch(() => false);
    check(refused && passed, 'the parental gate refuses wrong answers, closes after three, passes the right one' +
          (refused && passed ? '' : ` (${since(0).filter((l) => /host/.test(l)).join('; ')})`));

    // A script run is never interrupted by a portrait page.
    await metrics(700, 900);
    const want = nativeRun(args, sceneScript, ['--scene', 'Main_Screen']);
    fs.rmSync(want.dir, {recursive: true, force: true});
    await page.go(`${base}index.html?scene=Main_Screen&script=scene.script&seed=${SEED}&screen=${WIDTH}x${HEIGHT}&fast=1`);
    await until('"trace end" in portrait', () => page.console.includes('trace end') || page.errors.some((e) => /nursery:|exception/.test(e)));
    const portraitTrace = page.console.slice(0, page.console.indexOf('trace end')).map((l) => l + '\n').join('');
    check(portraitTrace === want.trace && !(await turnShown()), 'a script run in a portrait page is not interrupted and traces as natively');
    await metrics(WIDTH, HEIGHT);

    console.log(`figures: first trace line after ${firstLine} ms, the whole replay (unpaced) in ${replay} ms`);

    // 7. the master stage
    const master = await page.eval(MASTER_STAGE_CHECK);
    check(master.one > 0 && Math.abs(master.oneDb) < 0.5 && master.eightPeak < 1 && master.eightPeak > master.onePeak,
          `the master stage: a single sound ${master.oneDb.toFixed(2)} dB from unchanged, eight at once peak at ` +
          `${master.eightPeak.toFixed(3)} of full scale (one: ${master.onePeak.toFixed(3)})`);

    // 6. the start screen, without the autoplay allowance
    await startScreenRuns(args, base, scriptName, native.trace, check);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(native.dir, {recursive: true, force: true});
  }
  await offlineChecks(args, check);
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all browser checks passed');
}

// Run as a program it tests; required (by the page's benchmark) it lends its browser helpers.
if (require.main === module) main().catch((e) => { console.error('browser_test: ' + (e.stack || e)); process.exit(1); });
module.exports = {Browser, openPage, until};
