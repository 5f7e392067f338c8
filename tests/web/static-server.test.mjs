// The static server behind `make web-run` and the browser tests: the types browsers need,
// gzip when asked, and no way out of its root folder.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { startStaticServer } from '../../tools/web/serve.mjs';

let scratch;
let root;
let served;

before(async () => {
    scratch = mkdtempSync(path.join(os.tmpdir(), 'zarvek-serve-test-'));
    root = path.join(scratch, 'web');
    mkdirSync(path.join(root, 'sub'), { recursive: true });
    writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>game</title>');
    writeFileSync(path.join(root, 'game.js'), 'console.log(1);');
    writeFileSync(path.join(root, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    writeFileSync(path.join(root, 'game.data'), Buffer.alloc(4096, 7));
    writeFileSync(path.join(root, 'sub', 'index.html'), 'sub');
    // A secret beside the root that no request may reach.
    writeFileSync(path.join(scratch, 'secret.txt'), 'secret');
    served = await startStaticServer({ root, port: 0 });
});

after(() => {
    served.server.close();
    rmSync(scratch, { recursive: true, force: true });
});

// A request with the path sent exactly as written (no client-side normalising).
function request(rawPath, { method = 'GET', headers = {} } = {}) {
    return new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port: served.port, path: rawPath, method, headers }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        });
        req.on('error', reject);
        req.end();
    });
}

test('files come with the type the browser needs', async () => {
    const cases = [
        ['/', 200, 'text/html; charset=utf-8'],
        ['/index.html', 200, 'text/html; charset=utf-8'],
        ['/game.js', 200, 'text/javascript; charset=utf-8'],
        ['/game.wasm', 200, 'application/wasm'],
        ['/game.data', 200, 'application/octet-stream'],
        ['/sub/', 200, 'text/html; charset=utf-8'],
        ['/index.html?room=KPRW&server=localhost:1', 200, 'text/html; charset=utf-8'],
    ];
    for (const [url, status, type] of cases) {
        const res = await request(url);
        assert.equal(res.status, status, url);
        assert.equal(res.headers['content-type'], type, url);
        assert.equal(res.headers['cache-control'], 'no-cache', url);
    }
});

test('nothing outside the root is served, and malformed paths are refused', async () => {
    const cases = [
        ['/%2e%2e/secret.txt', [400, 404]],
        ['/sub/%2e%2e/%2e%2e/secret.txt', [400, 404]],
        ['/..%2fsecret.txt', [400, 404]],
        ['/%2e%2e%5csecret.txt', [400, 404]],
        ['/index.html%00.txt', [400]],
        ['/%E0%A4%A', [400]],
        ['/missing.js', [404]],
        // The secret's absolute path, with and without an encoded slash in front.
        [`/${path.join(scratch, 'secret.txt')}`, [400, 404]],
        [`/%2f${path.join(scratch, 'secret.txt').slice(1)}`, [400, 404]],
    ];
    for (const [url, statuses] of cases) {
        const res = await request(url);
        assert.ok(statuses.includes(res.status), `${url} answered ${res.status}`);
        assert.ok(!res.body.toString().includes('secret'), `${url} leaked the file beside the root`);
    }
});

test('only GET and HEAD are answered; HEAD sends no body', async () => {
    const post = await request('/index.html', { method: 'POST' });
    assert.equal(post.status, 405);
    const head = await request('/game.wasm', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], '8');
    assert.equal(head.body.length, 0);
});

test('gzip is used only when the client accepts it, and unpacks to the file', async () => {
    const plain = await request('/game.data');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(plain.body.length, 4096);

    const packed = await request('/game.data', { headers: { 'Accept-Encoding': 'gzip, deflate, br' } });
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.ok(packed.body.length < 4096);
    assert.deepEqual(zlib.gunzipSync(packed.body), Buffer.alloc(4096, 7));
});
