// touch.js: the page's controls for a touch screen. Each control is an element over the game's picture that
// names in data-key the key it stands for (KeyboardEvent.code); a finger on it sends that key's keydown to
// the canvas and lifting it the keyup, so the game reads the same keys as from a keyboard. The controls show
// where touch is the input (a coarse pointer, or from the first touch on) and stand beside the game's
// gauges: the speedometer at the bottom left, the health bar and the portrait at the right. A device held
// upright is asked to turn.
(function() {
  var kazpi = window.kazpi;
  var canvas = document.getElementById('canvas');
  var pad = document.getElementById('touch');

  // key, label, side of the screen, column from that side, height on the picture (0 top ... 1 bottom),
  // what it does; wide controls are the menu's.
  var CONTROLS = [
    ['Escape', 'ESC', 'left', 0, 0.2, 'Pause, back', true],
    ['Enter', 'ENTER', 'left', 1, 0.2, 'Choose', true],
    ['ArrowLeft', '\u25c0', 'left', 0, 0.52, 'Steer left'],
    ['ArrowRight', '\u25b6', 'left', 1, 0.52, 'Steer right'],
    ['ArrowUp', '\u25b2', 'right', 0, 0.2, 'Accelerate, up'],
    ['ArrowDown', '\u25bc', 'right', 0, 0.46, 'Brake, reverse, down'],
    ['ControlLeft', 'FIRE', 'right', 1, 0.33, 'Fire', true]
  ];
  // The legacy key codes of the keys above, for handlers that still read them.
  var KEYCODES = {Escape: 27, Enter: 13, ArrowLeft: 37, ArrowRight: 39, ArrowUp: 38, ArrowDown: 40,
                  ControlLeft: 17};

  var held = {};    // key code -> the number of fingers on its control
  var fingers = {}; // touch identifier -> the key it holds

  function send(code, down) {
    var name = code === 'ControlLeft' ? 'Control' : code;
    canvas.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {
      code: code, key: name, keyCode: KEYCODES[code], which: KEYCODES[code], bubbles: true, cancelable: true,
      ctrlKey: code === 'ControlLeft' && down
    }));
  }

  function press(code, down) {
    var before = held[code] || 0;
    held[code] = Math.max(0, before + (down ? 1 : -1));
    if ((before === 0) !== (held[code] === 0)) {
      send(code, down);
      var element = pad.querySelector('[data-key="' + code + '"]');
      element.classList.toggle('held', down);
    }
  }

  function releaseAll() {
    for (var id in fingers)
      press(fingers[id], false);
    fingers = {};
  }

  function keyAt(touch) {
    var element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element && element.parentElement === pad ? element.getAttribute('data-key') : null;
  }

  // A finger that slides from one control to another lets go of the first and holds the second.
  function follow(touch, starting) {
    var code = keyAt(touch);
    var had = fingers[touch.identifier];
    if (!starting && had === undefined)
      return;
    if (had === code)
      return;
    if (had)
      press(had, false);
    if (code) {
      fingers[touch.identifier] = code;
      press(code, true);
    } else {
      fingers[touch.identifier] = null;
    }
  }

  function onTouch(event) {
    useTouch();
    // The canvas takes the focus before any key of a control reaches it (taking it lets go of every key).
    if (event.type === 'touchstart' && (pad.contains(event.target) || event.target === canvas))
      canvas.focus();
    var onPad = false;
    for (var i = 0; i < event.changedTouches.length; i++) {
      var touch = event.changedTouches[i];
      if (event.type === 'touchstart') {
        follow(touch, true);
        onPad = onPad || fingers[touch.identifier] !== null;
        if (fingers[touch.identifier] === null)
          delete fingers[touch.identifier];
      } else if (event.type === 'touchmove') {
        onPad = onPad || touch.identifier in fingers;
        follow(touch, false);
      } else {
        if (fingers[touch.identifier])
          press(fingers[touch.identifier], false);
        onPad = onPad || touch.identifier in fingers;
        delete fingers[touch.identifier];
      }
    }
    // A finger on a control keeps the focus on the canvas and makes no click, scroll or zoom.
    if (onPad && event.cancelable)
      event.preventDefault();
  }

  function build() {
    CONTROLS.forEach(function(control) {
      var element = document.createElement('div');
      element.setAttribute('data-key', control[0]);
      element.setAttribute('role', 'button');
      element.setAttribute('aria-label', control[5]);
      element.title = control[5];
      element.textContent = control[1];
      if (control[6])
        element.className = 'wide';
      pad.appendChild(element);
    });
  }

  // The controls' places follow the canvas's box: the two groups at the window's sides, over the picture
  // where the window has no room beside it.
  function place() {
    var box = canvas.getBoundingClientRect();
    var width = window.innerWidth, height = window.innerHeight;
    var size = Math.round(Math.max(44, Math.min(104, 0.15 * Math.min(width, height))));
    var gap = Math.round(size / 6);
    CONTROLS.forEach(function(control, i) {
      var element = pad.children[i];
      var step = control[3] * (size + gap);
      var left = control[2] === 'left' ? gap + step : width - gap - size - step;
      var top = box.top + control[4] * box.height - size / 2;
      var tall = control[6] ? Math.round(size * 0.6) : size;
      element.style.left = left + 'px';
      element.style.top = Math.max(gap, Math.min(height - tall - gap, top + (size - tall) / 2)) + 'px';
      element.style.width = size + 'px';
      element.style.height = tall + 'px';
      element.style.fontSize = Math.round(size * (control[6] ? 0.22 : 0.4)) + 'px';
    });
  }

  function layout() {
    var upright = window.innerHeight > window.innerWidth;
    pad.hidden = !kazpi.touch || kazpi.state !== 'running';
    document.getElementById('turn').hidden = !kazpi.touch || !upright || kazpi.state !== 'running';
    if (!pad.hidden)
      place();
  }

  function useTouch() {
    if (kazpi.touch)
      return;
    kazpi.touch = true;
    kazpi.showTools();
    layout();
  }

  build();
  kazpi.touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(name) {
    document.addEventListener(name, onTouch, {passive: false, capture: true});
  });
  window.addEventListener('resize', layout);
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', releaseAll);
  var setState = kazpi.setState;
  kazpi.setState = function(state) {
    setState(state);
    if (state !== 'running')
      releaseAll();
    layout();
  };
  layout();
})();
