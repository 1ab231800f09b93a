// The same match to the bit natively and in the browser: replays recorded in the
// browser verify with the native program, native replays verify in the browser, and
// seeded bot matches end on the same hashes in both.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { serve, launch, open } = require('./browser.js');
const { nativeProgram, webFolder, sourceFolder } = require('./paths.js');

function native(args) {
  const run = spawnSync(nativeProgram, args, { encoding: 'utf8', timeout: 120000 });
  return { code: run.status, out: run.stdout + run.stderr };
}

function hashOf(text) {
  const m = /end-state hash ([0-9a-f]{16})/.exec(text);
  return m ? m[1] : null;
}

test('replays and hashes agree between the native program and the browser', { timeout: 600000 }, async (t) => {
  const server = await serve(webFolder);
  const browser = await launch();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pegfall-cross-'));
  t.after(async () => { await browser.close(); await server.close(); fs.rmSync(scratch, { recursive: true, force: true }); });
  const { page } = await open(browser.context, server.url + '?tools');
  const run = (args) => page.evaluate((a) => window.pegfall.run(a), args);

  // The first-launch script (menu, tutorial, lobby, a match of seed 2A, the summary)
  // played headless in the browser, as natively: its replay verifies natively and both
  // runs end on the same hash. The run is played a slice of frames at a time, so the
  // page answers while it goes on and shows how far it is.
  await t.test('a match the browser plays from an input script verifies natively', { timeout: 180000 }, async () => {
    const scriptFile = path.join(sourceFolder, 'tests/app/first-launch.input');
    await page.evaluate((s) => window.pegfall.writeFile('/tmp/first-launch.input', s), fs.readFileSync(scriptFile, 'utf8'));
    const playArgs = (script, shots, data) => ['play', '--headless', '--input-script', script, '--screenshot-dir', shots,
      '--data-dir', data];
    let ended = false;
    const began = Date.now();
    const playing = run(playArgs('/tmp/first-launch.input', '/tmp/shots', '/tmp/scripted')).finally(() => { ended = true; });
    const seen = [];
    while (!ended) {
      const now = await page.evaluate(() => ({ ...window.pegfall.progress(), status: document.getElementById('status').textContent }));
      if (now.running) seen.push(now);
      await new Promise((r) => setTimeout(r, 25));
    }
    const played = await playing;
    const seconds = (Date.now() - began) / 1000;
    const output = played.lines.join('\n');
    assert.strictEqual(played.code, 0, output);
    const frames = Number(/Played (\d+) frames/.exec(output)[1]);
    // Answers came while the run went on, each further along, and the page said so.
    const between = seen.filter((p) => p.frames > 0 && p.frames < frames);
    assert.ok(between.length >= 3, `the page answered ${between.length} times while the run played`);
    assert.ok(between.every((p, i) => i === 0 || p.frames >= between[i - 1].frames), JSON.stringify(between));
    assert.ok(between.some((p) => /^Playing: \d+ frames$/.test(p.status)), JSON.stringify(between.slice(0, 3)));
    for (const shot of ['menu.png', 'tutorial.png', 'lobby.png', 'match.png', 'summary.png', 'lobby-back.png']) {
      assert.ok(await page.evaluate((f) => window.pegfall.exists(f), '/tmp/shots/' + shot), shot);
    }

    const exported = await run(['export-replay', '--data-dir', '/tmp/scripted', '--out', '/tmp/scripted.replay']);
    assert.strictEqual(exported.code, 0, exported.lines.join('\n'));
    const replay = await page.evaluate(() => window.pegfall.readFile('/tmp/scripted.replay'));
    const file = path.join(scratch, 'browser.replay');
    fs.writeFileSync(file, replay);
    const verified = native(['verify', file]);
    assert.strictEqual(verified.code, 0, verified.out);
    const meta = (text, key) => (new RegExp(`^meta ${key} (.+)$`, 'm').exec(text) || [])[1];
    assert.strictEqual(hashOf(verified.out), meta(replay, 'hash'));

    // The same script played natively records the same match.
    const nativeData = path.join(scratch, 'native-data');
    const nativePlayed = native(playArgs(scriptFile, path.join(scratch, 'native-shots'), nativeData));
    assert.strictEqual(nativePlayed.code, 0, nativePlayed.out);
    assert.match(nativePlayed.out, new RegExp(`Played ${frames} frames`));
    const nativeFile = path.join(scratch, 'native-scripted.replay');
    const nativeExported = native(['export-replay', '--data-dir', nativeData, '--out', nativeFile]);
    assert.strictEqual(nativeExported.code, 0, nativeExported.out);
    const nativeReplay = fs.readFileSync(nativeFile, 'utf8');
    for (const key of ['seed', 'board', 'end', 'final-score', 'frames', 'inputs', 'hash']) {
      assert.ok(meta(replay, key), `the browser's replay has no meta ${key}`);
      assert.strictEqual(meta(replay, key), meta(nativeReplay, key), `meta ${key}`);
    }
    // And the natively recorded one, played in the browser, ends there too.
    await page.evaluate((text) => window.pegfall.writeFile('/tmp/native-scripted.replay', text), nativeReplay);
    const again = await run(['verify', '/tmp/native-scripted.replay']);
    assert.strictEqual(again.code, 0, again.lines.join('\n'));
    assert.strictEqual(hashOf(again.lines.join('\n')), meta(nativeReplay, 'hash'));
    console.log(`cross-target: the scripted run ended on hash ${meta(replay, 'hash')} in both; in the browser its ` +
      `${frames} frames took ${seconds.toFixed(2)} s, and the page answered ${between.length} times meanwhile`);
  });

  await t.test('a native replay ends on the same hash in the browser', async () => {
    for (const [seed, bot] of [['11', 'random'], ['12', 'aim']]) {
      const file = path.join(scratch, `native-${seed}.replay`);
      const simulated = native(['simulate', '--seed', seed, '--matches', '1', '--bot', bot, '--replay-out', file]);
      assert.strictEqual(simulated.code, 0, simulated.out);
      const nativeHash = JSON.parse(simulated.out.split('\n').find((l) => l.startsWith('{'))).hash;
      await page.evaluate(([p, s]) => window.pegfall.writeFile(p, s), ['/tmp/native.replay', fs.readFileSync(file, 'utf8')]);
      const verified = await run(['verify', '/tmp/native.replay']);
      assert.strictEqual(verified.code, 0, verified.lines.join('\n'));
      assert.strictEqual(hashOf(verified.lines.join('\n')), nativeHash, `seed ${seed}, ${bot} bot`);
    }
  });

  // Four jobs: natively on four threads, in the browser (a build without threads) one
  // after another on the page's; the lines come out the same either way.
  await t.test('50 seeded bot matches end on the same hash in both', async () => {
    const args = ['simulate', '--seed', '1000', '--matches', '50', '--jobs', '4'];
    const nativeLines = native(args).out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    const webLines = (await run(args)).lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    assert.strictEqual(nativeLines.length, 50);
    assert.strictEqual(webLines.length, 50);
    const same = nativeLines.filter((m, i) => m.hash === webLines[i].hash && m.finalScore === webLines[i].finalScore).length;
    console.log(`cross-target: native hash = browser hash in ${same} of 50 seeded bot matches`);
    assert.strictEqual(same, 50);
  });
});
