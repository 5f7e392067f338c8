// One browser tab running the game, as a phone user meets it: a touch screen of a phone's
// size and pixel ratio, taps sent as real touch events through the DevTools protocol, and
// the page's test hooks (window.zarvek) to find where a node is drawn and what a label says.
// Console errors and uncaught exceptions are collected so a test can require none. Node
// paths ("Game/Top/ChipX/Score") start at the canvas root; a bare name finds the first
// active node of that name.

import { mkdirSync } from 'node:fs';
import path from 'node:path';

// A phone held upright at pixel ratio 2 (a 720 x 1280 canvas, as the desktop snapshots).
export const PhonePortrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// The same phone at pixel ratio 1: a quarter of the pixels for the software WebGL to fill,
// for the tests that play long sequences of moves.
export const PhonePortraitLowDpi = { ...PhonePortrait, deviceScaleFactor: 1 };

const PollMs = 50;

export async function waitUntil(what, probe, { timeoutMs = 10_000 } = {}) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
        last = await probe();
        if (last) {
            return last;
        }
        if (Date.now() > deadline) {
            throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
        }
        await new Promise((resolve) => setTimeout(resolve, PollMs));
    }
}

export class GamePage {
    constructor(page, snapDir) {
        this.page = page;
        this.snapDir = snapDir;
        this.errors = [];
        page.on('console', (message) => {
            // The browser asks for /favicon.ico by itself; the page never names one.
            if (message.type() === 'error' && !message.location()?.url?.endsWith('/favicon.ico')) {
                this.errors.push(`console: ${message.text()} (${message.location()?.url ?? 'page'})`);
            }
        });
        page.on('pageerror', (error) => this.errors.push(`exception: ${error.message}`));
        page.on('requestfailed', (request) => {
            if (!request.url().endsWith('/favicon.ico')) {
                this.errors.push(`request failed: ${request.url()} (${request.failure()?.errorText})`);
            }
        });
    }

    // A new tab in browser, sized like a phone, with clipboard access for the page's origin;
    // `beforeScripts` runs in the page before any of its own scripts. `ownWindow` opens it in a
    // window of its own: a tab behind another is hidden, and a hidden page draws no frames, as a
    // second phone beside the first never is.
    static async open(browser, url, { viewport = PhonePortraitLowDpi, snapDir, beforeScripts = null, ownWindow = false } = {}) {
        const page = await browser.newPage(ownWindow ? { type: 'window' } : undefined);
        await page.setViewport(viewport);
        if (beforeScripts) {
            await page.evaluateOnNewDocument(beforeScripts);
        }
        const game = new GamePage(page, snapDir);
        await browser.defaultBrowserContext().overridePermissions(new URL(url).origin, [
            'clipboard-read',
            'clipboard-write',
            'clipboard-sanitized-write',
        ]);
        await game.goto(url);
        return game;
    }

    async goto(url) {
        await this.page.goto(url, { waitUntil: 'load' });
        await this.waitReady();
    }

    async reload() {
        await this.page.reload({ waitUntil: 'load' });
        await this.waitReady();
    }

    async waitReady({ timeoutMs = 30_000 } = {}) {
        await this.page.waitForFunction(() => window.zarvek?.ready === true, { timeout: timeoutMs, polling: PollMs });
    }

    rect(name) {
        return this.page.evaluate((n) => window.zarvek.nodeRect(n), name);
    }

    label(name) {
        return this.page.evaluate((n) => window.zarvek.labelText(n), name);
    }

    frameCount() {
        return this.page.evaluate(() => window.zarvek.frameCount());
    }

    async isShown(name) {
        return (await this.rect(name)) !== null;
    }

    async waitShown(name, options) {
        return waitUntil(`${name} to be shown`, () => this.rect(name), options);
    }

    async waitLabel(name, expected, options) {
        return waitUntil(`${name} to read ${JSON.stringify(expected)}`, async () => {
            const text = await this.label(name);
            return (typeof expected === 'function' ? expected(text) : text === expected) ? text ?? true : null;
        }, options);
    }

    // Waits until the page has drawn `count` more frames (animations move on real time).
    async waitFrames(count = 2, options) {
        const start = await this.frameCount();
        await waitUntil(`${count} frames`, async () => (await this.frameCount()) >= start + count, options);
    }

    // Lets the screen's animations play out: the page draws only frames whose picture changed,
    // so it is still once no frame has been drawn for `quietMs`. A screen that never stops
    // moving (a glow that breathes) is taken as it is after `maxMs`; this is a pause, not a check.
    async waitStill({ quietMs = 400, maxMs = 4000 } = {}) {
        const deadline = Date.now() + maxMs;
        let frames = await this.frameCount();
        let since = Date.now();
        while (Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, PollMs));
            const now = await this.frameCount();
            if (now !== frames) {
                frames = now;
                since = Date.now();
            } else if (Date.now() - since >= quietMs) {
                return;
            }
        }
    }

    // A one-finger tap at the centre of the node, as touchStart + touchEnd.
    async tap(name) {
        const r = await this.waitShown(name);
        const x = r.x + r.width / 2;
        const y = r.y + r.height / 2;
        const viewport = this.page.viewport();
        if (x < 0 || y < 0 || x > viewport.width || y > viewport.height) {
            throw new Error(`${name} is off screen at ${JSON.stringify(r)}`);
        }
        await this.page.touchscreen.tap(x, y);
    }

    // Writes a screenshot of the page into the snapshot folder; returns its path.
    async snap(name) {
        mkdirSync(this.snapDir, { recursive: true });
        const file = path.join(this.snapDir, `${name}.png`);
        await this.page.screenshot({ path: file });
        return file;
    }

    async close() {
        await this.page.close();
    }
}
