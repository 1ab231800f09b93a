// The browser build's figures, measured in one run (scripts/bench-web runs it):
//   download   the page's files compressed as a server would send them (gzip -9)
//   start      navigation to the game's first frame, headless Chromium on loopback,
//              seven fresh profiles (no cache, no saved data), with where the time went
//              (the page's performance marks); with PEGFALL_WEB_BEFORE_DIR set to another
//              build's page folder, that build is loaded in turn with this one, in the
//              same run, for a before/after on an equally busy machine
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

// The phases of a start, between the moments startOnce reads (milliseconds from
// navigation): the WebAssembly downloaded, the runtime ready (compiled, the data
// and the saved data read), main called, the canvas drawing, the start menu built
// (with whatever the build does before it), the first frame's work done, and that
// frame on screen (the next animation frame).
const PHASES = [
  ['download', 'navigation', 'downloaded'], ['compile and saved data', 'downloaded', 'runtime'],
  ['to main', 'runtime', 'main'], ['canvas', 'main', 'canvas'], ['start menu', 'canvas', 'menu'],
  ['first frame', 'menu', 'drawn'], ['shown', 'drawn', 'first'],
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// One load in a fresh profile: when each moment of the start came.
async function startOnce(url) {
  const b = await launch();
  try {
    const { page } = await open(b.context, url);
    await page.waitForFunction(() => window.pegfall.firstFrameMs !== null, null, { timeout: 30000 });
    return await page.evaluate(() => {
      const mark = (name) => { const m = performance.getEntriesByName(name, 'mark')[0]; return m ? m.startTime : NaN; };
      const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/pegfall.wasm'));
      return {
        navigation: 0, downloaded: wasm ? wasm.responseEnd : NaN, runtime: window.pegfall.runtimeMs,
        main: mark('pegfall:main'), canvas: mark('pegfall:canvas'), menu: mark('pegfall:menu'),
        drawn: mark('pegfall:first-frame'), first: window.pegfall.firstFrameMs,
      };
    });
  } finally { await b.close(); }
}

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
    const before = process.env.PEGFALL_WEB_BEFORE_DIR ? await serve(process.env.PEGFALL_WEB_BEFORE_DIR) : null;
    try {
      const builds = before ? [['before', before.url, []], ['this build', server.url, []]] : [['this build', server.url, []]];
      for (let i = 0; i < 7; i++) {
        for (const [, url, loads] of builds) loads.push(await startOnce(url));
      }
      for (const [name, , loads] of builds) {
        const label = before ? ` (${name})` : '';
        const firsts = loads.map((l) => l.first).sort((a, b) => a - b);
        console.log(`start${label}: navigation to first frame ${median(firsts).toFixed(0)} ms median, ` +
          `${firsts[0].toFixed(0)}-${firsts[firsts.length - 1].toFixed(0)} ms over ${firsts.length} fresh loads`);
        const parts = PHASES.map(([phase, from, to]) => `${phase} ${median(loads.map((l) => l[to] - l[from])).toFixed(0)}`);
        console.log(`start${label}: medians in ms: ${parts.join(', ')}`);
      }
    } finally { if (before) await before.close(); }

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
