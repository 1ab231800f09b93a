// The input scripts of the native tests (pegfall-input 1), played on the page through
// real touch events, paced by the game's own clock.
'use strict';

const VIEWPORT = { width: 405, height: 720 };
// The script's positions are pixels of a 540 x 960 window, y up from the bottom.
const SCRIPT_SIZE = { width: 540, height: 960 };

function toPage(x, y) {
  return { x: (x * VIEWPORT.width) / SCRIPT_SIZE.width, y: ((SCRIPT_SIZE.height - y) * VIEWPORT.height) / SCRIPT_SIZE.height };
}

// The script as steps: wait (seconds of game time), press/move/release, screenshot.
function readScript(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#') || line.startsWith('pegfall-input') || line === 'quit') continue;
    const w = line.split(/\s+/);
    if (w[0] === 'frames') steps.push({ wait: Number(w[1]) * Number(w[2]) });
    else if (w[0] === 'frame') steps.push({ wait: Number(w[1]) });
    else if (w[0] === 'screenshot') steps.push({ screenshot: w[1] });
    else if ((w[0] === 'mouse' || w[0] === 'touch') && w[1] === 'move') {
      const xy = w.length === 4 ? [w[2], w[3]] : [w[3], w[4]];
      steps.push({ touch: 'touchMove', ...toPage(Number(xy[0]), Number(xy[1])) });
    } else if (w[0] === 'mouse' || w[0] === 'touch') {
      steps.push({ touch: w[1] === 'down' ? 'touchStart' : 'touchEnd', ...toPage(Number(w[3]), Number(w[4])) });
    } else {
      throw new Error('unknown script line: ' + line);
    }
  }
  return steps;
}

async function waitGameSeconds(page, seconds) {
  const until = (await page.evaluate(() => window.pegfall.time())) + seconds;
  await page.waitForFunction((t) => window.pegfall.time() >= t, until, { timeout: seconds * 4000 + 10000, polling: 'raf' });
}

// Plays the steps; onScreenshot(name) is called at each screenshot line.
async function playSteps(page, cdp, steps, onScreenshot) {
  let pendingWait = 0;
  for (const step of steps) {
    if (step.wait !== undefined) { pendingWait += step.wait; continue; }
    if (pendingWait > 0) { await waitGameSeconds(page, pendingWait); pendingWait = 0; }
    if (step.touch) {
      const touchPoints = step.touch === 'touchEnd' ? [] : [{ x: step.x, y: step.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: step.touch, touchPoints });
    } else if (step.screenshot && onScreenshot) {
      await onScreenshot(step.screenshot);
    }
  }
  if (pendingWait > 0) await waitGameSeconds(page, pendingWait);
}

module.exports = { VIEWPORT, SCRIPT_SIZE, toPage, readScript, playSteps, waitGameSeconds };
