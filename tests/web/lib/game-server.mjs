// The real game server for a browser test: a certificate authority and a localhost
// certificate made for this run in a temporary folder, and zarvek-server on an ephemeral
// loopback port with that certificate.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function openssl(args, cwd) {
    execFileSync('openssl', args, { cwd, stdio: 'pipe' });
}

// Writes ca.pem, server.pem and server.key (localhost, 127.0.0.1) into a new folder.
export function makeTestCertificates() {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'zarvek-web-cert-'));
    openssl(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Zarvek browser test CA',
        '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
        '-keyout', 'ca.key', '-out', 'ca.pem'], dir);
    writeFileSync(path.join(dir, 'server.ext'), [
        'subjectAltName=DNS:localhost,IP:127.0.0.1',
        'basicConstraints=CA:FALSE',
        'keyUsage=digitalSignature,keyEncipherment',
        'extendedKeyUsage=serverAuth',
        '',
    ].join('\n'));
    openssl(['req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=localhost', '-keyout', 'server.key',
        '-out', 'server.csr'], dir);
    openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
        '-days', '2', '-extfile', 'server.ext', '-out', 'server.pem'], dir);
    return {
        dir,
        caPem: path.join(dir, 'ca.pem'),
        certPem: path.join(dir, 'server.pem'),
        keyPem: path.join(dir, 'server.key'),
        remove: () => rmSync(dir, { recursive: true, force: true }),
    };
}

// Starts the server binary; resolves to { host, port, log(), stop() } once it listens.
export function startGameServer(binary, certificates, { startTimeoutMs = 10_000 } = {}) {
    const child = spawn(binary, ['--cert', certificates.certPem, '--key', certificates.keyPem,
        '--address', '127.0.0.1', '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => { output += chunk; });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    const stop = async () => {
        if (child.exitCode === null && child.signalCode === null) {
            child.kill('SIGTERM');
            const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
            await exited;
            clearTimeout(timer);
        }
    };
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
            stop();
            reject(new Error(`zarvek-server did not start in time:\n${output}`));
        }, startTimeoutMs);
        child.once('error', (error) => {
            clearTimeout(timer);
            reject(error);
        });
        child.once('exit', (code) => {
            clearTimeout(timer);
            reject(new Error(`zarvek-server exited (${code}) before listening:\n${output}`));
        });
        child.stdout.on('data', (chunk) => {
            output += chunk;
            const match = /listening on [^\s:]+:(\d+)/.exec(output);
            if (match) {
                clearTimeout(timer);
                resolve({ host: 'localhost', port: Number(match[1]), log: () => output, stop });
            }
        });
    });
}
