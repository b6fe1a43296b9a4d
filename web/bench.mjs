// The web version's figures in headless chromium: page load to the first
// drawn frame (served locally), the download sizes, and the round's frame
// time (the work of each browser frame: input, steps, drawing) with its
// ratio to the native OpenGL figure when given.
//
//   node web/bench.mjs [SITE_DIR] [--native-frame-p99 MS] [--seconds N]
// Prints "= web ..." lines, then a table with the targets; exit 1 when a
// target is missed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launch } from './tests/browser.mjs';
import { dump, findChain, firstFrame, mouseTap, startRound, touchDrag } from './tests/game.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? args.splice(i, 2)[1] : def;
};
const native = Number(opt('--native-frame-p99', '0'));
const seconds = Number(opt('--seconds', '15'));
const site = args[0] || path.join(root, 'build-web/game/site');

const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
};
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 6 }).length;
const mb = (n) => n / (1024 * 1024);

const program = ['gloamhollow.wasm', 'gloamhollow.js', 'app.js', 'index.html'];
const programGz = program.reduce((n, f) => n + gz(f), 0);
const dataBytes = fs.statSync(path.join(site, 'gloamhollow.data')).size;
console.log(`= web size program_gz_mb=${mb(programGz).toFixed(2)} data_mb=${mb(dataBytes).toFixed(2)}`);

const b = await launch(site);
try {
  // Each load in a fresh context: nothing cached.
  const loads = [];
  for (let i = 0; i < 5; i++) {
    const context = await b.browser.newContext({ viewport: { width: 480, height: 800 } });
    const page = await context.newPage();
    await page.goto(b.url);
    await firstFrame(page);
    loads.push(await page.evaluate(() => window.gloam.firstFrameMs));
    await context.close();
  }
  console.log(`= web load first_frame_ms=${pct(loads, 0.5).toFixed(0)} all=${loads.map((x) => x.toFixed(0)).join(',')}`);

  // A round with chains, by touch as on a phone.
  const context = await b.browser.newContext({ viewport: { width: 480, height: 800 }, hasTouch: true });
  const page = await context.newPage();
  await page.goto(b.url);
  await firstFrame(page);
  await startRound(page, mouseTap);
  await page.evaluate(() => Module._gloam_frame_times());
  const end = Date.now() + seconds * 1000;
  let chains = 0;
  while (Date.now() < end) {
    const chain = findChain(await dump(page));
    if (chain) {
      await touchDrag(page, chain);
      chains++;
    }
    await page.waitForTimeout(400);
  }
  const times = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._gloam_frame_times())));
  const p50 = pct(times, 0.5), p99 = pct(times, 0.99);
  console.log(`= web frame frames=${times.length} chains=${chains} p50=${p50.toFixed(2)} p99=${p99.toFixed(2)}` +
              (native > 0 ? ` native_p99=${native.toFixed(2)} ratio=${(p99 / native).toFixed(2)}` : ''));
  await context.close();

  let missed = false;
  const row = (name, value, target, ok) => {
    if (target && !ok) missed = true;
    console.log(`  ${name.padEnd(46)} ${value.padEnd(30)} ${target.padEnd(10)} ${target ? (ok ? 'ok' : 'MISSED') : ''}`);
  };
  console.log('Web figures (headless chromium, SwiftShader WebGL, served on 127.0.0.1)');
  row('page load to the first drawn frame, median', `${pct(loads, 0.5).toFixed(0)} ms`, '<= 1000 ms', pct(loads, 0.5) <= 1000);
  row('wasm + JS + page, gzipped', `${mb(programGz).toFixed(2)} MB`, '<= 1.5 MB', mb(programGz) <= 1.5);
  row('first data download', `${mb(dataBytes).toFixed(2)} MB`, '<= 8 MB', mb(dataBytes) <= 8);
  row("round's frame time, p99 (median)", `${p99.toFixed(2)} ms (${p50.toFixed(2)} ms)`, '<= 16.7 ms', p99 <= 16.7);
  if (native > 0) row('... over the native OpenGL frame p99', `${(p99 / native).toFixed(2)} (native ${native.toFixed(2)} ms)`, '', true);
  process.exitCode = missed ? 1 : 0;
} finally {
  await b.close();
}
