// Driving the game in a page: design points to page points, taps and drags
// by mouse or by touch, and the game's own state dump.
import { readFileSync } from 'node:fs';

export const design = { width: 480, height: 800 };

export async function openGame(browser, url, { touch = false, viewport = { width: 480, height: 800 }, scale = 1 } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: scale > 1 });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await firstFrame(page);
  return { context, page, errors };
}

export async function firstFrame(page, timeout = 20000) {
  await page.waitForFunction(() => window.gloam && (window.gloam.firstFrameMs !== null || window.gloam.failed),
                             null, { timeout });
  const failed = await page.evaluate(() => window.gloam.failed);
  if (failed) throw new Error(`the page failed: ${failed}`);
}

export async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._gloam_dump())));
}

export function classes(d) {
  const out = new Set();
  (function walk(n) {
    if (!n) return;
    out.add(n.class);
    for (const c of n.children || []) walk(c);
  })(d.scene);
  return out;
}

// Polls the dump until `test` holds; the last dump.
export async function waitForDump(page, test, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let d;
  for (;;) {
    d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

// A design point (origin bottom-left) to the page, through the letterbox.
export async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const s = Math.min(r.width / design.width, r.height / design.height);
  const ox = r.left + (r.width - design.width * s) / 2;
  const oy = r.top + (r.height - design.height * s) / 2;
  return { x: ox + x * s, y: oy + (design.height - y) * s };
}

const pause = (page) => page.waitForTimeout(40);

export async function mouseTap(page, x, y) {
  const p = await toPage(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await pause(page);
  await page.mouse.up();
}

// Touches go through the DevTools protocol, as a phone's would arrive.
async function touchSession(page) {
  if (!page._gloamTouch) page._gloamTouch = await page.context().newCDPSession(page);
  return page._gloamTouch;
}

export async function touchDrag(page, points) {
  const cdp = await touchSession(page);
  const at = [];
  for (const [x, y] of points) at.push(await toPage(page, x, y));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at[0].x, y: at[0].y, id: 1 }] });
  for (const p of at.slice(1)) {
    await pause(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
  }
  await pause(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export const touchTap = (page, x, y) => touchDrag(page, [[x, y]]);

// From the menu into a round: Play, then skip the instructions.
export async function startRound(page, tap) {
  await waitForDump(page, (d) => classes(d).has('MenuLayer'), 'the menu');
  await page.waitForTimeout(600);
  await tap(page, 250, 413);
  await waitForDump(page, (d) => classes(d).has('InGameMainLayer'), 'the instructions');
  await page.waitForTimeout(600);
  await tap(page, 240, 108.5);
  return waitForDump(page, (d) => d.layer && d.layer.tilesLanded === 56 && d.round.inputEnabled &&
                     d.record.roundInProgress === true, 'the round to begin');
}

// Three like plain tiles in a path of row and column steps on the visible
// board, as drag points; null when there is none.
export function findChain(d) {
  const b = d.board;
  const at = (c, r) => (b[c] && b[c][r] && b[c][r].visible && !b[c][r].powerType ? b[c][r] : null);
  const steps = [[1, 0], [-1, 0], [0, 1], [0, -1]];
  for (let c = 0; c < b.length; c++)
    for (let r = 0; r < b[c].length; r++) {
      const t = at(c, r);
      if (!t) continue;
      for (const [dc, dr] of steps) {
        const u = at(c + dc, r + dr);
        if (!u || u.kind !== t.kind) continue;
        for (const [ec, er] of steps) {
          if (ec === -dc && er === -dr) continue;
          const v = at(c + dc + ec, r + dr + er);
          if (v && v.kind === t.kind) return [t, u, v].map((w) => [w.x, w.y]);
        }
      }
    }
  return null;
}

// PNG pixels through the page's own decoder: {width, height, data}.
export async function decodePNG(page, buffer) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    return { width: bmp.width, height: bmp.height, data: Array.from(g.getImageData(0, 0, bmp.width, bmp.height).data) };
  }, Buffer.from(buffer).toString('base64'));
}

// The share of pixels differing by more than `tolerance` in a channel.
export function differing(a, b, tolerance = 16) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let bad = 0;
  for (let i = 0; i < a.data.length; i += 4)
    for (let k = 0; k < 3; k++)
      if (Math.abs(a.data[i + k] - b.data[i + k]) > tolerance) { bad++; break; }
  return bad / (a.width * a.height);
}

export const readGolden = (root, name) => readFileSync(`${root}/tests/golden/${name}`);
