// The server of scripts/play --web (scripts/web-server), on loopback: the game starts
// through it in headless Chromium with its files compressed and the WebAssembly typed
// for compiling while it downloads; an unchanged file is answered with 304; nothing
// outside the build's folder is given out.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const http = require('http');
const path = require('path');
const { spawn } = require('child_process');
const { launch, open } = require('./browser.js');
const { webFolder, sourceFolder } = require('./paths.js');

// Starts the server on a free loopback port; resolves with its address and a stop.
function startServer() {
  const child = spawn(path.join(sourceFolder, 'scripts', 'web-server'), [webFolder, '--port', '0', '--bind', '127.0.0.1'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => { child.kill(); reject(new Error('web-server did not start')); }, 10000);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`web-server ended with ${code}`)); });
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /on port (\d+)/.exec(said);
      if (!port) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      resolve({
        url: `http://127.0.0.1:${port[1]}/`,
        port: Number(port[1]),
        stop: () => new Promise((done) => { child.once('exit', done); child.kill(); }),
      });
    });
  });
}

// One raw request (the path as given, not normalised as a browser would).
function request(port, rawPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the game is served compressed, checked again on each load, and only from its folder', { timeout: 120000 }, async (t) => {
  const server = await startServer();
  t.after(() => server.stop());

  await t.test('the game starts through it, its files compressed', async () => {
    const browser = await launch();
    try {
      const { page, lines } = await open(browser.context, server.url);
      await page.waitForFunction(() => window.pegfall.firstFrameMs !== null, null, { timeout: 30000 });
      // The drawing context the page makes ahead is the one the game asks for.
      assert.deepStrictEqual(lines.filter((l) => /asked for a drawing context/.test(l)), []);
      const files = await page.evaluate(() => performance.getEntriesByType('resource')
        .filter((e) => /pegfall\.(wasm|data|js)$/.test(e.name))
        .map((e) => ({ name: e.name.split('/').pop(), sent: e.encodedBodySize, size: e.decodedBodySize })));
      for (const name of ['pegfall.wasm', 'pegfall.data', 'pegfall.js']) {
        const file = files.find((f) => f.name === name);
        assert.ok(file, `${name} was loaded`);
        assert.ok(file.sent > 0 && file.sent < file.size, `${name} came compressed (${file.sent} of ${file.size} bytes)`);
      }
    } finally { await browser.close(); }
  });

  await t.test('types, compression and revalidation', async () => {
    const plain = await request(server.port, '/pegfall.wasm');
    assert.strictEqual(plain.status, 200);
    assert.strictEqual(plain.headers['content-type'], 'application/wasm');
    assert.strictEqual(plain.headers['content-encoding'], undefined);
    assert.strictEqual(plain.headers['cache-control'], 'no-cache');
    const zipped = await request(server.port, '/pegfall.wasm', { 'Accept-Encoding': 'gzip, deflate' });
    assert.strictEqual(zipped.headers['content-encoding'], 'gzip');
    assert.ok(require('zlib').gunzipSync(zipped.body).equals(plain.body), 'the compressed file is the file');
    const again = await request(server.port, '/pegfall.wasm', { 'If-Modified-Since': plain.headers['last-modified'] });
    assert.strictEqual(again.status, 304);
    assert.strictEqual(again.body.length, 0);
    const index = await request(server.port, '/?tools');
    assert.strictEqual(index.status, 200);
    assert.match(index.headers['content-type'], /^text\/html/);
  });

  await t.test('nothing outside the folder', async () => {
    for (const rawPath of ['/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/..%2fCMakeCache.txt', '/../../../etc/passwd', '/nothing-here.js']) {
      const answer = await request(server.port, rawPath);
      assert.strictEqual(answer.status, 404, rawPath);
    }
  });
});
