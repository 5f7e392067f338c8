// Settings changed in the settings screen survive a reload of the page (the preference store
// lives in the browser's local storage), and so does the finished onboarding.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { compareLoosely, readPng } from './lib/images.mjs';
import { openSession, skipOnboarding } from './lib/session.mjs';

const StrikeRow = 'Settings/Stack/Strike/StrikeRow';
const OtherTheme = 'Settings/Stack/Themes/Row_Royale';

// The menu as drawn once its fade-in is over.
async function menuPicture(game, name) {
    await game.waitShown('Btn_Два игрока');
    await game.waitStill();
    return readPng(await game.snap(name));
}

test('a theme and a strike style chosen in the settings are kept across a reload', async () => {
    const session = await openSession();
    try {
        const game = await session.open();
        await skipOnboarding(game);
        const defaultMenu = await menuPicture(game, 'settings_menu_default');

        await game.tap('Gear');
        await game.waitShown('Settings');
        const before = await game.label(`${StrikeRow}/SN`);
        assert.ok(before, 'the strike style has a name');
        await game.tap(`${StrikeRow}/Next>`);
        const chosen = await game.waitLabel(`${StrikeRow}/SN`, (text) => text && text !== before);
        await game.tap(OtherTheme);
        await game.waitStill();
        await game.snap('settings_changed');
        await game.tap('Settings/Btn_Назад');
        const changedMenu = await menuPicture(game, 'settings_menu_changed');
        assert.ok(compareLoosely(defaultMenu, changedMenu).worst > 60, 'the other theme repaints the menu');

        await game.reload();
        // Seen once, the onboarding does not come back: the menu is the first screen.
        await game.waitShown('Btn_Два игрока');
        assert.equal(await game.rect('Btn_Пропустить'), null);
        const reloadedMenu = await menuPicture(game, 'settings_menu_after_reload');
        const difference = compareLoosely(changedMenu, reloadedMenu);
        assert.ok(difference.worst < 30, `the menu after the reload is in the chosen theme (worst cell ${difference.worst.toFixed(1)})`);

        await game.tap('Gear');
        await game.waitShown('Settings');
        assert.equal(await game.label(`${StrikeRow}/SN`), chosen);
        await game.snap('settings_after_reload');
        assert.deepEqual(game.errors, []);
    } catch (error) {
        await session?.snapAll('failed_settings');
        throw error;
    } finally {
        await session.close();
    }
});
