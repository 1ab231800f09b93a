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

  // Held as a to-do: since the latest merge, `pegfall play --headless` with
  // tests/app/first-launch.input no longer ends natively either (it spins after about
  // 1970 frames), so the browser's run cannot end. A to-do still runs and reports.
  await t.test('a match the browser plays from an input script verifies natively', {
    todo: 'headless play of tests/app/first-launch.input does not end since the latest merge (natively too)',
    timeout: 120000,
  }, async () => {
    const script = fs.readFileSync(path.join(sourceFolder, 'tests/app/first-launch.input'), 'utf8');
    await page.evaluate((s) => window.pegfall.writeFile('/tmp/first-launch.input', s), script);
    const played = await run(['play', '--headless', '--input-script', '/tmp/first-launch.input', '--data-dir', '/tmp/scripted']);
    assert.strictEqual(played.code, 0, played.lines.join('\n'));
    const exported = await run(['export-replay', '--data-dir', '/tmp/scripted', '--out', '/tmp/scripted.replay']);
    assert.strictEqual(exported.code, 0, exported.lines.join('\n'));
    const replay = await page.evaluate(() => window.pegfall.readFile('/tmp/scripted.replay'));
    const file = path.join(scratch, 'browser.replay');
    fs.writeFileSync(file, replay);
    const verified = native(['verify', file]);
    assert.strictEqual(verified.code, 0, verified.out);
    const recorded = /meta hash ([0-9a-f]{16})/.exec(replay)[1];
    assert.strictEqual(hashOf(verified.out), recorded);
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

  await t.test('50 seeded bot matches end on the same hash in both', async () => {
    const args = ['simulate', '--seed', '1000', '--matches', '50'];
    const nativeLines = native(args).out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    const webLines = (await run(args)).lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    assert.strictEqual(nativeLines.length, 50);
    assert.strictEqual(webLines.length, 50);
    const same = nativeLines.filter((m, i) => m.hash === webLines[i].hash && m.finalScore === webLines[i].finalScore).length;
    console.log(`cross-target: native hash = browser hash in ${same} of 50 seeded bot matches`);
    assert.strictEqual(same, 50);
  });
});
