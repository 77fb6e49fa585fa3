// SPDX-License-Identifier: MIT
// The page's side of the game: the canvas and its size, fullscreen, the
// message box as a <dialog>, the end of a game, the game controllers, the
// Pause button, what a screen reader hears, and recordings: watched from a
// #replay= link or a file, saved and linked to once a game has ended.
// window.torvaneEvents holds the events the game has handled, in the script
// language the desktop's recordings use (tick, key CODE SHIFT, close), so
// that a game played here can be played again anywhere; window.torvaneTiming
// holds when things happened, on performance.now(): among them the first
// frame put on the canvas and the first tick's (torvanePageFirstFrame: the
// page's first frame, of whatever game).
var torvanePage = (function () {
  var container = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('game');
  var context = canvas.getContext('2d', { alpha: false });
  var pausedLine = document.getElementById('paused');
  var dialog = document.getElementById('message');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var again = document.getElementById('again');
  var save = document.getElementById('save');
  var copy = document.getElementById('copy');
  var link = document.getElementById('link');
  var status = document.getElementById('status');
  var chooser = document.getElementById('recording-file');
  var pauseButton = document.getElementById('pause');
  var fullscreenButton = document.getElementById('fullscreen');
  var scoreWords = document.getElementById('score');
  var announce = document.getElementById('announce');
  // The texts around the game in the reader's language (the shell's torvaneTr).
  var tr = torvaneTr;
  var bestLine = document.getElementById('best');
  var keysButton = document.getElementById('keys');
  // The Keys control: the next key pressed becomes the punch key (the game
  // takes it, and keeps it in localStorage as torvane-settings).
  keysButton.addEventListener('click', function () {
    if (started) Module._torvane_choose_punch();
  });
  var gameOver = false;
  var playing = false;  // a game runs (played or watched) and has not ended
  var recording = '';
  // The input the player used last ('keyboard', 'touch', 'mouse', 'pad'):
  // the pause line speaks of the one the player has.
  var lastInput = window.matchMedia && matchMedia('(pointer: coarse)').matches ? 'touch' : 'keyboard';
  window.addEventListener('keydown', function () { lastInput = 'keyboard'; }, true);
  window.addEventListener('pointerdown', function (e) {
    lastInput = e.pointerType === 'touch' || e.pointerType === 'pen' ? 'touch' : 'mouse';
  }, true);

  // The largest whole number of screen pixels to a game pixel that fits
  // the stage, so that every game pixel is the same square block; and the
  // game centred on a whole screen pixel, or the blocks would straddle them.
  // Where not even one screen pixel a game pixel fits (a narrow window, a
  // small phone), the whole game scaled down, smoothly, rather than cut off.
  // In fullscreen the stage is the whole screen, black around the game.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    // The stage's own size, not clientWidth's and clientHeight's, which
    // round it to whole CSS pixels, upwards too.
    var room = stage.getBoundingClientRect();
    var roomWidth = Math.floor(room.width * ratio + 1e-6), roomHeight = Math.floor(room.height * ratio + 1e-6);
    var scale = Math.min(Math.floor(roomWidth / canvas.width), Math.floor(roomHeight / canvas.height));
    var smooth = scale < 1;
    if (smooth) scale = Math.max(0.05, Math.min(roomWidth / canvas.width, roomHeight / canvas.height));
    var width = Math.floor(canvas.width * scale), height = Math.floor(canvas.height * scale);
    var top = offset(roomHeight - height, ratio);
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    canvas.style.left = offset(roomWidth - width, ratio) + 'px';
    canvas.style.top = top + 'px';
    canvas.classList.toggle('smooth', smooth);
    canvas.classList.add('placed');
    // The pause line goes under the game, or over the bottom of the stage
    // when the game fills it; never over the game's picture if there is room.
    var below = top + height / ratio;
    if (room.height - below >= pausedLine.offsetHeight || pausedLine.hidden) {
      pausedLine.style.top = below + 'px';
      pausedLine.style.bottom = '';
    } else {
      pausedLine.style.top = '';
      pausedLine.style.bottom = '0';
    }
  }
  // Half of `room` screen pixels, in CSS pixels, where a box edge falls
  // exactly on a screen pixel: the nearest one at or before the middle that
  // is a whole CSS pixel (a box at half a CSS pixel is painted a screen
  // pixel off at some pixel ratios), else one on the browser's grid of
  // 1/64ths of a CSS pixel, where it places boxes.
  function offset(room, ratio) {
    var middle = Math.max(0, Math.floor(room / 2));
    for (var grid = 1; grid <= 64; grid *= 64) {
      for (var d = middle; d >= 0 && d > middle - 64 * Math.ceil(ratio); --d) {
        var css = d / ratio * grid;
        if (Math.abs(css - Math.round(css)) < 1e-6) return d / ratio;
      }
    }
    return middle / ratio;
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('webkitfullscreenchange', fit);
  // The stage also changes when the bar under it does. The observer's first
  // call, before the first paint, also fits the game at the start: fitting
  // it here would lay the page out while it is still being parsed, and hold
  // the game's first frame back by that (the first layout of the page's
  // text is the slow one).
  var observed = !!window.ResizeObserver;
  if (observed) new ResizeObserver(fit).observe(stage);
  // A change of zoom changes the pixel ratio without always resizing.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var refit = function () { fit(); watchRatio(); };
    if (query.addEventListener) query.addEventListener('change', refit, { once: true });
  })();
  if (!observed) fit();

  // --- Fullscreen: the game's container, from the button or Alt+Enter;
  // Escape leaves it as the browser always lets it.
  function toggleFullscreen() {
    var current = document.fullscreenElement || document.webkitFullscreenElement;
    var request = container.requestFullscreen || container.webkitRequestFullscreen;
    var exit = document.exitFullscreen || document.webkitExitFullscreen;
    var done;
    if (current && exit) done = exit.call(document);
    else if (!current && request) done = request.call(container);
    // A browser may refuse (no fullscreen in a frame, say): the game plays on.
    if (done && done.catch) done.catch(function () {});
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  // Where the browser cannot put an element fullscreen (an iPhone's
  // Safari), no button that does nothing. Alt+Enter does nothing there too.
  var root = document.documentElement;
  if (!root.requestFullscreen && !root.webkitRequestFullscreen) fullscreenButton.hidden = true;

  // Once the box is closed: the line that the game has ended, and the
  // keyboard's focus on the way on, so that Enter or Space plays again.
  function showEnded() {
    if (!gameOver || dialog.open) return;
    ended.hidden = false;
    again.focus();
  }
  // Enter and Escape close the box as OK does; the box is the player's
  // only way on, so it always closes. (Alt+Enter is fullscreen's.)
  dialog.addEventListener('keydown', function (e) {
    if ((e.key === 'Enter' && !e.altKey) || e.key === 'Escape') {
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

  // --- Game controllers: the Gamepad API, polled on animation frames only
  // while a pad is connected. Each pad with the standard mapping (the only
  // one whose buttons have known places) hands the game the mask of its
  // buttons held down whenever it changes.
  var pads = {};  // index: the last mask handed over
  var polling = false;
  function padMask(pad) {
    var mask = 0;
    for (var b = 0; b < pad.buttons.length && b < 17; ++b)
      if (pad.buttons[b].pressed) mask |= 1 << b;
    return mask >>> 0;
  }
  function handPad(index, mask) {
    if (mask === pads[index] || !started) return;
    var pressed = mask & ~pads[index];
    pads[index] = mask;
    if (pressed) lastInput = 'pad';
    Module._torvane_pad(index, mask);
    // A face button (A, B, X, Y) answers the box as OK does, and then plays
    // again, as Enter does on the button that has the focus.
    if (!(pressed & 0xf)) return;
    if (dialog.open) dialog.close();
    else if (!ended.hidden && !playing) again.click();
  }
  function pollPads() {
    var list = navigator.getGamepads ? navigator.getGamepads() : [];
    var seen = {};
    for (var i = 0; i < list.length; ++i) {
      var pad = list[i];
      if (!pad || !pad.connected || !(pad.index in pads)) continue;
      seen[pad.index] = true;
      handPad(pad.index, padMask(pad));
    }
    // A pad the browser no longer lists holds nothing down.
    for (var index in pads) if (!seen[index]) handPad(Number(index), 0);
    if (Object.keys(pads).length) window.requestAnimationFrame(pollPads);
    else polling = false;
  }
  // Listened for from after the first frame: the first listener for these
  // starts the browser's gamepad service, which takes a while.
  function listenForPads() {
    window.addEventListener('gamepadconnected', function (e) {
      if (e.gamepad.mapping !== 'standard') return;
      pads[e.gamepad.index] = 0;
      if (!polling) {
        polling = true;
        window.requestAnimationFrame(pollPads);
      }
    });
    window.addEventListener('gamepaddisconnected', function (e) {
      if (!(e.gamepad.index in pads)) return;
      delete pads[e.gamepad.index];
      if (started) Module._torvane_pad_removed(e.gamepad.index);
    });
  }

  // --- Recordings. A link carries one in its address as #replay=DATA, the
  // recording file's bytes in base64url (RFC 4648, section 5), with or
  // without its '=' padding.
  var MAX_RECORDING = 16 << 20;  // as the game's own limit
  var started = false;  // the game's code is running and can take a recording
  var waiting = null;   // a file dropped before it was

  function fromBase64url(data) {
    try {
      data = decodeURIComponent(data);
    } catch (e) {
      return null;
    }
    // Whitespace around it, as a link pasted with its line's end has.
    data = data.trim();
    if (!/^[A-Za-z0-9_-]*={0,2}$/.test(data)) return null;
    var bare = data.replace(/=+$/, '');
    if (bare.length % 4 === 1 || (data.length !== bare.length && data.length % 4 !== 0)) return null;
    var binary;
    try {
      binary = atob(bare.replace(/-/g, '+').replace(/_/g, '/') + '=='.slice(0, (4 - bare.length % 4) % 4));
    } catch (e) {
      return null;
    }
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function toBase64url(text) {
    var bytes = new TextEncoder().encode(text), binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // No game: one line says why, with the button to play one.
  function noGame(line) {
    gameOver = false;
    playing = false;
    pauseButton.hidden = true;
    recording = '';
    if (dialog.open) dialog.close();
    canvas.style.visibility = 'hidden';
    pausedLine.hidden = true;
    status.textContent = '';
    endedText.textContent = line;
    again.textContent = tr('Play');
    save.hidden = copy.hidden = link.hidden = true;
    ended.hidden = false;
    fit();
  }

  // Bytes that are no recording, found so here: the game there was ends
  // too, as when the game finds them so itself.
  function refuse(line) {
    if (started) Module._torvane_stop();
    noGame(line);
  }

  // Hands the game a recording's bytes to watch; it says itself whether
  // they are one.
  function watch(bytes) {
    if (!started) {
      waiting = bytes;
      return;
    }
    if (bytes.length > MAX_RECORDING) {
      refuse(tr('That is not a recording of the game: it is far too large.'));
      return;
    }
    var at = Module._torvane_recording_buffer(bytes.length);
    if (!at) {
      refuse(tr('There is no room for that recording.'));
      return;
    }
    HEAPU8.set(bytes, at);
    Module._torvane_watch();
  }
  // The recording in the address's #replay=, if it has one: null when it
  // has none, else {bytes} or {line} that says why it holds no recording.
  // What follows an '&' is not the recording's: chat programs and sites add
  // their own tails to a link (&utm_source=...).
  function linkRecording() {
    var hash = location.hash;
    if (hash.indexOf('#replay=') !== 0) return null;
    var data = hash.slice('#replay='.length).split('&')[0];
    var bytes = fromBase64url(data);
    if (!bytes) return {line: tr('That link holds no recording: its #replay= is not base64url.')};
    if (!bytes.length) return {line: tr('That link holds no recording: its #replay= is empty.')};
    return {bytes: bytes};
  }
  function watchFound(found) {
    if (found.line) refuse(found.line);
    else watch(found.bytes);
  }
  // The address's #replay=, if it has one: true when it did (a game or a
  // line saying why not).
  function watchLink() {
    pendingLink = null;
    var found = linkRecording();
    if (found) watchFound(found);
    return !!found;
  }
  window.addEventListener('hashchange', watchLink);

  function watchFile(file) {
    if (file.size > MAX_RECORDING) {
      refuse(tr('That is not a recording of the game: {file} is far too large.', {file: file.name}));
      return;
    }
    if (!file.size) {
      refuse(tr('That is not a recording of the game: {file} is empty.', {file: file.name}));
      return;
    }
    var reader = new FileReader();
    reader.onload = function () { watch(new Uint8Array(reader.result)); };
    reader.onerror = function () { refuse(tr('Cannot read {file}.', {file: file.name})); };
    reader.readAsArrayBuffer(file);
  }
  document.getElementById('watch').addEventListener('click', function () { chooser.click(); });
  chooser.addEventListener('change', function () {
    if (chooser.files.length) watchFile(chooser.files[0]);
    chooser.value = '';
  });
  // A file dropped anywhere on the page is watched.
  document.addEventListener('dragover', function (e) {
    if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) {
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    }
  });
  document.addEventListener('drop', function (e) {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    watchFile(e.dataTransfer.files[0]);
  });

  // The game just ended, saved as the desktop writes a recording, and its link.
  save.addEventListener('click', function () {
    var url = URL.createObjectURL(new Blob([recording], { type: 'text/plain' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = 'torvane.replay';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  });
  // A link to a page opened from the disk opens only on this computer.
  var fromDisk = location.protocol === 'file:';
  if (fromDisk) copy.title = tr('A file:// link opens only on this computer');
  // A line, and the warning of a link from the disk after it, as the
  // language joins two sentences.
  function withLocal(line) {
    if (!fromDisk) return line;
    return tr('{line} {more}', {line: line, more: tr('It is a file:// link: it opens only on this computer.')});
  }
  copy.addEventListener('click', function () {
    var address = location.href.split('#')[0] + '#replay=' + toBase64url(recording);
    link.value = address;
    // Where the clipboard is not the page's to write, the link is shown
    // to copy by hand.
    var shown = function () {
      link.hidden = false;
      link.focus();
      link.select();
      status.textContent = withLocal(tr('Copy the link from the box.'));
    };
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      shown();
      return;
    }
    navigator.clipboard.writeText(address).then(function () {
      status.textContent = withLocal(tr('Link copied.'));
    }, shown);
  });

  // The Pause button, on touch screens: the player's Pause, on or off.
  pauseButton.addEventListener('click', function () {
    if (started) Module._torvane_toggle_pause();
  });

  // The words for the pause line, for the input the player has.
  function pausedWords() {
    if (lastInput === 'pad') return tr('Paused. Press Start on the controller to go on.');
    if (lastInput !== 'keyboard' && pauseButton.offsetParent !== null) return tr('Paused. Tap Go on to play on.');
    return tr('Paused. Press the Pause key to go on.');
  }

  // What the page says in words, once: a live region reads out a change of
  // its text, so a line said twice is said afresh.
  function say(line) {
    announce.textContent = announce.textContent === line ? line + '\u00a0' : line;
  }

  // The site's page (with a web app manifest) plays offline once visited:
  // its service worker keeps the page. Not from the disk, where it needs none.
  if (document.querySelector('link[rel=manifest]') && navigator.serviceWorker && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('service-worker.js').catch(function () {});
    });
  }

  // The link's recording, decoded once the first frame is out, then watched.
  var pendingLink = null;
  function watchPendingLink() {
    window.requestAnimationFrame(function () {
      setTimeout(function () {
        if (!pendingLink) return;  // another link came meanwhile, and is watched
        pendingLink = null;
        var found = linkRecording();
        if (found) watchFound(found);
        else again.click();  // the address has lost its link: a game of one's own
      }, 0);
    });
  }

  return {
    put: function (rgba, x, y, w, h) {
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
      context.putImageData(new ImageData(pixels, w, h), x, y);
      var timing = window.torvaneTiming;
      if (timing.firstFrame === null) timing.firstFrame = performance.now();
      if (window.torvanePageFirstFrame === undefined) window.torvanePageFirstFrame = performance.now();
    },
    message: function (title, prompt) {
      document.getElementById('message-title').textContent = title;
      document.getElementById('message-prompt').textContent = prompt;
      window.torvaneTiming.message = performance.now();
      dialog.showModal();
      document.getElementById('message-ok').focus();
    },
    // Event lines, each ended by a newline, comments left out.
    events: function (lines) {
      var list = lines.split('\n');
      for (var i = 0; i < list.length; ++i)
        if (list[i] && list[i][0] !== '#') window.torvaneEvents.push(list[i]);
    },
    tick: function (due, at) {
      var timing = window.torvaneTiming;
      timing.ticks.push([due, at]);
      if (timing.firstTickFrame === null) timing.firstTickFrame = performance.now();
    },
    newGame: function (at, watching) {
      gameOver = false;
      playing = true;
      recording = '';
      if (dialog.open) dialog.close();
      ended.hidden = true;
      endedText.textContent = tr('The game has ended.');
      bestLine.hidden = true;
      again.textContent = tr('Play again');
      link.hidden = true;
      canvas.style.visibility = '';
      pausedLine.hidden = true;
      pauseButton.hidden = false;
      pauseButton.textContent = tr('Pause');
      document.title = 'Torvane';  // the game's own caption
      status.textContent = watching ? tr('Watching a recording: the keyboard does not play.') : '';
      window.torvaneEvents = [];
      window.torvaneTiming = {
        start: at, firstFrame: null, firstTickFrame: null, ticks: [], pauses: [], playerPauses: [],
        message: null, messageClosed: null, ended: null
      };
    },
    // The game's recording, as a file holds it: offered to save and to link
    // to once the player can see that the game is over.
    gameEnded: function (text) {
      gameOver = true;
      playing = false;
      recording = text;
      pauseButton.hidden = true;
      save.hidden = copy.hidden = !/\n[^#\n]/.test(text);
      window.torvaneTiming.ended = performance.now();
      say(tr('The game has ended. {score}.', {score: scoreWords.textContent}));
      showEnded();
    },
    visibility: function (hidden, at) {
      window.torvaneTiming.pauses.push([hidden ? 'pause' : 'resume', at]);
    },
    // The player's Pause: the title says so, a line under the game, the
    // Pause button and, to a screen reader, the page.
    title: function (title, paused, at) {
      document.title = title;
      pausedLine.textContent = pausedWords();
      pausedLine.hidden = !paused;
      pauseButton.textContent = paused ? tr('Go on') : tr('Pause');
      say(paused ? tr('Paused.') : tr('Playing.'));
      fit();
      window.torvaneTiming.playerPauses.push([paused ? 'pause' : 'resume', at]);
    },
    // What the game printed last: its score ("SCORE 1"), in words, for
    // a screen reader ("Score 1"; the picture keeps the game's own SCORE).
    printed: function (text) {
      var words = text.replace(/\s+/g, ' ').trim();
      var score = /^SCORE (-?\d+)$/.exec(words);
      if (score) {
        scoreWords.textContent = tr('Score {score}', {score: score[1]});
      } else {
        words = words.toLowerCase();
        scoreWords.textContent = words.charAt(0).toUpperCase() + words.slice(1);
      }
    },
    // The first frame is out: the page's own input from now on.
    listen: listenForPads,
    toggleFullscreen: toggleFullscreen,
    noGame: noGame,
    // What the page keeps of its player, in localStorage: a private window
    // or a browser that keeps nothing has the defaults, and plays.
    storedSize: function (name) {
      var text = null;
      try { text = localStorage.getItem(name); } catch (e) {}
      return text === null ? 0 : new TextEncoder().encode(text).length + 1;
    },
    storedCopy: function (name, into) {
      var text = '';
      try { text = localStorage.getItem(name) || ''; } catch (e) {}
      var bytes = new TextEncoder().encode(text);
      HEAPU8.set(bytes, into);
      HEAPU8[into + bytes.length] = 0;
    },
    store: function (name, text) {
      try { localStorage.setItem(name, text); return true; } catch (e) { return false; }
    },
    // The player's best, under the game once it has ended ("Best: 7").
    best: function (score) {
      bestLine.textContent = tr('Best: {score}', {score: score});
      bestLine.hidden = false;
    },
    punchKeys: function (keys, choosing) {
      // The ellipsis outside the texts, as the catalogue's tools want them in ASCII.
      keysButton.textContent = (choosing ? tr('Press the key for the punch') : tr('Keys: {keys}, change', {keys: keys}))
        + '\u2026';
    },
    status: function (line) { status.textContent = line; },
    // The game's code has started: a recording to watch instead of a game
    // of its own? 1 when one was handed over, 2 for a #replay= link, which
    // is decoded once the game's first frame is out (a long one takes a
    // while), 0 for none.
    start: function () {
      started = true;
      if (waiting) {
        var bytes = waiting;
        waiting = null;
        watch(bytes);
        return 1;
      }
      if (location.hash.indexOf('#replay=') !== 0) return 0;
      pendingLink = location.hash;
      watchPendingLink();
      return 2;
    }
  };
})();
