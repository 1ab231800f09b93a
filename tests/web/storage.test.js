// The browser's storage keeps the native rules for damaged files: a settings file
// that cannot be read is set aside as settings.json.corrupt and the game starts from
// its defaults; both survive the next reload.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { serve, launch, open } = require('./browser.js');
const { webFolder } = require('./paths.js');

test('a damaged settings file is set aside and the game starts from defaults', { timeout: 180000 }, async (t) => {
  const server = await serve(webFolder);
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const { page } = await open(browser.context, server.url);

  const damaged = '{"values": {"BestScoreAllTime": {"kind": "int", "val';
  await page.evaluate((text) => window.pegfall.writeFile('/data/settings.json', text), damaged);
  await page.evaluate(() => window.pegfall.saved());
  await page.reload();
  await page.waitForFunction(() => window.pegfall && window.pegfall.ready && window.pegfall.frames() > 5, null, { timeout: 60000 });
  assert.strictEqual(await page.evaluate(() => window.pegfall.readFile('/data/settings.json.corrupt')), damaged);

  // The rename reached the browser's storage: after another reload the damaged copy is
  // still set aside and the settings file, if any, reads as JSON.
  await page.evaluate(() => window.pegfall.saved());
  await page.reload();
  await page.waitForFunction(() => window.pegfall && window.pegfall.ready && window.pegfall.frames() > 5, null, { timeout: 60000 });
  assert.ok(await page.evaluate(() => window.pegfall.exists('/data/settings.json.corrupt')));
  assert.ok(!(await page.evaluate(() => window.pegfall.exists('/data/settings.json.corrupt.1'))), 'the good file was set aside too');
  if (await page.evaluate(() => window.pegfall.exists('/data/settings.json'))) {
    JSON.parse(await page.evaluate(() => window.pegfall.readFile('/data/settings.json')));
  }
});
