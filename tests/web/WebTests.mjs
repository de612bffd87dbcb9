// The browser build played in Chromium: each test opens the real page in a fresh browser context
// (its own IndexedDB, service worker and locks), drives it as a player would and reads what the
// game shows, stores and says. Prints one line a test and "N passed, M failed"; exits 1 on a failure.
// Usage: node WebTests.mjs --site DIR --modules NODE_MODULES --shots DIR [--desktop VELKAR] [NAME...]
// (--shots: where a failed test leaves its pages' screenshots).
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { Check, GamePage, LaunchChromium, Phone, StartServer, TestFailure, WaitFor } from "./Harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const options = { site: null, modules: null, desktop: null, shots: null, names: [] };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (["--site", "--modules", "--desktop", "--shots"].includes(a)) options[a.slice(2)] = process.argv[++i];
  else options.names.push(a);
}

const Sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Where the game's layout puts things, in canvas pixels of the 540 x 960 phone (half its units).
const Go = [92, 235, 143];
const Light = [237, 240, 247];
const Probes = {
  tutorialPlay: [270, 565],
  start: [270, 630],
  restart: [380, 635],
  leftHalf: [135, 700],
  rightHalf: [405, 700],
  adClose: [455, 37],
  pausedBar: [246, 404],
  adCloseTop: [455, 18],
  message: [270, 838],
};

function Near(pixel, colour, tolerance = 12) {
  return pixel.every((v, i) => Math.abs(v - colour[i]) <= tolerance);
}

// Waits for a green control; an interstitial ad that comes between screens, as on a phone, is
// closed with its close control as a player closes it.
async function WaitForGreen(game, probe, seconds, what) {
  await game.Until(async () => {
    if (Near(await game.Pixel(...probe), Go)) return true;
    if (Near(await game.Pixel(...Probes.adCloseTop), Light)) await game.page.touchscreen.tap(...Probes.adClose);
    return false;
  }, seconds, what);
}

// A finger held on the screen for `ms`, through the DevTools protocol's touch events.
async function Hold(game, [x, y], ms) {
  const cdp = await game.page.context().newCDPSession(game.page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  await Sleep(ms);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

async function ExpectExit(game, status, seconds) {
  const actual = await game.ExitStatus(seconds);
  Check(actual === status, `the game exited with status ${actual}, not ${status}:\n${game.Tail()}`);
}

const PrefsFile = "/velkar/data/prefs.json";
const LedgerFile = "/velkar/data/store-ledger.json";
const RemindersFile = "/velkar/data/reminders.json";

// Puts files into IndexedDB as the page keeps them (one record a path), for the next visit to load.
function PutStoredFiles(game, files) {
  return game.page.evaluate((files) => new Promise((ok, fail) => {
    const open = indexedDB.open("/velkar");
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction(["FILE_DATA"], "readwrite");
      for (const [path, text] of Object.entries(files)) {
        transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) }, path);
      }
      transaction.oncomplete = () => { open.result.close(); ok(); };
      transaction.onerror = () => fail(transaction.error);
    };
  }), files);
}

function Owed(ledger) {
  return ledger === null ? [] : JSON.parse(ledger).owed;
}

// The canvas as painted now, to tell whether the game still moves.
function Picture(game) {
  return game.page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0;
    for (let i = 0; i < data.length; i += 4) hash = (Math.imul(hash, 31) + data[i] + (data[i + 1] << 8) + (data[i + 2] << 16)) | 0;
    return hash;
  });
}

