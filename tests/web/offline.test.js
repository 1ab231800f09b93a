// Installable and playable offline: the page names its manifest, the service worker
// keeps the game's files, and with the network gone a reload still starts the game.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { serve, launch, open } = require('./browser.js');
const { webFolder } = require('./paths.js');

test('the game starts again with no network once it has been loaded', { timeout: 180000 }, async (t) => {
  const server = await serve(webFolder);
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const { page } = await open(browser.context, server.url);

  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.strictEqual(manifest.display, 'fullscreen');
  assert.strictEqual(manifest.orientation, 'portrait');
  assert.ok(manifest.icons.length > 0 && manifest.start_url);

  // The worker has taken the page and kept every file of the game.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const cache = await caches.open('pegfall-v1');
    const kept = await cache.keys();
    return kept.length >= 8;
  }, null, { timeout: 60000, polling: 500 });

  await browser.context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.pegfall && window.pegfall.ready && window.pegfall.frames() > 10, null, { timeout: 60000 });
  const offline = await page.evaluate(() => navigator.onLine);
  assert.strictEqual(offline, false);
});
