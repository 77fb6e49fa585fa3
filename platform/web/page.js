// SPDX-License-Identifier: MIT
// The page's side of the game: the canvas and its size, the message box as
// a <dialog>, the end of a game, and what the page shows of the session it
// runs. window.torvaneEvents holds the events the game has handled, in the
// script language the desktop's recordings use (tick, key CODE SHIFT,
// close), so that a game played here can be played again anywhere;
// window.torvaneTiming holds when things happened, on performance.now():
// among them the first frame put on the canvas and the first tick's.
var torvanePage = (function () {
  var canvas = document.getElementById('game');
  var context = canvas.getContext('2d', { alpha: false });
  var dialog = document.getElementById('message');
  var ended = document.getElementById('ended');
  var gameOver = false;

  // The largest whole number of screen pixels to a game pixel that fits
  // the window, so that every game pixel is the same square block; and the
  // game centred on a whole screen pixel, or the blocks would straddle them.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var room = document.documentElement;
    var roomWidth = room.clientWidth * ratio, roomHeight = room.clientHeight * ratio;
    var scale = Math.max(1, Math.min(Math.floor(roomWidth / canvas.width), Math.floor(roomHeight / canvas.height)));
    var width = canvas.width * scale, height = canvas.height * scale;
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    canvas.style.left = offset(roomWidth - width, ratio) + 'px';
    canvas.style.top = offset(roomHeight - height, ratio) + 'px';
  }
  // Half of `room` screen pixels, in CSS pixels, where a box edge falls
  // exactly on a screen pixel. The browser places boxes in 1/64ths of a CSS
  // pixel, so with a fractional pixel ratio (1.5, 1.25) not every screen
  // pixel will do: the nearest one at or before the middle that does.
  function offset(room, ratio) {
    var middle = Math.max(0, Math.floor(room / 2));
    for (var d = middle; d >= 0 && d > middle - 64; --d) {
      var css = d / ratio * 64;
      if (Math.abs(css - Math.round(css)) < 1e-6) return d / ratio;
    }
    return middle / ratio;
  }
  window.addEventListener('resize', fit);
  // A change of zoom changes the pixel ratio without always resizing.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () { fit(); watchRatio(); };
    if (query.addEventListener) query.addEventListener('change', again, { once: true });
  })();
  fit();

  function showEnded() {
    if (gameOver && !dialog.open) ended.hidden = false;
  }
  // Enter and Escape close the box as OK does; the box is the player's
  // only way on, so it always closes.
  dialog.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      dialog.close();
    }
  });
  dialog.addEventListener('cancel', function (e) {
    e.preventDefault();
    dialog.close();
  });
  dialog.addEventListener('close', function () {
    window.torvaneTiming.messageClosed = performance.now();
    showEnded();
  });

  return {
    put: function (rgba, x, y, w, h) {
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
      context.putImageData(new ImageData(pixels, w, h), x, y);
      var timing = window.torvaneTiming;
      if (timing.firstFrame === null) timing.firstFrame = performance.now();
    },
    message: function (title, prompt) {
      document.getElementById('message-title').textContent = title;
      document.getElementById('message-prompt').textContent = prompt;
      window.torvaneTiming.message = performance.now();
      dialog.showModal();
      document.getElementById('message-ok').focus();
    },
    event: function (line) {
      window.torvaneEvents.push(line);
    },
    tick: function (due, at) {
      var timing = window.torvaneTiming;
      timing.ticks.push([due, at]);
      if (timing.firstTickFrame === null) timing.firstTickFrame = performance.now();
    },
    newGame: function (at) {
      gameOver = false;
      ended.hidden = true;
      window.torvaneEvents = [];
      window.torvaneTiming = {
        start: at, firstFrame: null, firstTickFrame: null, ticks: [], pauses: [],
        message: null, messageClosed: null, ended: null
      };
    },
    gameEnded: function () {
      gameOver = true;
      window.torvaneTiming.ended = performance.now();
      showEnded();
    },
    visibility: function (hidden, at) {
      window.torvaneTiming.pauses.push([hidden ? 'pause' : 'resume', at]);
    }
  };
})();
