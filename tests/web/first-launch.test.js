// A player's first launch in the browser: the script of the native first-launch test
// (tests/app/first-launch.input) played through real touch events on the page, with a
// screenshot at each of its key moments; then the page is reloaded and the settings,
// the best scores and the match history must still be there.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launch, open } = require('./browser.js');
const { nativeProgram, webFolder, sourceFolder } = require('./paths.js');

const { VIEWPORT, toPage, readScript, playSteps, waitGameSeconds } = require('./script.js');

// A coarse picture of a screenshot, worked out by the page: the mean colour of each
// cell of a 9 x 16 grid, and how many distinct colours a sample of it has.
async function signature(page, png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const cells = [];
    const colours = new Set();
    for (let cy = 0; cy < 16; cy++) {
      for (let cx = 0; cx < 9; cx++) {
        let r = 0, gr = 0, b = 0, n = 0;
        for (let y = Math.floor((cy * bitmap.height) / 16); y < Math.floor(((cy + 1) * bitmap.height) / 16); y += 4) {
          for (let x = Math.floor((cx * bitmap.width) / 9); x < Math.floor(((cx + 1) * bitmap.width) / 9); x += 4) {
            const i = (y * bitmap.width + x) * 4;
            r += data[i]; gr += data[i + 1]; b += data[i + 2]; n++;
            colours.add((data[i] >> 4) * 256 + (data[i + 1] >> 4) * 16 + (data[i + 2] >> 4));
          }
        }
        cells.push([r / n, gr / n, b / n]);
      }
    }
    return { width: bitmap.width, height: bitmap.height, cells, colours: colours.size };
  }, png.toString('base64'));
}

function distance(a, b) {
  let sum = 0;
  for (let i = 0; i < a.cells.length; i++) for (let k = 0; k < 3; k++) sum += Math.abs(a.cells[i][k] - b.cells[i][k]);
  return sum / a.cells.length;
}

test('the first launch through real touches, and what it saved survives a reload', { timeout: 600000 }, async (t) => {
  const server = await serve(webFolder);
  const browser = await launch({ viewport: VIEWPORT, deviceScaleFactor: 2 });
  const shots = process.env.PEGFALL_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'pegfall-shots-'));
  fs.mkdirSync(shots, { recursive: true });
  t.after(async () => { await browser.close(); await server.close(); });

  const { page, lines } = await open(browser.context, server.url);
  const cdp = await browser.context.newCDPSession(page);
  const steps = readScript(fs.readFileSync(path.join(sourceFolder, 'tests/app/first-launch.input'), 'utf8'));
  const pictures = {};
  await playSteps(page, cdp, steps, async (name) => {
    const png = await page.screenshot();
    fs.writeFileSync(path.join(shots, name), png);
    pictures[name] = await signature(page, png);
  });

  // Every key moment is a full picture at the device's pixel ratio, with more than a
  // background in it, and differs from the moment before.
  const names = Object.keys(pictures);
  assert.deepStrictEqual(names, ['menu.png', 'tutorial.png', 'lobby.png', 'match.png', 'aim.png', 'flight.png',
    'summary.png', 'lobby-after.png', 'room.png', 'lobby-back.png']);
  for (let i = 0; i < names.length; i++) {
    const p = pictures[names[i]];
    assert.strictEqual(p.width, VIEWPORT.width * 2, names[i]);
    assert.strictEqual(p.height, VIEWPORT.height * 2, names[i]);
    assert.ok(p.colours >= 4, `${names[i]} shows only ${p.colours} colours`);
    if (i > 0 && names[i] !== 'flight.png') {
      assert.ok(distance(p, pictures[names[i - 1]]) > 1, `${names[i]} looks the same as ${names[i - 1]}`);
    }
  }

  // Saved, reloaded: the settings (the tutorial was seen), the best scores and the
  // match history are read back from the browser's storage.
  await page.evaluate(() => window.pegfall.saved());
  await page.reload();
  await page.waitForFunction(() => window.pegfall && window.pegfall.ready, null, { timeout: 60000 });
  const settings = JSON.parse(await page.evaluate(() => window.pegfall.readFile('/data/settings.json'))).values;
  assert.ok(settings.BestScoreAllTime.value > 0, JSON.stringify(settings));
  assert.strictEqual(settings.BestScoreToday.value, settings.BestScoreAllTime.value);
  assert.strictEqual(settings.TutolaunchCount.value, 1);
  const exported = await page.evaluate(() => window.pegfall.run(['export-replay', '--data-dir', '/data', '--out', '/tmp/kept.replay']));
  assert.strictEqual(exported.code, 0, exported.lines.join('\n'));
  const replay = await page.evaluate(() => window.pegfall.readFile('/tmp/kept.replay'));
  assert.match(replay, new RegExp(`meta final-score ${settings.BestScoreAllTime.value}\\b`));

  // The match played by touch in the browser verifies with the native program.
  const file = path.join(shots, 'touch-played.replay');
  fs.writeFileSync(file, replay);
  const verified = spawnSync(nativeProgram, ['verify', file], { encoding: 'utf8', timeout: 120000 });
  assert.strictEqual(verified.status, 0, verified.stdout + verified.stderr);

  // Play, after the reload, goes straight to the lobby: the tutorial is not shown again.
  await waitGameSeconds(page, 1.5);
  const play = toPage(270, 80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: play.x, y: play.y, id: 0 }] });
  await waitGameSeconds(page, 0.05);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitGameSeconds(page, 1.5);
  const after = await page.screenshot();
  fs.writeFileSync(path.join(shots, 'lobby-after-reload.png'), after);
  const again = await signature(page, after);
  assert.ok(distance(again, pictures['lobby-back.png']) < distance(again, pictures['tutorial.png']),
    'after the reload, Play showed the tutorial again');
  // A new match from the lobby, then the page is hidden (as when the player switches
  // away): the game takes it as losing focus and covers the board with its pause screen.
  const newMatch = { x: VIEWPORT.width / 2, y: 150 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: newMatch.x, y: newMatch.y, id: 0 }] });
  await waitGameSeconds(page, 0.05);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitGameSeconds(page, 3);
  const playing = await signature(page, await page.screenshot());
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitGameSeconds(page, 0.5);
  const hiddenPng = await page.screenshot();
  fs.writeFileSync(path.join(shots, 'hidden.png'), hiddenPng);
  const hidden = await signature(page, hiddenPng);
  // The pause screen is one opaque colour (0x0B1F3A) over the board's rows.
  const board = hidden.cells.slice(9 * 5, 9 * 11);
  const covered = board.filter((c) => Math.abs(c[0] - 0x0b) < 6 && Math.abs(c[1] - 0x1f) < 6 && Math.abs(c[2] - 0x3a) < 6).length;
  assert.ok(covered > board.length / 2, `hiding the page did not pause the match (${covered} of ${board.length} cells covered)`);
  assert.ok(distance(hidden, playing) > 1, 'the match looked the same hidden as playing');

  assert.ok(!lines.some((l) => l.startsWith('pageerror')), lines.filter((l) => l.startsWith('pageerror')).join('\n'));
  console.log(`first-launch: screenshots in ${shots}`);
});
