// What the browser tests stand on: a static server of our own for the site and the test scripts,
// Chromium launched from the machine's own installation, and a page of the game watched for its
// frames, its log lines, its exit status and every console error.
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { extname, join, normalize, resolve } from "node:path";

const ContentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".play": "text/plain; charset=utf-8",
};

// Console errors a test may meet without a fault, as patterns; any other fails the test. None so
// far: the game logs to console.warn, and offline every file comes from the service worker's cache.
export const ExpectedConsoleErrors = [];

// Serves the files of `folders` (the first that has a path wins) on 127.0.0.1 at a free port.
export async function StartServer(folders) {
  const roots = folders.map((f) => resolve(f));
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const relative = path.endsWith("/") ? path + "index.html" : path;
    for (const root of roots) {
      const file = join(root, relative);
      if (!file.startsWith(root + "/") || !existsSync(file) || !statSync(file).isFile()) continue;
      response.writeHead(200, {
        "Content-Type": ContentTypes[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      response.end(readFileSync(file));
      return;
    }
    response.writeHead(404, { "Content-Type": "text/plain" });
    response.end("not found");
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", ok);
  });
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((ok) => server.close(ok)) };
}

export function ChromiumPath() {
  if (process.env.VELKAR_CHROMIUM) return process.env.VELKAR_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim() || "/usr/bin/chromium";
  } catch {
    return "/usr/bin/chromium";
  }
}

export async function LaunchChromium(playwright) {
  const args = [
    // Keeps the browser off the network but for our own server.
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    // As a browser a player has: sound waits for a gesture on the page.
    "--autoplay-policy=document-user-activation-required",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return playwright.chromium.launch({ executablePath: ChromiumPath(), args, timeout: 30000 });
}

// A phone's portrait screen in the game's own proportions, one canvas pixel a CSS pixel.
export const Phone = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

export class TestFailure extends Error {}

export function Check(condition, what) {
  if (!condition) throw new TestFailure(what);
}

// Polls `probe` (an async function) until it returns something truthy; fails after `seconds`.
export async function WaitFor(probe, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new TestFailure(`${what}: not within ${seconds} s`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

// Watches the page from inside without a call from the test, since a call from the test counts as
// a gesture of the user and would let sound start by itself. Counts the canvas's frames as the game
// paints them (through putImageData) and when the first came, in milliseconds since the navigation
// began; with ?frames= in the address keeps a copy of the last one, since the canvas is emptied when
// the game ends; says on the console when the game ends, and what its sound does.
function WatchPage() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  const keepLast = new URLSearchParams(location.search).has("frames");
  window.velkarFrames = { count: 0, first: null };
  window.velkarLastFrame = null;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const frames = window.velkarFrames;
    if (frames.first === null) frames.first = performance.now();
    frames.count += 1;
    if (keepLast) window.velkarLastFrame = new ImageData(new Uint8ClampedArray(image.data), image.width, image.height);
    return put.call(this, image, ...rest);
  };
  window.addEventListener("load", () => {
    if (window.velkarExit) window.velkarExit.then((status) => console.log("velkar-test: exit " + status));
  });
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) {
      super(...args);
      console.log("velkar-test: audio " + this.state);
      this.addEventListener("statechange", () => console.log("velkar-test: audio " + this.state));
      const create = this.createScriptProcessor.bind(this);
      this.createScriptProcessor = (...shape) => {
        const node = create(...shape);
        let told = false;
        Object.defineProperty(node, "onaudioprocess", {
          set: (handler) => node.addEventListener("audioprocess", (event) => {
            if (!told) console.log("velkar-test: audio callback");
            told = true;
            handler.call(node, event);
          }),
        });
        return node;
      };
    }
  };
}

// One page of the game: its console lines, the errors among them, and helpers to read it.
export class GamePage {
  constructor(page, base) {
    this.page = page;
    this.base = base;
    this.lines = [];
    this.errors = [];
    this.audio = [];
    page.on("console", (message) => {
      const text = message.text();
      this.lines.push(text);
      if (message.type() === "error") this.errors.push(text);
      const exit = /^velkar-test: exit (-?\d+)$/.exec(text);
      if (exit) this.status = Number(exit[1]);
      const audio = /^velkar-test: audio (\w+)$/.exec(text);
      if (audio) this.audio.push(audio[1]);
    });
    page.on("pageerror", (error) => this.errors.push("page error: " + error.message));
  }

