// Starts Debian's Chromium headless for one test: software WebGL 2 (SwiftShader through ANGLE),
// a fresh profile in a temporary folder, no background traffic, and, when asked, trust in one
// extra certificate authority. The authority goes into an NSS database under a temporary HOME,
// the store Chromium on Linux reads user-added roots from, so certificate checking stays on
// for everything else.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const Candidates = ['/usr/bin/chromium', '/usr/bin/chromium-browser', '/usr/bin/google-chrome'];

export function chromiumPath() {
    const found = [process.env.ZARVEK_CHROMIUM, ...Candidates].find((p) => p && existsSync(p));
    if (!found) {
        throw new Error('no Chromium found (Debian package chromium): run make deps');
    }
    return found;
}

export const BrowserArguments = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-extensions',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-quic',
    '--mute-audio',
    '--autoplay-policy=no-user-gesture-required',
    '--password-store=basic',
];

function trustAuthority(home, caPem) {
    const db = path.join(home, '.pki', 'nssdb');
    mkdirSync(db, { recursive: true });
    execFileSync('certutil', ['-N', '-d', `sql:${db}`, '--empty-password'], { stdio: 'pipe' });
    execFileSync('certutil', ['-A', '-d', `sql:${db}`, '-n', 'Zarvek test CA', '-t', 'C,,', '-i', caPem], {
        stdio: 'pipe',
    });
}

// Resolves to { browser, close() }; close() ends the browser and removes its folders.
export async function launchBrowser({ trustCaPem = null, extraArguments = [] } = {}) {
    const scratch = mkdtempSync(path.join(os.tmpdir(), 'zarvek-browser-'));
    const home = path.join(scratch, 'home');
    const profile = path.join(scratch, 'profile');
    mkdirSync(home, { recursive: true });
    mkdirSync(profile, { recursive: true });
    if (trustCaPem) {
        trustAuthority(home, trustCaPem);
    }
    const args = [...BrowserArguments, ...extraArguments];
    // Chromium refuses to start its sandbox as root; everyone else keeps it.
    if (process.getuid?.() === 0) {
        args.push('--no-sandbox');
    }
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: chromiumPath(),
            headless: true,
            userDataDir: profile,
            args,
            env: { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config') },
            protocolTimeout: 120_000,
        });
    } catch (error) {
        rmSync(scratch, { recursive: true, force: true });
        throw error;
    }
    return {
        browser,
        async close() {
            try {
                await browser.close();
            } finally {
                rmSync(scratch, { recursive: true, force: true });
            }
        },
    };
}
