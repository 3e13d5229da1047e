// The page around the game's module: loading progress, the saved game's IndexedDB folder, the
// first-tap duties phones ask for (fullscreen, landscape, sound, motion permission), offline play.
"use strict";

(function () {
  const status = document.getElementById("status");
  const fill = document.getElementById("fill");
  const loading = document.getElementById("loading");
  const message = document.getElementById("message");
  const notice = document.getElementById("notice");

  function showMessage(text) {
    loading.style.display = "none";
    message.textContent = text;
    message.style.display = "flex";
  }

  let noticeTold = false;
  function tellOnce(text) {
    if (noticeTold) return;
    noticeTold = true;
    notice.textContent = text;
    notice.style.display = "block";
    setTimeout(() => { notice.style.display = "none"; }, 8000);
  }

  // The game's worker threads share the page's memory, which the browser allows only to a page
  // isolated from other origins (served with the COOP and COEP headers, over https or on localhost).
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer === "undefined") {
    showMessage("This page must be served with cross-origin isolation (the headers " +
                "Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp, " +
                "over https) for the game to run. See the README's web section.");
    return;
  }

  // Phones keep sound closed until a gesture: every audio context the module makes is resumed on
  // the first touch, click or key.
  const contexts = [];
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Base = self[name];
    if (!Base) continue;
    self[name] = function (...args) {
      const context = new Base(...args);
      contexts.push(context);
      return context;
    };
    self[name].prototype = Base.prototype;
  }

  let firstGestureDone = false;
  function firstGesture() {
    for (const context of contexts) {
      if (context.state !== "running") context.resume().catch(() => {});
    }
    if (firstGestureDone) return;
    firstGestureDone = true;
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" }).then(() => {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
      }).catch(() => {});
    }
    // Some phones give orientation events only after the player allows them, asked on a tap.
    if (self.DeviceOrientationEvent && typeof DeviceOrientationEvent.requestPermission === "function") {
      DeviceOrientationEvent.requestPermission().catch(() => {});
    }
  }
  for (const type of ["touchend", "mouseup", "keydown"]) {
    window.addEventListener(type, firstGesture, { capture: true, passive: true });
  }

  // The saved game's folder, kept in IndexedDB: read back before the game starts, carried back
  // after each commit (the module asks) and when the page is hidden or closed.
  const store = {
    persistent: false,
    busy: false,
    // Copies that reached IndexedDB: the tests wait on it before they reload.
    copies: 0,
    waiting: [],
    // Carries the folder to IndexedDB; done(ok) is called once a copy begun after this call ends.
    sync(done) {
      if (done) this.waiting.push(done);
      if (!this.persistent) {
        this.finish(this.waiting.splice(0), true);
        return;
      }
      if (this.busy) { this.again = true; return; }
      this.busy = true;
      const answering = this.waiting.splice(0);
      FS.syncfs(false, (error) => {
        this.busy = false;
        if (!error) this.copies++;
        if (error) {
          console.warn("saving to IndexedDB failed:", error);
          tellOnce("Progress could not be saved in this browser (storage full?). It lasts this session only.");
        }
        this.finish(answering, !error);
        if (this.again || this.waiting.length) { this.again = false; this.sync(null); }
      });
    },
    finish(callbacks, ok) { for (const done of callbacks) done(ok); },
  };
  function mountStore() {
    FS.mkdir("/data");
    let idb = null;
    try { idb = self.indexedDB; } catch (e) { idb = null; }
    if (!idb) return;
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("saved-game");
    FS.syncfs(true, (error) => {
      store.persistent = !error;
      if (error) console.warn("IndexedDB refused:", error);
      removeRunDependency("saved-game");
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) store.sync(null); });
  window.addEventListener("pagehide", () => store.sync(null));

  // The tests' way through a level, as the desktop's --autopilot: ?autopilot&levels=N. The address
  // drops it at once, so a reload is the player's own game again.
  const query = new URLSearchParams(location.search);
  const gameArguments = [];
  if (query.has("autopilot")) {
    gameArguments.push("--autopilot");
    if (query.has("levels")) gameArguments.push("--levels", query.get("levels"));
    history.replaceState(null, "", location.pathname);
  }

  self.Module = {
    arguments: gameArguments,
    canvas: document.getElementById("canvas"),
    offroadStore: store,
    preRun: [mountStore],
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
        status.textContent = "Loading…";
      } else if (text) {
        status.textContent = text;
      }
    },
    onGameEvent(name) {
      if (name === "first-frame") {
        loading.style.display = "none";
        self.offroadFirstFrame = performance.now();
      } else if (name === "store-unavailable") {
        tellOnce("This browser keeps no saved games for this page (private mode?): progress lasts this session only.");
      } else if (name === "no-gl") {
        showMessage("This browser offers no WebGL 2, which the game draws with.");
      }
    },
    onAbort() { showMessage("The game stopped. Reload the page to start again."); },
  };

  const script = document.createElement("script");
  script.src = "offroad.js";
  script.onerror = () => showMessage("The game could not be loaded.");
  document.body.appendChild(script);

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("service_worker.js").catch((e) => console.warn("no offline copy:", e));
  }
})();
