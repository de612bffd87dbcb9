// The page around the browser build: it holds the one lock a data folder has, loads the player's
// files from IndexedDB before the game starts, writes them back at the game's save points and when
// the page is hidden or closed, and turns the address's options into the game's flags.
"use strict";

(function () {
  const DataDir = "/velkar";
  const canvas = document.getElementById("canvas");
  const message = document.getElementById("message");

  // The page's own few words, in the browser's language; the game's texts come from its catalogue.
  const Words = {
    en: { elsewhere: "Velkar is already open in another tab or window.", failed: "Velkar could not start." },
    de: { elsewhere: "Velkar ist schon in einem anderen Tab oder Fenster geöffnet.", failed: "Velkar konnte nicht starten." },
    es: { elsewhere: "Velkar ya está abierto en otra pestaña o ventana.", failed: "Velkar no pudo iniciarse." },
    ja: { elsewhere: "Velkar は別のタブかウィンドウで開いています。", failed: "Velkar を起動できませんでした。" },
    ko: { elsewhere: "Velkar가 이미 다른 탭이나 창에서 열려 있습니다.", failed: "Velkar를 시작할 수 없습니다." },
    th: { elsewhere: "Velkar เปิดอยู่ในแท็บหรือหน้าต่างอื่นแล้ว", failed: "ไม่สามารถเริ่ม Velkar ได้" },
  };
  const words = Words[(navigator.language || "en").slice(0, 2).toLowerCase()] || Words.en;

  function say(text) {
    canvas.style.display = "none";
    message.textContent = text;
    message.style.display = "flex";
  }

  // The address's options, checked by the game's own flag parser as on the desktop.
  function Arguments(search) {
    const query = new URLSearchParams(search);
    const args = ["--data-dir", DataDir];
    for (const name of ["seed", "language", "from-notification", "frames"]) {
      if (query.has(name)) args.push("--" + name, query.get(name));
    }
    if (query.has("autopilot")) args.push("--autopilot");
    if (query.has("verbose")) args.push("--verbose");
    return { args, script: query.get("script") };
  }

  // The data folder goes to IndexedDB as IDBFS keeps it (one record per path, under the folder's
  // database), so that the next visit's load finds it. Each write copies every changed file at
  // the moment it starts, between two of the game's frames, when the game's files are whole, and
  // puts them in one transaction: a tab closed or crashed during it leaves the copy before it.
  // One write at a time; asks made during one are served by a single write after it.
  const StoreName = "FILE_DATA";
  let writing = false;
  let again = false;
  let module = null;
  // Path -> what IndexedDB holds of it: the file's node and modification time, so that only changed
  // files are written. A file the game replaces comes as a new node, even within the millisecond.
  const stored = new Map();

  function LocalFiles(FS) {
    const files = new Map();
    const folders = [DataDir];
    while (folders.length) {
      const folder = folders.pop();
      for (const name of FS.readdir(folder)) {
        if (name === "." || name === "..") continue;
        const path = folder + "/" + name;
        const stat = FS.stat(path);
        files.set(path, { stat, node: FS.lookupPath(path).node });
        if (FS.isDir(stat.mode)) folders.push(path);
      }
    }
    return files;
  }

  function Persist() {
    if (!module) return;
    if (writing) {
      again = true;
      return;
    }
    const FS = module.FS;
    const changed = [];
    let files;
    try {
      files = LocalFiles(FS);
      for (const [path, { stat, node }] of files) {
        const known = stored.get(path);
        if (known && known.node === node && known.time === stat.mtime.getTime()) continue;
        const entry = { timestamp: stat.mtime, mode: stat.mode };
        if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
        else if (!FS.isDir(stat.mode)) continue;
        changed.push([path, entry, node]);
      }
    } catch (error) {
      console.warn("velkar: the saved game could not be copied for IndexedDB", error);
      return;
    }
    const gone = [...stored.keys()].filter((path) => !files.has(path));
    if (!changed.length && !gone.length) return;
    writing = true;
    const finish = (error) => {
      writing = false;
      if (error) console.warn("velkar: the saved game could not be written to IndexedDB", error);
      if (again) {
        again = false;
        Persist();
      }
    };
    module.IDBFS.getDB(DataDir, (error, db) => {
      if (error) return finish(error);
      let transaction;
      try {
        transaction = db.transaction([StoreName], "readwrite");
        const store = transaction.objectStore(StoreName);
        for (const [path, entry] of changed) store.put(entry, path);
        for (const path of gone) store.delete(path);
      } catch (failure) {
        if (transaction) transaction.abort();
        return finish(failure);
      }
      transaction.oncomplete = () => {
        for (const [path, entry, node] of changed) stored.set(path, { node, time: entry.timestamp.getTime() });
        for (const path of gone) stored.delete(path);
        finish(null);
      };
      transaction.onabort = () => finish(transaction.error || new Error("the write was abandoned"));
    });
  }

  // The game asks in the middle of a save; the copy is taken once the frame has given the thread
  // back. A message, unlike a timer, is not held back in a hidden page.
  const soon = new MessageChannel();
  let persistAsked = false;
  soon.port1.onmessage = () => {
    persistAsked = false;
    Persist();
  };
  function PersistSoon() {
    if (persistAsked) return;
    persistAsked = true;
    soon.port2.postMessage(0);
  }

  // Resolves with the game's exit status when its main ends, for a test driving the page.
  let exited;
  window.velkarExit = new Promise((resolve) => { exited = resolve; });

  async function Start() {
    const { args, script } = Arguments(location.search);
    let scriptText = null;
    if (script !== null) {
      // A play script served beside the page, by a plain name only.
      if (!/^[A-Za-z0-9_-]{1,64}\.play$/.test(script)) throw new Error("a script is named NAME.play");
      const response = await fetch(script, { cache: "no-store" });
      if (!response.ok) throw new Error("no script " + script);
      scriptText = await response.text();
      args.push("--script", "/tmp/" + script);
    }
    module = await createVelkar({
      canvas,
      velkarPersist: PersistSoon,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      preRun: [(m) => {
        m.ENV.VELKAR_ASSETS = "/assets";
        m.ENV.LANG = (navigator.language || "en").replace("-", "_") + ".UTF-8";
        m.FS.mkdir(DataDir);
        m.FS.mount(m.IDBFS, {}, DataDir);
        m.addRunDependency("velkar-files");
        m.FS.syncfs(true, (error) => {
          if (error) {
            console.warn("velkar: the saved game could not be read from IndexedDB", error);
          } else {
            // Loaded files carry their stored times: only what changes after this is written.
            for (const [path, { stat, node }] of LocalFiles(m.FS)) stored.set(path, { node, time: stat.mtime.getTime() });
          }
          m.removeRunDependency("velkar-files");
        });
        if (scriptText !== null) m.FS.writeFile(args[args.length - 1], scriptText);
      }],
      onExit: (status) => {
        Persist();
        exited(status);
      },
    });
    window.velkar = module;
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") Persist();
    });
    window.addEventListener("pagehide", Persist);
    module.velkarMain(args);
  }

  // A second tab of the same game would play on the same saved game: it says so and starts nothing.
  function WithLock(run) {
    if (!navigator.locks) return run();
    return navigator.locks.request("velkar-data", { ifAvailable: true }, async (lock) => {
      if (!lock) {
        say(words.elsewhere);
        return;
      }
      await run();
      // Held for as long as the page lives.
      await new Promise(() => {});
    });
  }

  const fullscreen = document.getElementById("fullscreen");
  // A touch steers the ball: it never scrolls, zooms or pulls the page to refresh.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"]) {
    document.addEventListener(type, (e) => {
      if (e.cancelable && e.target !== fullscreen) e.preventDefault();
    }, { passive: false });
  }
  // A tap starts the sound. The runtime resumes it at a touch's start, which is too early for the
  // browser to allow, and at a mouse press, which a touch whose default is prevented never brings.
  document.addEventListener("touchend", () => {
    const audio = module && module.SDL2 && module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  });
  if (document.fullscreenEnabled) {
    fullscreen.style.display = "block";
    fullscreen.addEventListener("click", () => {
      if (document.fullscreenElement) document.exitFullscreen(); else document.documentElement.requestFullscreen();
      canvas.focus();
    });
  }
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn("velkar: no offline copy", error));
  }
  WithLock(Start).catch((error) => {
    console.error("velkar:", error);
    say(words.failed);
  });
})();