// What a hidden page looks like to the page's scripts. Headless Chromium keeps every page visible
// whatever is in front of it, so the hiding is told as the browser tells it.
function SetHidden(game, hidden) {
  return game.page.evaluate((hidden) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// At the first save of the game's files where the store owes a purchase (and, with `credited`,
// the game holds the pack's gems), keeps a copy of the data folder as it is then and stops the
// game's frames, as a page the browser is about to discard.
function CutAtSave(game, credited) {
  return game.page.evaluate(([ledgerFile, prefsFile, credited]) => {
    const m = window.velkar;
    const persist = m.velkarPersist;
    const read = (path) => {
      try {
        return JSON.parse(new TextDecoder().decode(m.FS.readFile(path)));
      } catch {
        return null;
      }
    };
    m.velkarPersist = () => {
      if (window.velkarCut !== undefined) return;
      const ledger = read(ledgerFile);
      const prefs = read(prefsFile);
      if (ledger && ledger.owed.length > 0 && (!credited || (prefs && prefs.ints.VelkarGemsAmount === 100))) {
        const files = {};
        for (const name of m.FS.readdir("/velkar/data")) {
          const path = "/velkar/data/" + name;
          if (m.FS.isFile(m.FS.stat(path).mode)) files[path] = m.FS.readFile(path);
        }
        window.velkarCut = files;
        // The frame loop waits for an animation frame or a timer, whichever comes first.
        window.requestAnimationFrame = () => 0;
        window.setTimeout = () => 0;
        return;
      }
      persist();
    };
  }, [LedgerFile, PrefsFile, credited]);
}

// Ends the page as a browser discards a tab: no handler of the page runs again, so the game can
// write nothing after the cut (closing would let it save once more as the page is hidden).
async function Discard(game) {
  const cdp = await game.page.context().newCDPSession(game.page);
  await Promise.race([cdp.send("Page.crash").catch(() => {}), Sleep(2000)]);
  await game.page.close();
}

// Puts the data folder back as it was at the cut and stores it in IndexedDB: what the next visit
// finds after a page closed at that moment. Answers the gems the saved game held then.
async function StoreCut(game) {
  // A write of the page's own that was under way finishes first.
  await Sleep(1000);
  return game.page.evaluate(() => new Promise((ok, fail) => {
    const m = window.velkar;
    for (const name of m.FS.readdir("/velkar/data")) {
      const path = "/velkar/data/" + name;
      if (m.FS.isFile(m.FS.stat(path).mode) && !(path in window.velkarCut)) m.FS.unlink(path);
    }
    for (const [path, contents] of Object.entries(window.velkarCut)) m.FS.writeFile(path, contents);
    const prefs = JSON.parse(new TextDecoder().decode(window.velkarCut["/velkar/data/prefs.json"]));
    m.FS.syncfs(false, (error) => (error ? fail(error) : ok(prefs.ints.VelkarGemsAmount || 0)));
  }));
}

const Tests = {
  // The first launch through a phone's touches; the script served beside the page checks each
  // screen the game reached and ends the game there, with status 3 on a screen it did not reach.
  async FirstLaunchPlaysByTouch({ open }) {
    const game = await open(Phone, "?seed=1&script=touch-first-launch.play");
    await game.WaitForFrames(1, 20);
    // The lesson asks for taps on either half; the splash before it takes none.
    await game.Until(async () => {
      if (Near(await game.Pixel(...Probes.tutorialPlay), Go)) return true;
      await game.page.touchscreen.tap(...Probes.leftHalf);
      await Sleep(300);
      await game.page.touchscreen.tap(...Probes.rightHalf);
      await Sleep(300);
      return false;
    }, 40, "the tutorial's PLAY button after taps on both halves");
    await game.page.touchscreen.tap(...Probes.tutorialPlay);
    await WaitForGreen(game, Probes.start, 30, "the start screen's PLAY");
    await game.page.touchscreen.tap(...Probes.start);
    await game.Until(async () => !Near(await game.Pixel(...Probes.start), Go), 10, "the run to begin");
    // Held to the left, the ball turns off the road.
    await Sleep(2000);
    await Hold(game, Probes.leftHalf, 4000);
    await WaitForGreen(game, Probes.restart, 60, "the game over screen's RESTART");
    await game.page.touchscreen.tap(...Probes.restart);
    await WaitForGreen(game, Probes.start, 30, "the start screen after the restart");
    await game.page.touchscreen.tap(...Probes.start);
    await ExpectExit(game, 0, 60);
  },

  // The same rasteriser paints the page and the desktop's off-screen picture: at the same seed and
  // frame they agree to the last bit, so no tolerance is allowed.
  async PictureMatchesTheDesktops({ open, desktop }) {
    Check(desktop, "no desktop game to compare with (--desktop)");
    const cases = [
      { what: "the tutorial", seed: 3, frames: 400, script: "still.play" },
      { what: "a run under the autopilot", seed: 5, frames: 1500, script: "autopilot.play" },
    ];
    for (const c of cases) {
      const scratch = mkdtempSync(join(tmpdir(), "velkar-picture-"));
      try {
        const png = join(scratch, "desktop.png");
        execFileSync(desktop, ["--headless", "--frames", String(c.frames), "--seed", String(c.seed), "--screenshot", png,
          "--window", "540x960", "--script", join(here, "plays", c.script), "--data-dir", join(scratch, "data")], {
          env: { ...process.env, LANG: "en_US.UTF-8", LANGUAGE: "", LC_ALL: "", SDL_AUDIODRIVER: "dummy", SDL_VIDEODRIVER: "dummy",
            ASAN_OPTIONS: "detect_leaks=0" },
          stdio: ["ignore", "ignore", "pipe"], timeout: 120000,
        });
        // A new installation on both sides.
        const game = await open({ ...Phone }, `?seed=${c.seed}&frames=${c.frames}&script=${c.script}`);
        await ExpectExit(game, 0, 120);
        const difference = await game.CompareLastFrame(readFileSync(png), 0);
        Check(!difference.error, `${c.what}: ${difference.error}`);
        Check(difference.share === 0,
          `${c.what}: ${(difference.share * 100).toFixed(2)} % of the pixels differ, by up to ${difference.largest}`);
        await game.page.close();
      } finally {
        rmSync(scratch, { recursive: true, force: true });
      }
    }
  },

  // Progress and the shop's purchases are in IndexedDB when the game ends, and the next visit
  // plays on from them.
  async ProgressAndPurchasesSurviveAReload({ open }) {
    const game = await open(Phone, "?script=progress.play");
    await ExpectExit(game, 0, 200);
    const saved = JSON.parse(await game.ReadGameFile(PrefsFile)).ints;
    await WaitFor(async () => {
      const stored = await game.ReadStoredFile(PrefsFile);
      return stored !== null && JSON.stringify(JSON.parse(stored).ints) === JSON.stringify(saved);
    }, 10, "the saved game in IndexedDB");
    await game.Goto("?script=progress-kept.play");
    await ExpectExit(game, 0, 60);
    const kept = JSON.parse(await game.ReadGameFile(PrefsFile)).ints;
    Check(kept.VelkarGemsAmount === saved.VelkarGemsAmount,
      `the gems were ${saved.VelkarGemsAmount} at the end of the visit and ${kept.VelkarGemsAmount} at the next`);
  },

  // A page discarded while the store delivers a pack, at two moments: the purchase written down and
  // the pack not yet credited, and the pack credited but not yet completed with the store. The next
  // visit credits it, and the one after does not credit it again.
  async PackDeliveredAsThePageClosesIsCreditedOnce({ open }) {
    const cuts = [
      { what: "written down", credited: false },
      { what: "credited", credited: true },
    ];
    for (const cut of cuts) {
      // A browser context of its own: a new installation.
      const phone = { ...Phone };
      const buying = await open(phone, "?script=buy-pack.play");
      await buying.WaitForFrames(1, 20);
      await CutAtSave(buying, cut.credited);
      await buying.Until(() => buying.page.evaluate(() => window.velkarCut !== undefined), 60, `the purchase ${cut.what}`);
      const gems = await StoreCut(buying);
      Check(gems === (cut.credited ? 100 : 0), `the saved game held ${gems} gems when the purchase was ${cut.what}`);
      await Discard(buying);
      for (const visit of ["first", "second"]) {
        const game = await open(phone, "?script=pack-credited.play");
        await ExpectExit(game, 0, 60);
        await WaitFor(async () => Owed(await game.ReadStoredFile(LedgerFile)).length === 0, 10,
          `no purchase owed after the ${visit} visit since the purchase was ${cut.what}`);
        await game.page.close();
      }
    }
  },

  // A page shows a due reminder over the game at the next visit; a tap on its message opens it as a
  // click on the desktop's notification does, so the start menu pays its gems, once.
  async TappedReminderPaysOnce({ open, desktop }) {
    Check(desktop, "no desktop game to make the saved game with (--desktop)");
    const scratch = mkdtempSync(join(tmpdir(), "velkar-reminders-"));
    const files = {};
    try {
      // A first launch long ago: its three reminders are all due. Its lesson counts as passed.
      execFileSync(desktop, ["--headless", "--frames", "1", "--data-dir", scratch, "--now", "2020-01-01T10:00:00"], {
        env: { ...process.env, SDL_AUDIODRIVER: "dummy", SDL_VIDEODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" },
        stdio: ["ignore", "ignore", "pipe"], timeout: 60000,
      });
      const prefs = JSON.parse(readFileSync(join(scratch, "data", "prefs.json"), "utf8"));
      prefs.ints.TutorialPassed = 1;
      files[PrefsFile] = JSON.stringify(prefs);
      files[RemindersFile] = readFileSync(join(scratch, "data", "reminders.json"), "utf8");
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
    const game = await open(Phone, "?frames=1");
    await ExpectExit(game, 0, 60);
    await PutStoredFiles(game, files);
    await game.Goto("?seed=1&verbose");
    // The first reminder (a day after the launch) pays nothing; the second (three days) pays 50 gems.
    await game.WaitForLine("Reminder 2 is shown in the game", 40);
    await game.page.touchscreen.tap(...Probes.message);
    await game.WaitForLine("A reminder was opened: FiftyGemsNotificationCallback", 10);
    const gems = async () => JSON.parse(await game.ReadGameFile(PrefsFile)).ints.VelkarGemsAmount || 0;
    await game.Until(async () => (await gems()) === 50, 30, "the reminder's 50 gems");
    await Sleep(2000);
    Check((await gems()) === 50, `${await gems()} gems after the reminder's 50`);
    const opened = game.lines.filter((l) => l.includes("A reminder was opened")).length;
    Check(opened === 1, `${opened} reminders opened by one tap`);
  },

  // One data folder, one game: a second tab says so and starts nothing, and starts once the
  // first tab is gone.
  async SecondTabIsRefused({ open }) {
    const first = await open(Phone, "?seed=1");
    await first.WaitForFrames(1, 20);
    const second = await open(Phone, "?seed=1");
    await second.page.waitForSelector("#message", { state: "visible", timeout: 10000 });
    const text = await second.page.textContent("#message");
    Check(/already open/.test(text), `the second tab says "${text}"`);
    await Sleep(2000);
    Check((await second.Frames()).count === 0, "the second tab painted game frames");
    Check(await second.page.evaluate(() => window.velkar === undefined), "the second tab started the game");
    await first.page.close();
    await second.Reload();
    await second.WaitForFrames(1, 20);
  },

  // A hidden page stills the game under the Paused card; shown again it stays paused until a tap.
  async HiddenPagePausesTheGame({ open }) {
    const game = await open(Phone, "?seed=2&autopilot");
    await game.WaitForFrames(600, 40);
    const moving = async (what) => {
      const before = await Picture(game);
      await Sleep(700);
      return (await Picture(game)) !== before;
    };
    Check(await moving(), "the game does not move before the page is hidden");
    await SetHidden(game, true);
    await Sleep(700);
    Check(!(await moving()), "the game goes on while the page is hidden");
    Check(Near(await game.Pixel(...Probes.pausedBar), [255, 255, 255], 20), "no Paused card over the hidden game");
    await SetHidden(game, false);
    await Sleep(700);
    Check(!(await moving()), "the game goes on by itself when the page is shown again");
    await game.page.touchscreen.tap(...Probes.start);
    await Sleep(500);
    Check(await moving(), "the game does not go on after a tap on the Paused card");
  },

  // Sound waits for the first tap, as the browser wants, and starts at it; before it the page is
  // silent without an error.
  async SoundStartsAtTheFirstTap({ open }) {
    const game = await open(Phone, "?seed=1");
    await WaitFor(() => game.audio.length > 0, 20, "the game's sound to open");
    await Sleep(1500);
    Check(game.audio.join() === "suspended", `the sound before a tap: ${game.audio.join(", ")}`);
    await game.page.touchscreen.tap(...Probes.leftHalf);
    await WaitFor(() => game.audio.includes("running") && game.audio.includes("callback"), 10,
      `the sound running and the game's sound callback called after a tap (${game.audio.join(", ")})`);
  },

  // After one visit the service worker holds the whole game: with the network off it starts and
  // plays (the autopilot passes the tutorial, which is saved).
  async PlaysOfflineAfterTheFirstVisit({ open }) {
    const game = await open(Phone, "?seed=2&autopilot");
    await game.WaitForFrames(1, 20);
    await game.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await game.page.context().setOffline(true);
    await game.Reload();
    Check(await game.page.evaluate(() => navigator.serviceWorker.controller !== null), "the reloaded page is not served by the worker");
    await game.WaitForFrames(1, 20);
    await game.Until(async () => {
      const prefs = await game.ReadGameFile(PrefsFile);
      return prefs !== null && JSON.parse(prefs).ints.TutorialPassed === 1;
    }, 60, "the tutorial passed offline");
  },
};

// Figures, not tests: how soon a first visit shows its first frame, and what it downloads.
async function Measure(browser, server) {
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext(Phone);
    try {
      const game = await GamePage.Open(context, server.url, "?seed=1");
      firsts.push((await game.WaitForFrames(1, 20)).first);
    } catch (error) {
      console.log("measure: " + error.message);
    }
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  let bytes = 0;
  for (const name of readdirSync(options.site)) bytes += gzipSync(readFileSync(join(options.site, name)), { level: 9 }).length;
  console.log(`measured: first frame ${firsts.map((t) => t.toFixed(0)).join(", ")} ms after a first visit's navigation;` +
    ` ${(bytes / 1e6).toFixed(2)} MB to download, every site file gzipped`);
}

async function Main() {
  const playwright = createRequire(join(options.modules, "..", "package.json"))("playwright-core");
  const server = await StartServer([options.site, join(here, "plays")]);
  const browser = await LaunchChromium(playwright);
  const names = options.names.length ? options.names : Object.keys(Tests);
  let passed = 0;
  let failed = 0;
  for (const name of names) {
    const test = Tests[name];
    if (!test) {
      console.log(`FAIL ${name}: no such test`);
      failed += 1;
      continue;
    }
    const contexts = [];
    const games = [];
    const open = async (settings, query) => {
      let context = contexts.find((c) => c.settings === settings);
      if (!context) {
        context = { settings, browser: await browser.newContext(settings) };
        contexts.push(context);
      }
      const game = await GamePage.Open(context.browser, server.url, query);
      games.push(game);
      return game;
    };
    const started = Date.now();
    let failure = null;
    try {
      await Promise.race([
        test({ open, games, server, browser, desktop: options.desktop }),
        Sleep(240000).then(() => { throw new TestFailure("the test did not end within 240 s"); }),
      ]);
      for (const game of games) {
        const errors = game.UnexpectedErrors();
        Check(errors.length === 0, "console errors:\n" + errors.join("\n"));
      }
    } catch (error) {
      failure = error instanceof TestFailure ? error.message : error.stack;
      // What the pages showed, for the one who reads the failure.
      for (const [i, game] of games.entries()) {
        const path = join(options.shots, `${name}-${i + 1}.png`);
        if (await game.page.screenshot({ path, timeout: 5000 }).then(() => true, () => false)) failure += `\n  screenshot: ${path}`;
      }
    }
    for (const context of contexts) await context.browser.close().catch(() => {});
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    if (failure) {
      failed += 1;
      console.log(`FAIL ${name} (${seconds} s): ${failure}`);
    } else {
      passed += 1;
      console.log(`ok   ${name} (${seconds} s)`);
    }
  }
  await Measure(browser, server);
  await browser.close();
  await server.close();
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

Main().then((status) => process.exit(status), (error) => {
  console.log(error.stack);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
