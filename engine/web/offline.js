// The page as an installable web app: once the game has started (the program and the pack are
// loaded, so the worker's copies come from the browser's cache, not the network again), the
// service worker (sw.js) is registered; it keeps this build for offline use. The script the
// page was given is kept with it. window.nurseryOffline becomes 'ready' when both are.
(function () {
  console.info('nursery @PROJECT_VERSION@');
  if (!('serviceWorker' in navigator)) return;
  var started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (started) started.apply(this, arguments);
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (registration) {
      var script = new URLSearchParams(location.search).get('script');
      if (!script) { window.nurseryOffline = 'ready'; return; }
      navigator.serviceWorker.addEventListener('message', function (e) {
        if (e.data && e.data.kept) window.nurseryOffline = 'ready';
      });
      registration.active.postMessage({keep: [new URL(script, location.href).href]});
    }).catch(function (e) { console.warn('nursery: the game cannot be kept for offline use: ' + e); });
  };
})();
