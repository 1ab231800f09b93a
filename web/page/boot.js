// The page's side of the game (loaded before pegfall.js): mounts the saved data from
// the browser's IndexedDB and writes every change back, keeps the canvas at the
// viewport's size, reports the page being hidden, starts sound on the first touch, and
// offers the fullscreen button. With ?tools in the address the game does not start and
// window.pegfall runs the command-line tools instead (the tests use it).
(function () {
  'use strict';
  var DATA = '/data';
  var params = new URLSearchParams(window.location.search);
  var toolsOnly = params.has('tools');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var fullscreen = document.getElementById('fullscreen');

  // Saving: the game writes a file whole and renames it into place; the browser's copy
  // follows right after, a snapshot taken between two frames, so it always holds a whole
  // file, old or new.
  var syncing = false;
  var again = false;
  var waiters = [];
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('pegfall: saving to the browser storage failed: ' + err);
      if (again) { again = false; persist(); return; }
      var done = waiters; waiters = [];
      done.forEach(function (w) { w(); });
    });
  }
  var scheduled = false;
  function schedulePersist() {
    if (scheduled) return;
    scheduled = true;
    setTimeout(function () { scheduled = false; persist(); }, 0);
  }
  function underData(path) { return typeof path === 'string' && (path === DATA || path.indexOf(DATA + '/') === 0); }
  function watchWrites() {
    var rename = FS.rename, close = FS.close, unlink = FS.unlink;
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); if (underData(to)) schedulePersist(); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); if (underData(path)) schedulePersist(); return r; };
    FS.close = function (stream) {
      var written = stream && (stream.flags & 3) !== 0 && underData(stream.path);
      var r = close.apply(FS, arguments);
      if (written) schedulePersist();
      return r;
    };
  }

  // The WebAssembly compiles while it downloads, from the moment this script
  // runs rather than once pegfall.js has been read and run; pegfall.js then only
  // instantiates it (Module.instantiateWasm below).
  function compileProgram() {
    var url = 'pegfall.wasm';
    var whole = function () {
      return fetch(url, { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    };
    if (!WebAssembly.compileStreaming) return whole();
    // A server that does not send it as application/wasm: compiled once downloaded.
    return WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' })).catch(whole);
  }
  var program = compileProgram();

  var captured = null;
  function print(text) { if (captured) captured.push(text); console.log(text); }
  function printErr(text) { if (captured) captured.push(text); console.warn(text); }

  var Module = window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: print,
    printErr: printErr,
    // Runs as soon as pegfall.js has been run: the saved data is read from
    // IndexedDB, and the game's drawing context made, while the WebAssembly
    // compiles, not after (main waits for the data as a run dependency).
    preInit: [function () {
      FS.mkdir(DATA);
      FS.mount(IDBFS, {}, DATA);
      addRunDependency('pegfall-saved-data');
      FS.syncfs(true, function (err) {
        if (err) console.error('pegfall: the saved data could not be read: ' + err);
        performance.mark('pegfall:saved-data');
        watchWrites();
        removeRunDependency('pegfall-saved-data');
      });
      if (!toolsOnly) prepareDrawing();
    }],
    preRun: [function () { performance.mark('pegfall:program'); }],
    instantiateWasm: function (imports, receiveInstance) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receiveInstance(instance, module); });
      }).catch(function (err) {
        status.textContent = 'The game could not load: ' + err;
        console.error('pegfall: the WebAssembly could not start: ' + err);
      });
      return {};
    },
    onRuntimeInitialized: function () {
      window.pegfall.runtimeMs = performance.now();
      if (toolsOnly) { status.textContent = 'Tools ready'; window.pegfall.ready = true; return; }
      var args = ['play-web', '--data-dir', DATA];
      if (params.get('culture')) args.push('--culture', params.get('culture'));
      Module.callMain(args);
    },
    onGameStarted: function () {
      window.pegfall.startedMs = performance.now();
      status.style.display = 'none';
      window.addEventListener('resize', resize);
      resize();
      document.addEventListener('visibilitychange', function () {
        Module._pegfall_web_visible(document.hidden ? 0 : 1);
        if (document.hidden) persist();
      });
      window.addEventListener('pagehide', persist);
      (function waitForFirstFrame() {
        if (Module._pegfall_web_frames() > 0) { window.pegfall.firstFrameMs = performance.now(); return; }
        requestAnimationFrame(waitForFirstFrame);
      })();
      window.pegfall.ready = true;
    },
  };

  // The WebGL context the game draws with, made and given its extensions ahead of
  // the game, which asks for it the same way and gets this one (a canvas has one
  // context). The attributes are those the game's renderer asks for: no alpha, a
  // depth buffer, no stencil, no antialiasing; the extensions, all that the
  // WebAssembly's GL layer enables itself.
  function prepareDrawing() {
    var made = { alpha: false, depth: true, stencil: false, antialias: false };
    var gl = canvas.getContext('webgl', made);
    if (!gl) return;
    (gl.getSupportedExtensions() || []).forEach(function (name) {
      if (name.indexOf('lose_context') < 0 && name.indexOf('debug') < 0) gl.getExtension(name);
    });
    // Should the renderer ever ask for other attributes, it still gets this
    // context: say so rather than draw differently unnoticed.
    var getContext = canvas.getContext;
    canvas.getContext = function (type, attributes) {
      Object.keys(made).forEach(function (name) {
        if (attributes && name in attributes && !!attributes[name] !== made[name]) {
          console.error('pegfall: the game asked for a drawing context with ' + name + ' ' + attributes[name] +
                        ', but it was made with ' + made[name] + ' (web/page/boot.js)');
        }
      });
      return getContext.call(canvas, type, attributes);
    };
    performance.mark('pegfall:context');
  }

  function resize() {
    Module._pegfall_web_resize(Math.max(1, Math.floor(window.innerWidth)), Math.max(1, Math.floor(window.innerHeight)));
  }

  // Browsers hold sound back until the player touches the page: the first touch (or
  // click or key) lets it start.
  function startSound() {
    if (!window.pegfall.ready) return;
    // Opened inside the touch's own handler, the sound starts at once.
    Module._pegfall_web_start_audio();
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
    if (context && context.state === 'running') {
      ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) { window.removeEventListener(type, startSound, true); });
    }
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) { window.addEventListener(type, startSound, true); });

  function showFullscreenButton() {
    var element = document.documentElement;
    var can = element.requestFullscreen || element.webkitRequestFullscreen;
    fullscreen.hidden = !can || !!(document.fullscreenElement || document.webkitFullscreenElement);
  }
  fullscreen.addEventListener('click', function () {
    var element = document.documentElement;
    var request = element.requestFullscreen || element.webkitRequestFullscreen;
    if (request) {
      var asked = request.call(element, { navigationUI: 'hide' });
      if (asked && asked.then) {
        asked.then(function () {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function () {});
        }).catch(function () {});
      }
    }
  });
  document.addEventListener('fullscreenchange', showFullscreenButton);
  document.addEventListener('webkitfullscreenchange', showFullscreenButton);
  showFullscreenButton();

  // Installable and playable offline.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (err) { console.warn('pegfall: no offline copy: ' + err); });
  }

  // A `play` run is set up by main and then played here, a slice of frames at a time,
  // each slice its own task: between two the browser draws, handles input and runs
  // timers, and the status shows how far the run is. (A message to ourselves comes
  // back at once, where a timer would be held back to 4 ms after a few rounds.)
  var SLICE_MS = 12;
  var slices = new MessageChannel();
  var nextSlice = null;
  slices.port1.onmessage = function () { var step = nextSlice; nextSlice = null; if (step) step(); };
  var running = null;
  function playOut(resolve, reject) {
    var going;
    try {
      going = Module._pegfall_web_run_slice(SLICE_MS);
    } catch (e) {
      // Only a fault of the WebAssembly itself gets here (the program's own errors end
      // the run with a message and exit code 1); the program cannot go on after it.
      running = null; captured = null;
      reject(e);
      return;
    }
    if (going) {
      running.frames = Module._pegfall_web_run_frames();
      if (toolsOnly) status.textContent = 'Playing: ' + running.frames + ' frames';
      nextSlice = function () { playOut(resolve, reject); };
      slices.port2.postMessage(0);
      return;
    }
    var lines = captured;
    running = null; captured = null;
    if (toolsOnly) status.textContent = 'Tools ready';
    resolve({ code: Module._pegfall_web_run_code(), lines: lines });
  }

  window.pegfall = {
    ready: false,
    firstFrameMs: null,
    // Runs one command of the pegfall program (verify, simulate, play --headless, ...);
    // resolves to its exit code and printed lines. One command runs at a time.
    run: function (args) {
      return new Promise(function (resolve, reject) {
        if (running) { reject(new Error('pegfall: a command is still running')); return; }
        captured = [];
        var code = Module.callMain(args);
        if (!Module._pegfall_web_run_pending()) {
          var lines = captured;
          captured = null;
          resolve({ code: code, lines: lines });
          return;
        }
        running = { frames: 0 };
        playOut(resolve, reject);
      });
    },
    // How far the command being played is: { running, frames }.
    progress: function () { return { running: !!running, frames: running ? running.frames : 0 }; },
    writeFile: function (path, text) { FS.writeFile(path, text); },
    readFile: function (path) { return FS.readFile(path, { encoding: 'utf8' }); },
    exists: function (path) { try { FS.stat(path); return true; } catch (e) { return false; } },
    // Resolves once every change so far is in the browser's storage.
    saved: function () { return new Promise(function (resolve) { waiters.push(resolve); persist(); }); },
    frames: function () { return Module._pegfall_web_frames(); },
    time: function () { return Module._pegfall_web_time(); },
    frameWork: function () { return { count: Module._pegfall_web_frame_work_count(), p99: Module._pegfall_web_frame_work_p99() }; },
  };
})();
