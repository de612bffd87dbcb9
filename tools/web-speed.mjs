// Drives the browser build in headless Chromium for tools/web-speed: a level-10 autopilot play at
// the desktop's window size, the same play on a phone's screen at a quarter of the CPU, the load
// to the first frame, the installability and a start with the network off. Prints one JSON object.
import { BrowserArgs, FirstFrame, Gather, Launch, Open, StartWith, WaitForLine, chromium } from "./web-page.mjs";

const [site, levelTenPrefs, playFrames, throttledFrames, profile] = process.argv.slice(2);
const browser = await Launch();
const result = {};
const FrameLine = /Frame times: (\d+) frames in ([\d.]+) s \(([\d.]+) a second\); work median ([\d.]+) ms, 99th percentile ([\d.]+) ms, longest ([\d.]+) ms; after the first second (\d+) intervals over 33 ms, the longest ([\d.]+) ms at ([\d.]+) s(?:; \d+ presented: painting median ([\d.]+) ms, 99th percentile ([\d.]+) ms; hand-over median ([\d.]+) ms, 99th percentile ([\d.]+) ms)?/;

function Parse(line) {
  const m = FrameLine.exec(line);
  if (!m) return null;
  const n = m.slice(1).map(Number);
  return { frames: n[0], seconds: n[1], perSecond: n[2], workMedianMs: n[3], work99thMs: n[4], workLongestMs: n[5],
           intervalsOver33Ms: n[6], longestIntervalMs: n[7], longestIntervalAtS: n[8],
           paintMedianMs: n[9], paint99thMs: n[10], handOverMedianMs: n[11], handOver99thMs: n[12] };
}

async function Play(contextOptions, frames, throttle) {
  const { context, page, log } = await Open(browser, contextOptions);
  await StartWith(page, site, { "/velkar/data/prefs.json": levelTenPrefs });
  const cdp = await context.newCDPSession(page);
  if (throttle) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  log.length = 0;
  await page.goto(site + "?autopilot&verbose&seed=7&frames=" + frames);
  await FirstFrame(page);
  const canvas = await page.evaluate(() => { const c = document.getElementById("canvas"); return c.width + "x" + c.height; });
  const line = await WaitForLine(log, /Frame times:/, frames / 60 * 4 + 120);
  await context.close();
  return { ...Parse(line), canvas };
}

// Navigation to the first painted frame, with nothing cached, then again from the offline copy. A
// browser's own profile, not a private one, since Chromium installs nothing from a private window.
async function Load(profile) {
  const context = await chromium.launchPersistentContext(profile, { executablePath: "/usr/bin/chromium", args: BrowserArgs,
                                                                   viewport: { width: 540, height: 960 } });
  const page = context.pages()[0] || await context.newPage();
  const log = Gather(page);
  await page.goto(site);
  await FirstFrame(page);
  const cold = await page.evaluate(() => window.velkar.velkarFirstWait);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(page);
  const installability = await cdp.send("Page.getInstallabilityErrors");
  const manifest = await cdp.send("Page.getAppManifest");
  await context.setOffline(true);
  log.length = 0;
  await page.reload();
  await FirstFrame(page);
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
