// What tools/web-speed.mjs and tools/web-check.mjs share: headless Chromium kept off the network,
// pages whose console is gathered, and the saved game in IndexedDB, read and written as the page
// keeps it (one record per path of the data folder).
import { createRequire } from "node:module";

// playwright-core comes from the folder tools/web-node installs it into.
export const { chromium } = createRequire(process.env.VELKAR_NODE_MODULES + "/")("playwright-core");

export const BrowserArgs = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
                            "--no-first-run", "--autoplay-policy=no-user-gesture-required"];
if (process.getuid && process.getuid() === 0) BrowserArgs.push("--no-sandbox");

export function Launch() {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: BrowserArgs });
}

// Gathers the page's console (the game's log comes as warnings) and its uncaught errors.
export function Gather(page) {
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
  return log;
}

// A page of a context of its own: its own IndexedDB, cache and service worker.
export async function Open(browser, contextOptions) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  return { context, page, log: Gather(page) };
}

export async function WaitForLine(log, pattern, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const line = log.find((l) => pattern.test(l));
    if (line) return line;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error("no line " + pattern + " within " + seconds + " s; the log ends: " + log.slice(-5).join(" | "));
}

// The game has painted its first frame (the page notes the first wait after it).
export function FirstFrame(page) {
  return page.waitForFunction(() => window.velkar && window.velkar.velkarFirstWait, null, { timeout: 60000 });
}

export function PutFile(page, path, text) {
  return page.evaluate(([path, text]) => new Promise((done, failed) => {
    const open = indexedDB.open("/velkar");
    open.onerror = () => failed(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction(["FILE_DATA"], "readwrite");
      transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) }, path);
      transaction.oncomplete = () => { open.result.close(); done(); };
      transaction.onerror = () => failed(transaction.error);
    };
  }), [path, text]);
}

// The text IndexedDB holds for `path`, or null.
export function StoredFile(page, path) {
  return page.evaluate((path) => new Promise((done, failed) => {
    const open = indexedDB.open("/velkar");
    open.onerror = () => failed(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(path);
      get.onsuccess = () => {
        open.result.close();
        done(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      };
      get.onerror = () => failed(get.error);
    };
  }), path);
}

// A saved game given before the game starts: a first visit makes the folder, then the file is put.
export async function StartWith(page, site, files) {
  await page.goto(site + "?frames=1");
  await FirstFrame(page);
  await page.waitForTimeout(500);
  for (const [path, text] of Object.entries(files)) await PutFile(page, path, text);
}
