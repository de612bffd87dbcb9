// Drives the browser build in headless Chromium for tools/web-speed: a level-10 autopilot play at
// the desktop's window size, the same play on a phone's screen at a quarter of the CPU, the load
// to the first frame, the installability and a start with the network off. Prints one JSON object.
import { createRequire } from "node:module";

// playwright-core comes from the folder tools/web-speed installs it into.
const { chromium } = createRequire(process.env.VELKAR_NODE_MODULES + "/")("playwright-core");

const [site, levelTenPrefs, playFrames, throttledFrames, profile] = process.argv.slice(2);
const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
              "--autoplay-policy=no-user-gesture-required"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args });
const result = {};
const FrameLine = /Frame times: (\d+) frames in ([\d.]+) s \(([\d.]+) a second\); work median ([\d.]+) ms, 99th percentile ([\d.]+) ms, longest ([\d.]+) ms; after the first second (\d+) intervals over 33 ms, the longest ([\d.]+) ms at ([\d.]+) s/;

function Parse(line) {
  const m = FrameLine.exec(line);
  if (!m) return null;
  const n = m.slice(1).map(Number);
  return { frames: n[0], seconds: n[1], perSecond: n[2], workMedianMs: n[3], work99thMs: n[4], workLongestMs: n[5],
           intervalsOver33Ms: n[6], longestIntervalMs: n[7], longestIntervalAtS: n[8] };
}

// A page of its own context (its own IndexedDB and cache), with the game's log gathered.
async function Open(contextOptions) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
  return { context, page, log };
}

async function WaitForLine(log, pattern, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const line = log.find((l) => pattern.test(l));
    if (line) return line;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error("no line " + pattern + " within " + seconds + " s; the log ends: " + log.slice(-5).join(" | "));
}

// The saved game of a player at level 10, written where the page loads it from before the game starts.
async function StartAtLevelTen(page) {
  await page.goto(site + "?frames=1");
  await page.waitForFunction(() => window.velkar && window.velkar.velkarFirstWait, null, { timeout: 60000 });
  await page.waitForTimeout(500);
  await page.evaluate((text) => new Promise((done, failed) => {
    const open = indexedDB.open("/velkar");
    open.onerror = () => failed(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction(["FILE_DATA"], "readwrite");
      transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(text) },
                                                "/velkar/data/prefs.json");
      transaction.oncomplete = () => { open.result.close(); done(); };
      transaction.onerror = () => failed(transaction.error);
    };
  }), levelTenPrefs);
}

async function Play(contextOptions, frames, throttle) {
  const { context, page, log } = await Open(contextOptions);
  await StartAtLevelTen(page);
  const cdp = await context.newCDPSession(page);
  if (throttle) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  log.length = 0;
  await page.goto(site + "?autopilot&verbose&seed=7&frames=" + frames);
  await page.waitForFunction(() => window.velkar && window.velkar.velkarFirstWait, null, { timeout: 60000 });
  const canvas = await page.evaluate(() => { const c = document.getElementById("canvas"); return c.width + "x" + c.height; });
  const line = await WaitForLine(log, /Frame times:/, frames / 60 * 4 + 120);
  await context.close();
  return { ...Parse(line), canvas };
}

// Navigation to the first painted frame, with nothing cached, then again from the offline copy. A
// browser's own profile, not a private one, since Chromium installs nothing from a private window.
async function Load(profile) {
  const context = await chromium.launchPersistentContext(profile, { executablePath: "/usr/bin/chromium", args,
                                                                   viewport: { width: 540, height: 960 } });
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
  await page.goto(site);
  await page.waitForFunction(() => window.velkar && window.velkar.velkarFirstWait, null, { timeout: 60000 });
  const cold = await page.evaluate(() => window.velkar.velkarFirstWait);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(page);
  const installability = await cdp.send("Page.getInstallabilityErrors");
  const manifest = await cdp.send("Page.getAppManifest");
  await context.setOffline(true);
  log.length = 0;
  await page.reload();
  await page.waitForFunction(() => window.velkar && window.velkar.velkarFirstWait, null, { timeout: 60000 });
  const offline = await page.evaluate(() => window.velkar.velkarFirstWait);
  const errors = log.filter((l) => /^pageerror|Failed to load/.test(l));
  await context.close();
  return { coldMs: cold, offlineMs: offline, offlineErrors: errors,
           installabilityErrors: installability.installabilityErrors.map((e) => e.errorId),
           manifestErrors: (manifest.errors || []).map((e) => e.message) };
}

result.load = await Load(profile);
result.desktopSize = await Play({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 }, Number(playFrames), 0);
result.phoneThrottled = await Play({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true },
                                   Number(throttledFrames), 4);
await browser.close();
console.log(JSON.stringify(result));
