// The browser build's figures, measured in one run (scripts/bench-web runs it):
//   download   the page's files compressed as a server would send them (gzip -9)
//   start      navigation to the game's first frame, headless Chromium on loopback,
//              five fresh profiles (no cache, no saved data)
//   frame work the 99th percentile of the game's work per frame while the first-launch
//              script is played by touch (menus, tutorial, a whole match)
//   hashes     native and browser end-state hashes over 50 seeded bot matches
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const web = path.join(__dirname, '..', '..', 'tests', 'web');
const { serve, launch, open } = require(path.join(web, 'browser.js'));
const { readScript, playSteps } = require(path.join(web, 'script.js'));
const { nativeProgram, webFolder, sourceFolder } = require(path.join(web, 'paths.js'));

async function main() {
  const files = ['index.html', 'boot.js', 'pegfall.js', 'pegfall.wasm', 'pegfall.data', 'manifest.webmanifest', 'sw.js', 'icon.svg'];
  let raw = 0;
  let compressed = 0;
  for (const f of files) {
    const body = fs.readFileSync(path.join(webFolder, f));
    raw += body.length;
    compressed += zlib.gzipSync(body, { level: 9 }).length;
  }
  console.log(`download: ${(compressed / 1e6).toFixed(2)} MB compressed (${(raw / 1e6).toFixed(2)} MB as built), ${files.length} files`);

  const server = await serve(webFolder);
  try {
    const starts = [];
    for (let i = 0; i < 5; i++) {
      const b = await launch();
      try {
        const { page } = await open(b.context, server.url);
        await page.waitForFunction(() => window.pegfall.firstFrameMs !== null, null, { timeout: 30000 });
        starts.push(await page.evaluate(() => window.pegfall.firstFrameMs));
      } finally { await b.close(); }
    }
    starts.sort((a, b) => a - b);
    console.log(`start: navigation to first frame ${starts[2].toFixed(0)} ms median, ${starts[0].toFixed(0)}-${starts[4].toFixed(0)} ms over 5 fresh loads`);

    const b = await launch();
    try {
      const { page } = await open(b.context, server.url);
      const cdp = await b.context.newCDPSession(page);
      const steps = readScript(fs.readFileSync(path.join(sourceFolder, 'tests/app/first-launch.input'), 'utf8'));
      await playSteps(page, cdp, steps, null);
      const work = await page.evaluate(() => window.pegfall.frameWork());
      console.log(`frame work: p99 ${work.p99.toFixed(2)} ms over ${work.count} frames (first launch by touch)`);
    } finally { await b.close(); }

    const t = await launch();
    try {
      const { page } = await open(t.context, server.url + '?tools');
      const args = ['simulate', '--seed', '1000', '--matches', '50'];
      const native = spawnSync(nativeProgram, args, { encoding: 'utf8' }).stdout.split('\n').filter((l) => l.startsWith('{')).map(JSON.parse);
      const inBrowser = (await page.evaluate((a) => window.pegfall.run(a), args)).lines.filter((l) => l.startsWith('{')).map(JSON.parse);
      const same = native.filter((m, i) => inBrowser[i] && m.hash === inBrowser[i].hash).length;
      console.log(`hashes: native = browser in ${same} of ${native.length} seeded bot matches`);
    } finally { await t.close(); }
  } finally { await server.close(); }
}

main().catch((e) => { console.error(e); process.exit(1); });
