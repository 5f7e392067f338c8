// A setting changed in the settings screen survives a reload of the page (the preference
// store lives in the browser's local storage), and so does the finished onboarding.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openSession, skipOnboarding } from './lib/session.mjs';

test('a setting changed in the settings screen is kept across a reload', async () => {
    const session = await openSession();
    try {
        const game = await session.open();
        await skipOnboarding(game);
        await game.tap('Gear');
        await game.waitShown('Settings');
        const before = await game.label('SN');
        assert.ok(before, 'the strike style has a name');

        await game.tap('StrikeRow/Next>');
        const chosen = await game.waitLabel('SN', (text) => text && text !== before);
        await game.snap('settings_changed');
        await game.tap('Btn_Назад');
        await game.waitShown('Btn_Два игрока');

        await game.reload();
        // Seen once, the onboarding does not come back: the menu is the first screen.
        await game.waitShown('Btn_Два игрока');
        assert.equal(await game.rect('Btn_Пропустить'), null);
        await game.tap('Gear');
        await game.waitShown('Settings');
        assert.equal(await game.label('SN'), chosen);
        await game.snap('settings_after_reload');
        assert.deepEqual(game.errors, []);
    } finally {
        await session.close();
    }
});
