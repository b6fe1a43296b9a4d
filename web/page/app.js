// The page around the game: it checks what the browser offers, shows the
// download's progress, loads and keeps the saves in IndexedDB, and passes
// the browser's own signals (a hidden tab, the back gesture) to the game.
// The game calls the Module.gloam* functions below (web/*.cpp).
'use strict';
(function () {
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  let failed = false, started = false;

  // Read by the browser tests and the benchmark.
  const state = window.gloam = { log: [], saves: 0, startMs: null, firstFrameMs: null, failed: null, densePack: false };

  function fail(kind, text) {
    if (failed) return;
    failed = true;
    state.failed = kind;
    overlay.classList.remove('hidden');
    overlay.classList.add('failed');
    message.textContent = text;
    canvas.classList.add('hidden');
  }

  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('wasm', 'Gloamhollow needs WebAssembly, which this browser does not offer. ' +
         'A current Firefox, Chrome, Safari or Edge has it.');
    return;
  }
  if (!hasWebGL()) {
    fail('webgl', 'Gloamhollow needs WebGL to draw, and this browser has it turned off ' +
         'or lacks it. Turn on hardware acceleration, or try another browser.');
    return;
  }

  const dataFailed = () => fail('data', 'The game\'s data could not be loaded. ' +
                                'Check the connection and reload the page.');
  // The data download throws from its own handler when the server says no.
  window.addEventListener('error', function (e) {
    if (!started) dataFailed();
  });
  window.addEventListener('unhandledrejection', function () {
    if (!started) dataFailed();
  });

  // Saves: /save is IndexedDB, copied back after every write; writes that
  // come while one is being copied are copied together afterwards.
  let syncing = false, again = false;
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('saves: cannot copy to IndexedDB', err);
      else state.saves++;
      if (again) { again = false; persist(); }
    });
  }

  // The 2x pictures and the round's music come after the start, not in the
  // first download.
  function fetchLater() {
    const remove = Module.removeRunDependency;
    Module.removeRunDependency = function (id) {
      remove(id);
      if (/dense\.data/.test(id)) {
        state.densePack = true;
        Module._gloam_pack_added();
      }
    };
    const dense = document.createElement('script');
    dense.src = 'dense.js';
    dense.onerror = function () { console.warn('2x pictures: not loaded'); };
    document.body.appendChild(dense);
    for (const name of ['music/round_loop.wav']) {
      fetch('later/' + name).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + name);
        return r.arrayBuffer();
      }).then(function (bytes) {
        Module.FS.writeFile('/assets/' + name, new Uint8Array(bytes));
      }).catch(function (e) { console.warn('music: not loaded:', e.message || e); });
    }
  }

  // The browser's back gesture is the device back key: keep one entry of our
  // own on the history (browsers count only entries added after a gesture).
  let armed = false;
  function armBack() {
    if (armed) return;
    armed = true;
    history.pushState({ gloam: 1 }, '');
  }
  window.addEventListener('popstate', function () {
    if (!started) return;
    Module._gloam_back();
    history.pushState({ gloam: 1 }, '');
  });
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    window.addEventListener(type, armBack, { capture: true, passive: true });

  document.addEventListener('visibilitychange', function () {
    if (started) Module._gloam_visibility(document.hidden ? 1 : 0);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  const analyticsKey = 'gloamhollow.analytics';
  const analyticsKept = 2000;

  // The saves load from IndexedDB while the data still arrives; the game
  // starts (main) once both are in.
  function mountSaves() {
    const FS = Module.FS;
    FS.mkdir('/save');
    FS.mount(FS.filesystems.IDBFS, {}, '/save');
    Module.addRunDependency('gloam-saves');
    FS.syncfs(true, function (err) {
      if (err) console.warn('saves: cannot read IndexedDB; this visit is not kept', err);
      Module.removeRunDependency('gloam-saves');
    });
  }

  window.Module = {
    canvas: canvas,
    preRun: [mountSaves],
    onRuntimeInitialized: function () {
      started = true;
      state.startMs = performance.now();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && +m[2] > 0) {
        const pct = Math.min(100, Math.round(100 * m[1] / m[2]));
        fill.style.width = pct + '%';
        fill.parentNode.setAttribute('aria-valuenow', pct);
        message.textContent = 'Loading… ' + pct + '%';
      }
    },
    onAbort: function (what) {
      fail('abort', 'The game stopped: ' + what + '. Reload the page to try again.');
    },
    gloamLogLine: function (line) {
      state.log.push([Math.round(performance.now()), line]);
      console.log(line);
      if (line === 'window: first frame drawn' && state.firstFrameMs === null) {
        state.firstFrameMs = performance.now();
        overlay.classList.add('hidden');
        fetchLater();
      }
    },
    gloamSaveWritten: persist,
    gloamFail: function (what) {
      if (what === 'webgl')
        fail('webgl', 'Gloamhollow could not start WebGL. Turn on hardware acceleration, ' +
             'or try another browser.');
      else
        fail(what, 'Gloamhollow could not start (' + what + '). Reload the page to try again.');
    },
    gloamEnded: function () {
      fail('ended', 'Gloamhollow has closed. Reload the page to play again.');
    },
    gloamAnalytics: function (line) {
      console.info('analytics: ' + line);
      try {
        const kept = (localStorage.getItem(analyticsKey) || '').split('\n').filter(Boolean);
        kept.push(line);
        localStorage.setItem(analyticsKey, kept.slice(-analyticsKept).join('\n') + '\n');
      } catch (e) { /* storage full or off: the console has it */ }
    },
    gloamCopy: function (text) {
      if (!navigator.clipboard || !navigator.clipboard.writeText) return false;
      navigator.clipboard.writeText(text).catch(function (e) {
        console.warn('share: the clipboard refused the text', e);
      });
      return true;
    },
    gloamOpenTab: function (url) {
      if (!/^https?:\/\/[^\s]+$/i.test(url)) return false;
      window.open(url, '_blank', 'noopener,noreferrer');
      return true;
    },
  };

  const script = document.createElement('script');
  script.src = 'gloamhollow.js';
  script.onerror = dataFailed;
  document.body.appendChild(script);
})();