  static async Open(context, base, query = "") {
    const page = await context.newPage();
    await page.addInitScript(WatchPage);
    const game = new GamePage(page, base);
    await game.Goto(query);
    return game;
  }

  async Goto(query) {
    this.status = undefined;
    this.audio = [];
    await this.page.goto(this.base + query, { waitUntil: "load", timeout: 30000 });
  }

  async Reload() {
    this.status = undefined;
    this.audio = [];
    await this.page.reload({ waitUntil: "load", timeout: 30000 });
  }

  // Like WaitFor, but fails at once, with the game's last lines, when the game has ended meanwhile.
  Until(probe, seconds, what) {
    return WaitFor(async () => {
      if (this.status !== undefined) throw new TestFailure(`${what}: the game ended (status ${this.status}) first:\n${this.Tail()}`);
      return probe();
    }, seconds, what);
  }

  Frames() {
    return this.page.evaluate(() => window.velkarFrames);
  }

  async WaitForFrames(count, seconds) {
    return this.Until(async () => {
      const frames = await this.Frames();
      return frames.count >= count && frames;
    }, seconds, `${count} frames of the game`);
  }

  // The game's exit status, once its main has ended.
  async ExitStatus(seconds) {
    await WaitFor(() => this.status !== undefined, seconds, "the end of the game's main");
    return this.status;
  }

  WaitForLine(text, seconds) {
    return WaitFor(() => this.lines.some((l) => l.includes(text)), seconds, `the log line "${text}"`);
  }

  // A file of the game's data folder as the game sees it; null when there is none.
  ReadGameFile(path) {
    return this.page.evaluate((p) => {
      try {
        return new TextDecoder().decode(window.velkar.FS.readFile(p));
      } catch {
        return null;
      }
    }, path);
  }

  // A file as the page has stored it in IndexedDB (what the next visit loads); null when none.
  ReadStoredFile(path) {
    return this.page.evaluate((p) => new Promise((ok, fail) => {
      const open = indexedDB.open("/velkar");
      open.onerror = () => fail(open.error);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains("FILE_DATA")) return ok(null);
        const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(p);
        get.onsuccess = () => ok(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => fail(get.error);
      };
    }), path);
  }

  // The colour of one canvas pixel, [r, g, b].
  Pixel(x, y) {
    return this.page.evaluate(([x, y]) => {
      const canvas = document.getElementById("canvas");
      return Array.from(canvas.getContext("2d").getImageData(x, y, 1, 1).data.slice(0, 3));
    }, [x, y]);
  }

  // How the last frame the page painted differs from a PNG picture (its bytes): the share of pixels
  // with a channel off by more than `tolerance`, and the largest difference of a channel.
  CompareLastFrame(png, tolerance) {
    return this.page.evaluate(async ([bytes, tolerance]) => {
      const frame = window.velkarLastFrame;
      if (!frame) return { error: "no frame was painted" };
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }),
        { colorSpaceConversion: "none", premultiplyAlpha: "none" });
      if (bitmap.width !== frame.width || bitmap.height !== frame.height) {
        return { error: `sizes differ: ${frame.width} x ${frame.height} painted, ${bitmap.width} x ${bitmap.height} expected` };
      }
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      const expected = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      let off = 0;
      let largest = 0;
      for (let i = 0; i < expected.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(expected[i + c] - frame.data[i + c]));
        largest = Math.max(largest, worst);
        if (worst > tolerance) off += 1;
      }
      return { share: off / (expected.length / 4), largest };
    }, [Array.from(png), tolerance]);
  }

  // Console errors that are not in the expected list.
  UnexpectedErrors() {
    return this.errors.filter((e) => !ExpectedConsoleErrors.some((pattern) => pattern.test(e)));
  }

  Tail(count = 30) {
    return this.lines.slice(-count).join("\n");
  }
}
