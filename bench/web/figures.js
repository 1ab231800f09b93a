// The browser build's figures, measured in one run (scripts/bench-web runs it):
//   download   the page's files compressed as a server would send them (gzip -9)
//   start      navigation to the game's first frame, headless Chromium on loopback,
//              five fresh profiles (no cache, no saved data)
//   frame work the 99th percentile of the game's work per frame while the first-launch
//              script is played by touch (menus, tutorial, a whole match)
//   hashes     native and browser end-state hashes over 50 seeded bot matches
//   scripted   the first-launch script played headless (play --input-script): its time
//              in the browser over its time natively, and the longest the page went
//              without a turn while it played (the run is stepped a slice at a time)
'use strict';
const fs = require('fs');
const os = require('os');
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

      const script = fs.readFileSync(path.join(sourceFolder, 'tests/app/first-launch.input'), 'utf8');
      await page.evaluate((s) => window.pegfall.writeFile('/tmp/first-launch.input', s), script);
      const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pegfall-bench-'));
      const play = (input, data) => ['play', '--headless', '--input-script', input, '--screenshot-dir', data, '--data-dir', data];
      const began = process.hrtime.bigint();
      spawnSync(nativeProgram, play(path.join(sourceFolder, 'tests/app/first-launch.input'), scratch), { encoding: 'utf8' });
      const nativeMs = Number(process.hrtime.bigint() - began) / 1e6;
      fs.rmSync(scratch, { recursive: true, force: true });
      const scripted = await page.evaluate(async (a) => {
        const t0 = performance.now();
        const playing = window.pegfall.run(a);
        // A timer of zero delay, again and again while the run plays: the longest wait
        // for it is the longest the page was held.
        let worst = 0;
        let last = performance.now();
        await new Promise((resolve) => (function tick() {
          const now = performance.now();
          worst = Math.max(worst, now - last);
          last = now;
          if (window.pegfall.progress().running) setTimeout(tick, 0); else resolve();
        })());
        const result = await playing;
        return { ms: performance.now() - t0, worst, code: result.code };
      }, play('/tmp/first-launch.input', '/tmp/scripted'));
      console.log(`scripted: first-launch script ${scripted.ms.toFixed(0)} ms in the browser, ${nativeMs.toFixed(0)} ms natively ` +
        `(${(scripted.ms / nativeMs).toFixed(2)}x), page held at most ${scripted.worst.toFixed(1)} ms, exit ${scripted.code}`);
    } finally { await t.close(); }
  } finally { await server.close(); }
}

main().catch((e) => { console.error(e); process.exit(1); });
