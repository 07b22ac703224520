// The page's screens around the game (linked into nursery.js after the program, --post-js):
//
//  - "turn the device": while the page is narrower than it is tall, a tablet's outline turning
//    to landscape covers the page (a picture, no text), and the game waits in the background
//    (the runner asks Module.screens.away() every animation frame) until the page is landscape
//    again. A script run (?script=) is never interrupted by it.
//  - the goodbye screen: a page cannot close itself, so leaving in the exit question shows this
//    screen, with the game in the background, until "play again" brings it back.
//  - the page's background is the bands' colour: the canvas keeps the shape the page had at
//    launch (WebCanvas), and what it leaves of the page shows around it.
(function () {
  var BAND = '#181818';
  var scripted = new URLSearchParams(location.search).has('script');
  var turn = null, goodbye = null;
  var state = {portrait: false, goodbye: false};

  // A picture of the asset pack as an address the page can show; null until the pack is there.
  function packPicture(name) {
    try {
      var bytes = FS.readFile('/assets/' + name);
      return URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    } catch (e) { return null; }
  }
  function cover(id) {
    var d = document.createElement('div');
    d.id = id;
    d.style.cssText = 'position:fixed;inset:0;display:none;flex-direction:column;align-items:center;' +
                      'justify-content:center;gap:28px;background:' + BAND + ';z-index:10;touch-action:none';
    document.body.appendChild(d);
    return d;
  }

  function showTurn(on) {
    if (!turn) {
      turn = cover('turn-device');
      var style = document.createElement('style');
      style.textContent = '@keyframes nursery-turn { 0%, 20% { transform: rotate(90deg); } ' +
                          '60%, 100% { transform: rotate(0deg); } }';
      document.head.appendChild(style);
    }
    if (on && !turn.firstChild) {
      var src = packPicture('Turn_Device.png');
      if (src) {
        var img = document.createElement('img');
        img.src = src;
        img.alt = '';
        img.style.cssText = 'width:min(60vw,300px);animation:nursery-turn 2.4s ease-in-out infinite';
        turn.appendChild(img);
      }
    }
    turn.style.display = on ? 'flex' : 'none';
  }

  // Called on every resize and every animation frame: the picture comes once the pack is there.
  function follow() {
    var portrait = !scripted && window.innerHeight > window.innerWidth;
    if (portrait === state.portrait && !(portrait && !turn.firstChild)) return;
    state.portrait = portrait;
    showTurn(portrait);
  }

  Module.screens = {
    // Whether the game is to stay in the background: the page is in portrait or says goodbye.
    away: function () { follow(); return state.portrait || state.goodbye; },
    portrait: function () { return state.portrait; },
    // The screen size the game launches with: a page in portrait launches as it will be shown,
    // turned to landscape, since it plays only in landscape (a script run as it is).
    launchSize: function (w, h) { return !scripted && h > w ? [h, w] : [w, h]; },
    showGoodbye: function () {
      if (!goodbye) {
        goodbye = cover('goodbye');
        var door = packPicture('Dialog_Door.png');
        if (door) {
          var img = document.createElement('img');
          img.src = door; img.alt = '';
          goodbye.appendChild(img);
        }
        var again = document.createElement('button');
        again.id = 'play-again';
        again.textContent = 'Play again';
        again.style.cssText = 'font:bold 32px sans-serif;padding:18px 40px;border:0;border-radius:18px;' +
                              'background:#2ECC71;color:#fff;cursor:pointer';
        again.onclick = function () { state.goodbye = false; goodbye.style.display = 'none'; };
        goodbye.appendChild(again);
      }
      state.goodbye = true;
      goodbye.style.display = 'flex';
    },
  };

  document.documentElement.style.background = BAND;
  if (document.body) document.body.style.background = BAND;
  window.addEventListener('resize', follow);
  window.addEventListener('orientationchange', follow);
  showTurn(false);
  follow();
})();
