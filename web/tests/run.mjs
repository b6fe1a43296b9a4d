// The browser tests of the web build: Debian's chromium, headless, driven by
// playwright-core against the page served on 127.0.0.1.
//
//   node web/tests/run.mjs [SITE_DIR] [NAME_FILTER]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import {
  classes, decodePNG, differing, dump, findChain, firstFrame, mouseTap, openGame, readGolden,
  startRound, touchDrag, touchTap, waitForDump,
} from './game.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.argv[2] || path.join(root, 'build-web/game/site');
const filter = process.argv[3] || '';
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

function check(ok, what) {
  if (!ok) throw new Error(what);
}

test('first frame draws and matches the native splash golden', async ({ browser, url }) => {
  const { page, errors } = await openGame(browser, url);
  await page.waitForTimeout(800);
  const shot = await decodePNG(page, await page.locator('#canvas').screenshot());
  const colours = new Set();
  for (let i = 0; i < shot.data.length; i += 4 * 97) colours.add(shot.data.slice(i, i + 3).join());
  check(colours.size > 50, `the canvas is nearly blank (${colours.size} colours)`);
  const golden = await decodePNG(page, readGolden(root, 'screens_splash.png'));
  const diff = differing(shot, golden, 16);
  check(diff <= 0.005, `${(diff * 100).toFixed(2)} % of the pixels differ from screens_splash.png`);
  check(errors.length === 0, `page errors: ${errors.join('; ')}`);
});

test('a phone-sized page fills the screen at its pixel ratio and takes the 2x pictures later', async ({ browser, url }) => {
  const { page, errors } = await openGame(browser, url, { touch: true, viewport: { width: 390, height: 844 }, scale: 3 });
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, scroll: document.scrollingElement.scrollHeight, inner: innerHeight };
  });
  check(size.w === 1170 && size.h === 2532, `canvas ${size.w}x${size.h} at pixel ratio 3`);
  check(size.scroll <= size.inner, 'the page scrolls');
  await page.waitForFunction(() => window.gloam.densePack, null, { timeout: 20000 });
  const log = (await page.evaluate(() => window.gloam.log.map((l) => l[1]))).join('\n');
  check(log.includes('window: 2x pack'), 'the window did not choose the 2x pack');
  check(!log.includes('no matching 2x picture'), 'an image has no matching 2x picture');
  check(errors.length === 0, `page errors: ${errors.join('; ')}`);
});

test('Play with a mouse click starts a round', async ({ browser, url }) => {
  const { page } = await openGame(browser, url);
  const d = await startRound(page, mouseTap);
  check(d.record.global_Life === 9, `lives after Play: ${d.record.global_Life}`);
});

test('Play by touch, and a chain dragged by touch clears and scores', async ({ browser, url }) => {
  const { page } = await openGame(browser, url, { touch: true });
  const d = await startRound(page, touchTap);
  const chain = findChain(d);
  check(chain, 'no chain of three on the board');
  await touchDrag(page, chain);
  const after = await waitForDump(page, (e) => e.round.roundMatchCount === 1, 'the chain to clear');
  check(after.round.roundScore > 0, `score after the chain: ${after.round.roundScore}`);
});

test('a link opens in a new tab and its analytics event stays in local storage', async ({ browser, url }) => {
  const { page, context } = await openGame(browser, url);
  // The tab's address answers here: nothing leaves the machine.
  await context.route('https://gloamhollow.example/**', (r) => r.fulfill({ status: 200, body: 'ok' }));
  await waitForDump(page, (d) => classes(d).has('MenuLayer'), 'the menu');
  await page.waitForTimeout(600);
  const opened = context.waitForEvent('page', { timeout: 10000 });
  await mouseTap(page, 42, 60);  // the menu's Like button
  const tab = await opened;
  await tab.waitForURL(/^https:\/\/gloamhollow\.example\//, { waitUntil: 'commit', timeout: 5000 })
    .catch(() => {});
  check(tab.url().startsWith('https://gloamhollow.example/'), `the new tab shows ${tab.url()}`);
  const stored = await page.evaluate(() => localStorage.getItem('gloamhollow.analytics') || '');
  check(/"event":"Facebook"/.test(stored), `local analytics: ${stored}`);
});

test('a hidden page pauses the round', async ({ browser, url }) => {
  const { page } = await openGame(browser, url);
  await startRound(page, mouseTap);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const away = await dump(page);
  await page.waitForTimeout(500);
  check((await dump(page)).time === away.time, 'the game went on stepping while hidden');
  await setHidden(false);
  const back = await waitForDump(page, (e) => classes(e).has('PauseLayer'), 'the pause screen');
  check(back.record.pauseShown === true, 'pauseShown is not set');
});

test('Escape and the browser back act as the back key', async ({ browser, url }) => {
  const { page } = await openGame(browser, url);
  await startRound(page, mouseTap);
  await page.keyboard.press('Escape');
  await waitForDump(page, (e) => classes(e).has('PauseLayer'), 'the pause screen after Escape');
  await page.waitForTimeout(300);
  await page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await waitForDump(page, (e) => !classes(e).has('PauseLayer'), 'the pause screen to close after going back');
  check(page.url().startsWith(url), `the page left for ${page.url()}`);
});

test('a save survives a reload', async ({ browser, url }) => {
  const { page } = await openGame(browser, url);
  await startRound(page, mouseTap);
  await page.waitForFunction(() => window.gloam.saves > 0, null, { timeout: 5000 });
  await page.reload();
  await firstFrame(page);
  const d = await dump(page);
  check(d.record.global_Life === 9, `lives after the reload: ${d.record.global_Life}`);
});

test('a missing data file or WebGL shows the page message', async ({ browser, url }) => {
  const cases = [
    { kind: 'data', text: 'could not be loaded',
      setUp: (page) => page.route('**/gloamhollow.data', (r) => r.fulfill({ status: 404, body: 'no' })) },
    { kind: 'webgl', text: 'needs WebGL',
      setUp: (page) => page.addInitScript(() => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return /webgl/.test(type) ? null : get.call(this, type, ...rest);
        };
      }) },
  ];
  for (const c of cases) {
    const context = await browser.newContext({ viewport: { width: 480, height: 800 } });
    const page = await context.newPage();
    await c.setUp(page);
    await page.goto(url);
    await page.waitForFunction(() => window.gloam && window.gloam.failed, null, { timeout: 10000 });
    check((await page.evaluate(() => window.gloam.failed)) === c.kind, `${c.kind}: another failure`);
    const text = await page.locator('#message').textContent();
    check(text.includes(c.text), `${c.kind}: the message reads "${text}"`);
    check(await page.locator('#overlay').isVisible(), `${c.kind}: the message is hidden`);
    await context.close();
  }
});

let passed = 0, failed = 0;
const started = Date.now();
const b = await launch(site);
try {
  for (const t of tests) {
    if (filter && !t.name.includes(filter)) continue;
    const t0 = Date.now();
    try {
      await t.fn(b);
      passed++;
      console.log(`ok - ${t.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL - ${t.name}: ${e.message}`);
    }
    for (const c of b.browser.contexts()) await c.close().catch(() => {});
  }
} finally {
  await b.close();
}
console.log(`browser tests took ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
