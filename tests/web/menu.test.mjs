// The page loads, shows the first run's onboarding, and after it draws the menu the way the
// desktop build draws it, with nothing logged as an error on the way.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { compareLoosely, readPng } from './lib/images.mjs';
import { PhonePortrait } from './lib/game-page.mjs';
import { openSession, skipOnboarding } from './lib/session.mjs';
import { Settings } from './lib/settings.mjs';

// The desktop picture of the same screen: the snapshot program's portrait menu (720 x 1280,
// the phone viewport's 360 x 640 CSS pixels at pixel ratio 2).
function desktopMenu(into) {
    execFileSync(Settings.snapApp(), [into], {
        stdio: 'pipe',
        env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
    });
    return readPng(path.join(into, 'app_portrait_menu.png'));
}

test('the page loads and draws the menu as the desktop build does, with no error logged', async () => {
    const session = await openSession();
    const desktopDir = mkdtempSync(path.join(os.tmpdir(), 'zarvek-desktop-snap-'));
    try {
        const game = await session.open({}, { viewport: PhonePortrait });
        assert.ok((await game.frameCount()) >= 1, 'ready means a frame was drawn');
        await game.waitShown('Btn_Пропустить');
        await game.snap('onboarding');

        await skipOnboarding(game);
        for (const button of ['Btn_Два игрока', 'Btn_Лёгкий', 'Btn_Средний', 'Btn_Сложный', 'Btn_Игра по сети']) {
            const r = await game.rect(button);
            assert.ok(r && r.width > 0 && r.height > 0, `${button} is drawn`);
        }
        // The fade-in runs on real time; the desktop picture is taken once it is over.
        await game.waitStill();
        const web = readPng(await game.snap('menu'));
        const desktop = desktopMenu(desktopDir);

        assert.equal(web.width, desktop.width, 'the canvas fills the viewport at the device pixel ratio');
        assert.equal(web.height, desktop.height);
        const difference = compareLoosely(web, desktop);
        assert.ok(difference.mean < 10 && difference.worst < 60,
            `menu differs from the desktop's: mean ${difference.mean.toFixed(1)}, worst ${difference.worst.toFixed(1)} ` +
            `at cell ${JSON.stringify(difference.worstCell)}`);
        assert.deepEqual(game.errors, []);
    } catch (error) {
        await session.snapAll('failed_menu');
        throw error;
    } finally {
        rmSync(desktopDir, { recursive: true, force: true });
        await session.close();
    }
});
