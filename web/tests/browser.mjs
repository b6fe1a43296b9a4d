// Starts Debian's chromium headless through playwright-core (no browser is
// ever downloaded) against the web build served on 127.0.0.1.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { serve } from '../serve.mjs';

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/setup.sh installs it)');
}

// WebGL without a GPU: SwiftShader through ANGLE.
const flags = [
  '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--no-default-browser-check', '--mute-audio',
  '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding',
  '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
];

// { browser, url, close() }. Playwright gives each launch a fresh profile
// directory of its own.
export async function launch(site) {
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = [...flags];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), args, headless: true });
  return {
    browser, url,
    async close() {
      await browser.close().catch(() => {});
      server.closeAllConnections?.();
      await new Promise((r) => server.close(r));
    },
  };
}
