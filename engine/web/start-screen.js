// The page's "tap to play" screen, shown once the asset pack has loaded and before the game
// starts: a big play button over the page (a picture, no words, so a toddler's grown-up and the
// toddler both know it). Browsers let a page make sound only from inside an activating event,
// and phone browsers only when a touch ends, so the game waits for the first pointer-up,
// touch-end, click or key on this screen: inside that event the sound is unlocked, full screen
// and a landscape lock are asked for (refusals are silent), and then the game starts, so the
// splash's jingle is heard. The tap itself never reaches the game.
//
// Linked into nursery.js ahead of the program; the page calls
//   nurseryStartScreen.wanted(params)  whether this visit shows it: not for a ?script= replay,
//                                      unless start-screen=1 asks for it (start-screen=0 never)
//   nurseryStartScreen.show(start)     shows it; start() runs inside the activating event
(function () {
  var svg = '<svg viewBox="0 0 100 100" width="100%" height="100%" aria-hidden="true">' +
    '<circle cx="50" cy="50" r="46" fill="#ffffff" fill-opacity="0.92"/>' +
    '<path d="M39 28 L74 50 L39 72 Z" fill="#f5a623" stroke="#f5a623" stroke-width="6" stroke-linejoin="round"/></svg>';

  function wanted(params) {
    var asked = params.get('start-screen');
    if (asked === '1') return true;
    if (asked === '0') return false;
    return !params.get('script');
  }

  // Full screen, then landscape, where the browser allows them; either may be refused.
  function askForFullScreen() {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    var lockLandscape = function () {
      try {
        var o = screen.orientation;
        if (o && o.lock) { var p = o.lock('landscape'); if (p && p.catch) p.catch(function () {}); }
      } catch (e) {}
    };
    if (!request) { lockLandscape(); return; }
    try {
      var answer = request.call(root, {navigationUI: 'hide'});
      if (answer && answer.then) answer.then(lockLandscape, function () {});
      else lockLandscape();
    } catch (e) {}
  }

  function show(start) {
    var screenDiv = document.createElement('div');
    screenDiv.id = 'start-screen';
    screenDiv.setAttribute('role', 'button');
    screenDiv.setAttribute('aria-label', 'Play');
    screenDiv.style.cssText = 'position:fixed;inset:0;z-index:10;display:flex;align-items:center;' +
      'justify-content:center;background:#7ec8e3;cursor:pointer;touch-action:none;user-select:none;' +
      '-webkit-user-select:none;-webkit-tap-highlight-color:transparent';
    var button = document.createElement('div');
    button.style.cssText = 'width:min(46vmin,360px);height:min(46vmin,360px);filter:drop-shadow(0 6px 10px rgba(0,0,0,.25))';
    button.innerHTML = svg;
    screenDiv.appendChild(button);
    document.body.appendChild(screenDiv);

    var started = false;
    var go = function (event) {
      if (started) return;
      started = true;
      if (event && event.cancelable) event.preventDefault();
      window.removeEventListener('keydown', onKey, true);
      // The key that started the game is not the game's: its release is kept from it.
      if (event && event.type === 'keydown') {
        window.addEventListener('keyup', function swallow(e) {
          window.removeEventListener('keyup', swallow, true);
          e.stopImmediatePropagation();
          e.preventDefault();
        }, true);
      }
      if (window.Module && Module.nurseryAudio) Module.nurseryAudio.unlock();
      askForFullScreen();
      screenDiv.style.display = 'none';
      window.nurseryStartScreenTapped = event ? event.type : 'none';  // for the page's tests
      start();
    };
    var onKey = function (e) { if (e.key !== 'Escape' && !e.repeat) go(e); };
    // The touch's own events stay on this screen (their target), and taking their default away
    // keeps the browser from sending the mouse events and click it makes of a tap to the game.
    var keep = function (e) { if (e.cancelable) e.preventDefault(); };
    screenDiv.addEventListener('touchstart', keep, {passive: false});
    screenDiv.addEventListener('touchend', function (e) { keep(e); go(e); }, {passive: false});
    screenDiv.addEventListener('pointerup', go);
    screenDiv.addEventListener('click', go);
    window.addEventListener('keydown', onKey, true);
    // The sound is made now, suspended, for the tap to resume.
    if (window.Module && Module.nurseryAudio) Module.nurseryAudio.context();
    window.nurseryStartScreenShown = true;
  }

  window.nurseryStartScreen = {wanted: wanted, show: show};
})();
