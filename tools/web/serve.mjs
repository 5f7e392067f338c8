// A small static file server for the web build: the right MIME type for every file the page
// loads (browsers compile .wasm while it downloads only when it comes as application/wasm),
// gzip for clients that accept it, no caching of the build's files (a rebuilt game is seen on
// the next reload), and nothing outside its root folder. The browser tests start it on an
// ephemeral port; `make web-run` on 8080.
//
//   node tools/web/serve.mjs ROOT [--port 8080] [--host 127.0.0.1]

import { createReadStream, promises as fs } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const MimeTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.ttf': 'font/ttf',
    '.txt': 'text/plain; charset=utf-8',
};

// Already-compressed formats gain nothing from gzip.
const Compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.wasm', '.data', '.svg', '.txt', '.ttf']);

export function mimeTypeOf(file) {
    return MimeTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The file a request path names inside root, or null when the path is malformed or leaves root.
export function resolveInside(root, urlPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(urlPath);
    } catch {
        return null;
    }
    if (decoded.includes('\0')) {
        return null;
    }
    const relative = path.normalize(decoded).replace(/^([/\\])+/, '');
    const full = path.resolve(root, relative);
    if (full !== root && !full.startsWith(root + path.sep)) {
        return null;
    }
    return full;
}

function acceptsGzip(request) {
    return /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
}

async function handle(root, request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
    }
    const url = new URL(request.url, 'http://localhost');
    let file = resolveInside(root, url.pathname);
    if (file === null) {
        response.writeHead(400).end('bad path\n');
        return;
    }
    let stat;
    try {
        stat = await fs.stat(file);
        if (stat.isDirectory()) {
            file = path.join(file, 'index.html');
            stat = await fs.stat(file);
        }
    } catch {
        response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
        return;
    }
    if (!stat.isFile()) {
        response.writeHead(404).end();
        return;
    }
    const extension = path.extname(file).toLowerCase();
    const headers = {
        'Content-Type': mimeTypeOf(file),
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
    };
    const gzip = Compressible.has(extension) && acceptsGzip(request);
    if (gzip) {
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
    } else {
        headers['Content-Length'] = stat.size;
    }
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
        response.end();
        return;
    }
    const source = createReadStream(file);
    const failed = () => response.destroy();
    source.on('error', failed);
    if (gzip) {
        source.pipe(zlib.createGzip({ level: 6 })).on('error', failed).pipe(response);
    } else {
        source.pipe(response);
    }
}

// Starts serving root; resolves to { server, port, url } once it listens.
export function startStaticServer({ root, port = 0, host = '127.0.0.1' }) {
    const absoluteRoot = path.resolve(root);
    const server = http.createServer((request, response) => {
        handle(absoluteRoot, request, response).catch(() => {
            if (!response.headersSent) {
                response.writeHead(500);
            }
            response.end();
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
            const bound = server.address().port;
            const shownHost = host === '127.0.0.1' || host === '::1' ? 'localhost' : host;
            resolve({ server, port: bound, url: `http://${shownHost}:${bound}/` });
        });
    });
}

function parseArguments(argv) {
    const options = { root: null, port: 8080, host: '127.0.0.1' };
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === '--port') {
            options.port = Number(argv[++i]);
        } else if (argv[i] === '--host') {
            options.host = argv[++i];
        } else if (options.root === null) {
            options.root = argv[i];
        } else {
            throw new Error(`unexpected argument ${argv[i]}`);
        }
    }
    if (options.root === null || !Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
        throw new Error('usage: serve.mjs ROOT [--port N] [--host ADDRESS]');
    }
    return options;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    try {
        await fs.access(path.join(options.root, 'index.html'));
    } catch {
        console.error(`No web build in ${options.root}: run make web first.`);
        process.exit(1);
    }
    const { url } = await startStaticServer(options);
    console.log(`Serving ${options.root} at ${url} (Ctrl+C to stop)`);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
    main().catch((error) => {
        console.error(error.message);
        process.exit(1);
    });
}
