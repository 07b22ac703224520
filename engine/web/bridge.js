// The browser's side of the engine's web backend: Web Audio for the sound, and the page's
// services the game's host and driver use (the console trace, downloads, the stored files'
// persistence). Linked into nursery.js with --js-library.
mergeInto(LibraryManager.library, {
  $NurseryAudio: {
    ctx: null, effects: null, music: null, buffers: {}, playing: {}, next: 1,
    track: null, source: null, musicVolume: 1, effectsVolume: 1, paused: false,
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
      if (!track || A.source || A.ctx.state !== 'running') return;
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
  nursery_audio_open: function() {
    var A = NurseryAudio, Ctx = window.AudioContext || window.webkitAudioContext;
    if (A.ctx || !Ctx) return;
    A.ctx = new Ctx();
    A.effects = A.ctx.createGain(); A.effects.connect(A.ctx.destination);
    A.music = A.ctx.createGain(); A.music.connect(A.ctx.destination);
    A.ctx.onstatechange = function() { if (A.ctx.state === 'running') A.startMusic(); };
    Module.nurseryAudio = A;  // for the page's tests: the context's state and the decoded sounds
  },
  nursery_audio_close__deps: ['$NurseryAudio'],
  nursery_audio_close: function() {
    var A = NurseryAudio;
    if (!A.ctx) return;
    A.stopSource();
    Object.keys(A.playing).forEach(function(h) { try { A.playing[h].stop(); } catch (e) {} });
    A.playing = {}; A.track = null;
    A.ctx.close(); A.ctx = null;
  },
  nursery_audio_unlock__deps: ['$NurseryAudio'],
  nursery_audio_unlock: function() {
    var A = NurseryAudio;
    if (A.ctx && A.ctx.state === 'suspended' && !A.paused) A.ctx.resume();
  },
  nursery_audio_play__deps: ['$NurseryAudio'],
  nursery_audio_play: function(path, loop, pitch, pan, gain) {
    var A = NurseryAudio;
    if (!A.ctx || A.ctx.state !== 'running') return 0;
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
