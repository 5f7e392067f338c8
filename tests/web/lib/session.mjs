// One browser test's world: the web build served on an ephemeral loopback port and a fresh
// headless Chromium; `open` starts a tab on the game with extra page parameters.

import { startStaticServer } from '../../../tools/web/serve.mjs';
import { launchBrowser } from './browser.mjs';
import { GamePage } from './game-page.mjs';
import { Settings } from './settings.mjs';

export async function openSession({ trustCaPem = null, extraArguments = [] } = {}) {
    const served = await startStaticServer({ root: Settings.webDir(), port: 0 });
    let launched;
    try {
        launched = await launchBrowser({ trustCaPem, extraArguments });
    } catch (error) {
        served.server.close();
        throw error;
    }
    const pages = [];
    return {
        browser: launched.browser,
        baseUrl: served.url,
        url(params = {}) {
            const url = new URL(served.url);
            for (const [key, value] of Object.entries(params)) {
                url.searchParams.set(key, value);
            }
            return url.href;
        },
        open(params = {}, options = {}) {
            return this.openAt(this.url(params), options);
        },
        async openAt(href, options = {}) {
            const game = await GamePage.open(launched.browser, href, { snapDir: Settings.snapDir(), ...options });
            pages.push(game);
            return game;
        },
        // Pictures of every open tab, for a person to see where a failed test stopped.
        async snapAll(prefix) {
            for (const [i, game] of pages.entries()) {
                await game.snap(`${prefix}_${i + 1}`).catch(() => {});
            }
        },
        async close() {
            try {
                await launched.close();
            } finally {
                served.server.closeAllConnections?.();
                served.server.close();
            }
        },
    };
}

// From a first run's onboarding to the menu, by the skip button.
export async function skipOnboarding(game) {
    await game.tap('Btn_Пропустить');
    await game.waitShown('Btn_Два игрока');
}
