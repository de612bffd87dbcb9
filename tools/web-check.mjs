// Checks the browser build's platform behaviour in headless Chromium, for tools/web-check: each
// check prints "ok" or "FAILED" with what it saw, and any failure ends with status 1.
import { FirstFrame, Launch, Open, StartWith, StoredFile, WaitForLine } from "./web-page.mjs";

const [site, dueReminders] = process.argv.slice(2);
const browser = await Launch();
const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
let failures = 0;

async function Check(name, run) {
  const { context, page, log } = await Open(browser, phone);
  try {
    await run(page, log, context);
    console.log("ok      " + name);
  } catch (error) {
    ++failures;
    console.log("FAILED  " + name + ": " + error.message);
  } finally {
    await context.close();
  }
}

function Expect(condition, what) {
  if (!condition) throw new Error(what);
}

const ReadLocal = (page, path) => page.evaluate((path) => new TextDecoder().decode(window.velkar.FS.readFile(path)), path);

await Check("the saved game is kept across a reload", async (page) => {
  await page.goto(site);
  await FirstFrame(page);
  await page.waitForTimeout(1500);
  await page.reload();
  await FirstFrame(page);
  const prefs = JSON.parse(await ReadLocal(page, "/velkar/data/prefs.json"));
  Expect(prefs.ints.VelkarSessions === 2, "the second visit counts session " + prefs.ints.VelkarSessions);
});

// The page hidden as a browser hides a background tab: a hidden document that gets no animation
// frames at all. The game must see it, pause, and what it wrote then must reach IndexedDB.
await Check("a hidden page without animation frames pauses, and its files reach IndexedDB", async (page, log) => {
  await page.addInitScript(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.velkarHidden = false;
    window.requestAnimationFrame = (callback) => request((time) => {
      if (!window.velkarHidden) callback(time);
    });
  });
  await page.goto(site + "?verbose");
  await FirstFrame(page);
  await page.waitForTimeout(1500);
  await page.evaluate(() => {
    window.velkarHidden = true;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await WaitForLine(log, /Paused: the window was hidden/, 5);
  const until = Date.now() + 5000;
  let stored = "";
  while (Date.now() < until && !/Paused: the window was hidden/.test(stored)) {
    await page.waitForTimeout(250);
    stored = (await StoredFile(page, "/velkar/state/velkar.log")) || "";
  }
  Expect(/Paused: the window was hidden/.test(stored), "IndexedDB's copy of the log does not hold the pause");
});

// Asks for many writes at once, and at the hide and the close: IndexedDB sees one write at a time,
// and ends with what the game wrote last.
await Check("writes to IndexedDB come one at a time and end with the last files", async (page) => {
  await page.addInitScript(() => {
    window.velkarWrites = { open: 0, most: 0, count: 0 };
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode) {
      const t = transaction.apply(this, arguments);
      if (mode === "readwrite" && this.name === "/velkar") {
        const w = window.velkarWrites;
        w.most = Math.max(w.most, ++w.open);
        ++w.count;
        const done = () => --w.open;
        t.addEventListener("complete", done);
        t.addEventListener("abort", done);
      }
      return t;
    };
  });
  await page.goto(site);
  await FirstFrame(page);
  await page.waitForTimeout(1000);
  await page.evaluate(() => {
    const FS = window.velkar.FS;
    for (let i = 0; i < 40; ++i) {
      FS.writeFile("/velkar/data/probe.txt", "write " + i);
      window.velkar.velkarPersist();
      if (i % 10 === 0) window.dispatchEvent(new Event("pagehide"));
    }
  });
  await page.waitForTimeout(2000);
  const writes = await page.evaluate(() => window.velkarWrites);
  Expect(writes.most === 1, writes.most + " writes were open at once");
  const stored = await StoredFile(page, "/velkar/data/probe.txt");
  Expect(stored === "write 39", "IndexedDB holds " + JSON.stringify(stored));
  const prefs = await StoredFile(page, "/velkar/data/prefs.json");
  Expect(prefs === await ReadLocal(page, "/velkar/data/prefs.json"), "IndexedDB's preferences differ from the game's");
});

await Check("due reminders show in the game once each, and not again at the next visit", async (page, log) => {
  await StartWith(page, site, { "/velkar/data/reminders.json": dueReminders });
  log.length = 0;
  await page.goto(site + "?verbose");
  await FirstFrame(page);
  const count = () => log.filter((l) => /Reminder \d+ is shown in the game/.test(l)).length;
  const total = JSON.parse(dueReminders).reminders.length;
  const until = Date.now() + 6000 * total;
  while (Date.now() < until && count() < total) await page.waitForTimeout(250);
  Expect(count() === total, count() + " of " + total + " reminders were shown");
  Expect(log.some((l) => /Toast: /.test(l)), "no message was shown over the game");
  await page.waitForTimeout(1000);
  log.length = 0;
  await page.reload();
  await FirstFrame(page);
  await page.waitForTimeout(3000);
  Expect(count() === 0, "shown again: " + count());
  const stored = JSON.parse(await StoredFile(page, "/velkar/data/reminders.json"));
  Expect(stored.reminders.every((r) => r.shown), "IndexedDB keeps reminders not shown");
});

await Check("?from-notification= is checked as the flag is", async (page, log) => {
  await page.goto(site + "?from-notification=" + "x".repeat(65));
  await WaitForLine(log, /from-notification.*64 characters|64 characters.*from-notification/, 20);
  Expect(!(await page.evaluate(() => window.velkar && window.velkar.velkarFirstWait)), "the game started");
});

await browser.close();
process.exit(failures ? 1 : 0);
