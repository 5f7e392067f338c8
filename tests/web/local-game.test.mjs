// A whole two-player game on one phone by touch taps, from the menu to the result card,
// through a choice in the overlay on the way, on a page that acts as a game portal's host
// (the portal hooks hear the loading end once, the game start and the game stop).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chooseFirst, playCell, rowMajor } from './lib/match.mjs';
import { openSession, skipOnboarding } from './lib/session.mjs';

// Row 0 gets a run of four around (0,2), which can be struck two ways, and column 2 a plain
// triple: X's move at (0,2) asks which part of the row to strike.
const ChoiceSetup = [[0, 0], [7, 0], [0, 1], [7, 2], [0, 3], [7, 4], [1, 2], [7, 6], [2, 2], [5, 0]];
const ChoiceAt = [0, 2];

// A game portal's host page: ready at once, and a record of every call the game makes.
function portalHost() {
    window.portalCalls = [];
    window.zarvekPortalIsReady = () => true;
    for (const hook of ['LoadingReady', 'GameplayStart', 'GameplayStop']) {
        window[`zarvekPortal${hook}`] = () => window.portalCalls.push(hook);
    }
}
const portalCalls = (game) => game.page.evaluate(() => window.portalCalls);
const lastOf = (calls) => calls[calls.length - 1];

test('a whole local game by touch taps reaches the result card, through a choice in the overlay', async () => {
    const session = await openSession();
    try {
        const game = await session.open({}, { beforeScripts: portalHost });
        await skipOnboarding(game);
        await game.tap('Btn_Два игрока');
        await game.waitShown('Cell_0_0');
        const opening = await portalCalls(game);
        assert.equal(opening.filter((c) => c === 'LoadingReady').length, 1, `portal calls ${opening}`);
        assert.equal(lastOf(opening), 'GameplayStart', `portal calls ${opening}`);
        assert.equal(await game.label('Turn'), 'Ход: Крестики');
        await game.snap('local_game_start');

        for (const [r, c] of ChoiceSetup) {
            assert.equal(await playCell(game, r, c), 'moved', `move at ${r},${c}`);
        }
        const turn = await game.label('Turn');
        assert.equal(await playCell(game, ...ChoiceAt), 'choice');
        assert.equal(await game.label('Prompt'), 'Что зачеркнуть?');
        await game.waitStill();
        await game.snap('local_game_choice');
        assert.equal(await chooseFirst(game, turn), 'moved');
        // The row and the column strike together: each counts double.
        await game.waitLabel('Game/Top/ChipX/Score', '4');

        // The rest of the board, row by row, taking the first option whenever one is asked.
        const taken = new Set([...ChoiceSetup, ChoiceAt].map(([r, c]) => `${r},${c}`));
        let result = null;
        for (const [r, c] of rowMajor().filter(([r, c]) => !taken.has(`${r},${c}`))) {
            assert.equal(result, null, 'the game ended before the board was full');
            const before = await game.label('Turn');
            let step = await playCell(game, r, c);
            if (step === 'choice') {
                step = await chooseFirst(game, before);
            }
            result = step === 'result' ? step : null;
        }
        assert.equal(result, 'result');
        await game.waitShown('Result');
        const title = await game.waitLabel('RTitle', (t) => Boolean(t));
        assert.ok(['Победили крестики!', 'Победили нолики!', 'Ничья'].includes(title), title);
        assert.ok(await game.label('RScore'));
        const closing = await portalCalls(game);
        assert.equal(lastOf(closing), 'GameplayStop', `the result card stops the gameplay: ${closing}`);
        assert.equal(closing.filter((c) => c === 'LoadingReady').length, 1, `portal calls ${closing}`);
        await game.waitStill();
        await game.snap('local_game_result');
        assert.deepEqual(game.errors, []);
    } catch (error) {
        await session?.snapAll('failed_local_game');
        throw error;
    } finally {
        await session.close();
    }
});
