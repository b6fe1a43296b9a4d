// Screenshots of the web version in headless chromium, for a look at it as a
// player would: the menu, a chain being drawn on the board, the results
// after a whole round (about 70 s).
//
//   node web/tests/shots.mjs OUT_DIR [SITE_DIR]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { classes, dump, findChain, mouseTap, openGame, startRound, toPage, waitForDump } from './game.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = process.argv[2] || '.';
const site = process.argv[3] || path.join(root, 'build-web/game/site');
fs.mkdirSync(out, { recursive: true });

const b = await launch(site);
try {
  const { page } = await openGame(b.browser, b.url, { touch: true });
  await waitForDump(page, (d) => classes(d).has('MenuLayer'), 'the menu');
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(out, 'web-menu.png') });

  const d = await startRound(page, mouseTap);
  const chain = findChain(d);
  const cdp = await page.context().newCDPSession(page);
  const at = [];
  for (const [x, y] of chain) at.push(await toPage(page, x, y));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at[0], id: 1 }] });
  for (const p of at.slice(1)) {
    await page.waitForTimeout(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ ...p, id: 1 }] });
  }
  await page.waitForTimeout(200);
  await page.screenshot({ path: path.join(out, 'web-chain.png') });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });

  await waitForDump(page, (e) => classes(e).has('GameOverLayer'), 'the results', 90000);
  await page.waitForTimeout(4000);
  await page.screenshot({ path: path.join(out, 'web-results.png') });
  const end = await dump(page);
  console.log(`score ${end.round.roundScore}; shots in ${out}`);
} finally {
  await b.close();
}
