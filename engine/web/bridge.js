// The browser's side of the engine's web backend: Web Audio for the sound, and the page's
// services the game's host and driver use (the console trace, downloads, the stored files'
// persistence). Linked into nursery.js with --js-library.
mergeInto(LibraryManager.library, {
  $NurseryAudio__postset: 'Module.nurseryAudio = NurseryAudio;',  // for the page: unlock(), and its tests
  $NurseryAudio: {
    ctx: null, effects: null, music: null, buffers: {}, playing: {}, next: 1,
    track: null, source: null, musicVolume: 1, effectsVolume: 1, paused: false,
    resuming: false, listening: false,
    // The context, made once, with the master stage between the mix and the speakers. The page
    // may make it before the game opens its sound (its start screen does, to unlock it).
    context: function() {
      var A = NurseryAudio, Ctx = window.AudioContext || window.webkitAudioContext;
      if (A.ctx || !Ctx) return A.ctx;
      A.ctx = new Ctx();
      var master = A.masterStage(A.ctx);
      master.output.connect(A.ctx.destination);
      A.effects = A.ctx.createGain(); A.effects.gain.value = A.effectsVolume; A.effects.connect(master.input);
      A.music = A.ctx.createGain(); A.music.gain.value = A.musicVolume; A.music.connect(master.input);
      A.ctx.onstatechange = function() { if (A.ctx && A.ctx.state === 'running') A.startMusic(); };
      if (!A.listening) {
        // A suspended context (a first visit, or one the browser suspended in a background
        // tab) is resumed by the next activating event anywhere on the page: the browser
        // allows it only inside such an event, and on phones only when a touch ends.
        A.listening = true;
        ['pointerup', 'touchend', 'click', 'keydown'].forEach(function(type) {
          window.addEventListener(type, function() { if (A.ctx) A.unlock(); }, true);
        });
      }
      return A.ctx;
    },
    // The last stage of the mix: sums above the threshold are compressed (the compressor's own
    // look-ahead sees a peak coming), and a shaper that is exactly linear up to 0.9 bends what
    // gets past it softly towards 0.99, so nothing reaches full scale. Below the threshold the
    // mix comes out unchanged: the compressor's automatic make-up gain, which would lift
    // everything, is taken back by the trim after it.
    masterStage: function(ctx) {
      var thresholdDb = -3, ratio = 20;
      var compressor = ctx.createDynamicsCompressor();
      compressor.threshold.value = thresholdDb;
      compressor.knee.value = 0;
      compressor.ratio.value = ratio;
      compressor.attack.value = 0.002;
      compressor.release.value = 0.1;
      // The make-up gain is (1 / the curve's gain at full scale) ^ 0.6.
      var fullRangeDb = thresholdDb + (0 - thresholdDb) / ratio;
      var trim = ctx.createGain();
      trim.gain.value = Math.pow(10, 0.6 * fullRangeDb / 20);
      var shaper = ctx.createWaveShaper(), n = 4097, curve = new Float32Array(n);
      for (var i = 0; i < n; i++) {
        var x = -1 + 2 * i / (n - 1), a = Math.abs(x);
        var y = a <= 0.9 ? a : 0.9 + 0.09 * Math.tanh((a - 0.9) / 0.09);
        curve[i] = x < 0 ? -y : y;
      }
      shaper.curve = curve;
      shaper.oversample = 'none';
      compressor.connect(trim);
      trim.connect(shaper);
      return {input: compressor, output: shaper};
    },
    // Lets the sound start: call it inside an activating event (pointer-up, touch-end, click,
    // key). Effects played until the context answers are kept for it (the game's first sounds
    // start in the same event); before any such event they play nothing, so that a first
    // touch does not set off everything that was asked for until then.
    unlock: function() {
      var A = NurseryAudio;
      if (!A.context() || A.paused || A.resuming || A.ctx.state === 'running' || A.ctx.state === 'closed') return;
      A.resuming = true;
      var done = function() { A.resuming = false; };
      var ctx = A.ctx, answer = ctx.resume();
      if (answer && answer.then) answer.then(done, done);
      setTimeout(done, 0);  // a refusal may never answer: the grace ends with this event's task
      // Older mobile browsers unlock only once a sound has started inside the event.
      var silence = ctx.createBufferSource();
      silence.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
      silence.connect(ctx.destination);
      silence.start();
    },
    audible: function() {
      var A = NurseryAudio;
      return !!A.ctx && (A.ctx.state === 'running' || A.resuming);
    },
    // The decoded sound of a file, decoded once; `then` runs when it is ready (not at all when
    // the file cannot be decoded: that is logged once).
    decoded: function(path, then) {
      var A = NurseryAudio, entry = A.buffers[path];
      if (entry && entry.buffer) { then(entry.buffer); return; }
      if (entry) { if (!entry.failed) entry.waiting.push(then); return; }
      entry = A.buffers[path] = {buffer: null, failed: false, waiting: [then]};
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { entry.failed = true; return; }
      A.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
        function(buffer) {
          entry.buffer = buffer;
          var waiting = entry.waiting; entry.waiting = [];
          waiting.forEach(function(f) { f(buffer); });
        },
        function() {
          entry.failed = true; entry.waiting = [];
          console.warn('nursery: the sound "' + path + '" cannot be decoded');
        });
    },
    startMusic: function() {
      var A = NurseryAudio, track = A.track;
      if (!track || A.source || !A.audible()) return;
      A.decoded(track.path, function(buffer) {
        if (A.track !== track || A.source) return;
        var s = A.ctx.createBufferSource();
        s.buffer = buffer; s.loop = track.loop;
        s.connect(A.music);
        s.onended = function() { if (A.source === s) { A.source = null; if (!track.loop) A.track = null; } };
        A.source = s;
        s.start();
      });
    },
    stopSource: function() {
      var A = NurseryAudio;
      if (A.source) { var s = A.source; A.source = null; try { s.stop(); } catch (e) {} }
    },
  },

  nursery_audio_open__deps: ['$NurseryAudio'],
  nursery_audio_open: function() { NurseryAudio.context(); },
  nursery_audio_close__deps: ['$NurseryAudio'],
  nursery_audio_close: function() {
    var A = NurseryAudio;
    if (!A.ctx) return;
    A.stopSource();
    Object.keys(A.playing).forEach(function(h) { try { A.playing[h].stop(); } catch (e) {} });
    A.playing = {}; A.track = null;
    A.ctx.close(); A.ctx = null; A.resuming = false;
  },
  nursery_audio_unlock__deps: ['$NurseryAudio'],
  nursery_audio_unlock: function() { if (NurseryAudio.ctx) NurseryAudio.unlock(); },
  nursery_audio_play__deps: ['$NurseryAudio'],
  nursery_audio_play: function(path, loop, pitch, pan, gain) {
    var A = NurseryAudio;
    if (!A.audible()) return 0;
    var handle = A.next++, file = UTF8ToString(path), stopped = false;
    A.playing[handle] = {stop: function() { stopped = true; }};
    A.decoded(file, function(buffer) {
      if (stopped) return;
      var s = A.ctx.createBufferSource(), g = A.ctx.createGain(), out = g;
      s.buffer = buffer; s.loop = !!loop; s.playbackRate.value = pitch > 0 ? pitch : 1;
      g.gain.value = gain;
      s.connect(g);
      if (pan !== 0 && A.ctx.createStereoPanner) {
        var p = A.ctx.createStereoPanner(); p.pan.value = Math.max(-1, Math.min(1, pan));
        g.connect(p); out = p;
      }
      out.connect(A.effects);
      A.playing[handle] = s;
      s.onended = function() { if (A.playing[handle] === s) delete A.playing[handle]; };
      s.start();
    });
    return handle;
  },
  nursery_audio_stop__deps: ['$NurseryAudio'],
  nursery_audio_stop: function(handle) {
    var A = NurseryAudio, s = A.playing[handle];
    if (!s) return;
    delete A.playing[handle];
    try { s.stop(); } catch (e) {}
  },
  nursery_audio_stop_all__deps: ['$NurseryAudio'],
  nursery_audio_stop_all: function() {
    var A = NurseryAudio, all = A.playing;
    A.playing = {};
    Object.keys(all).forEach(function(h) { try { all[h].stop(); } catch (e) {} });
  },
  nursery_audio_effects_volume__deps: ['$NurseryAudio'],
  nursery_audio_effects_volume: function(v) {
    var A = NurseryAudio; A.effectsVolume = v;
    if (A.effects) A.effects.gain.value = v;
  },
  nursery_music_play__deps: ['$NurseryAudio'],
  nursery_music_play: function(path, loop) {
    var A = NurseryAudio;
    if (!A.ctx) return;
    A.stopSource();
    A.track = {path: UTF8ToString(path), loop: !!loop};
    A.startMusic();
  },
  nursery_music_stop__deps: ['$NurseryAudio'],
  nursery_music_stop: function(release) {
    var A = NurseryAudio;
    if (!A.ctx) return;
    if (release && A.track) delete A.buffers[A.track.path];
    A.stopSource();
    A.track = null;
  },
  nursery_music_volume__deps: ['$NurseryAudio'],
  nursery_music_volume: function(v) {
    var A = NurseryAudio; A.musicVolume = v;
    if (A.music) A.music.gain.value = v;
  },
  nursery_music_playing__deps: ['$NurseryAudio'],
  nursery_music_playing: function() { return NurseryAudio.track ? 1 : 0; },
  nursery_audio_pause__deps: ['$NurseryAudio'],
  nursery_audio_pause: function(paused) {
    var A = NurseryAudio;
    A.paused = !!paused;
    if (!A.ctx) return;
    if (paused) A.ctx.suspend(); else A.ctx.resume();
  },

  // ---- the page

  $NurseryPage: {
    trace: [], syncing: false, syncAgain: false,
  },
  // One trace line: to the console, and kept for the page's "download the trace".
  nursery_trace_line__deps: ['$NurseryPage'],
  nursery_trace_line: function(line) {
    var text = UTF8ToString(line);
    NurseryPage.trace.push(text);
    Module.traceLines = NurseryPage.trace;
    console.log(text);
  },
  nursery_trace_end__deps: ['$NurseryPage'],
  nursery_trace_end: function() {
    console.log('trace end');
    Module.traceEnded = true;
    if (Module.onTraceEnd) Module.onTraceEnd(NurseryPage.trace);
  },
  // Offers a file of the page's file system as a download named `name`.
  nursery_offer_file: function(path, name, mime) {
    var bytes;
    try { bytes = FS.readFile(UTF8ToString(path)); } catch (e) { return 0; }
    var blob = new Blob([bytes], {type: UTF8ToString(mime)});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    return 1;
  },
  // Writes the page's stored files (IndexedDB) from memory; one write at a time, the last
  // request always written.
  nursery_store_sync__deps: ['$NurseryPage'],
  nursery_store_sync: function() {
    var P = NurseryPage;
    if (P.syncing) { P.syncAgain = true; return; }
    P.syncing = true;
    FS.syncfs(false, function(err) {
      if (err) console.warn('nursery: the stored files cannot be saved: ' + err);
      P.syncing = false;
      if (Module.onStoreSaved) Module.onStoreSaved();
      if (P.syncAgain) { P.syncAgain = false; _nursery_store_sync(); }
    });
  },
  nursery_now_ms: function() { return performance.now(); },
});
