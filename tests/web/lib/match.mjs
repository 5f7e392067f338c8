// Playing moves by taps on real time: a tap on a cell counts once the turn passes (the turn
// label changes), a choice overlay opens or the result card comes. A tap that lands while the
// board still animates is ignored by the game, so it is tried again; a tap on a taken cell is
// ignored too, so trying again never plays twice.

import { waitUntil } from './game-page.mjs';

export const Cell = (r, c) => `Cell_${r}_${c}`;

// Every cell, row by row.
export function rowMajor() {
    const cells = [];
    for (let r = 0; r < 8; ++r) {
        for (let c = 0; c < 8; ++c) {
            cells.push([r, c]);
        }
    }
    return cells;
}

async function outcome(game, turnBefore) {
    if (await game.isShown('Choice')) {
        return 'choice';
    }
    if (await game.isShown('Result')) {
        return 'result';
    }
    const turn = await game.label('Turn');
    return turn !== null && turn !== turnBefore ? 'moved' : null;
}

// Taps the node until `taken` reports something (a tap during an animation is ignored by the
// game); resolves to what `taken` reported.
export async function tapUntil(game, name, what, taken, { attempts = 8, waitMs = 1500 } = {}) {
    for (let attempt = 1; ; ++attempt) {
        await game.tap(name);
        try {
            return await waitUntil(what, taken, { timeoutMs: waitMs });
        } catch (error) {
            if (attempt >= attempts) {
                throw error;
            }
        }
    }
}

// Taps the cell on `game` until the move is taken; `watchers` are pages that must see the turn
// pass too (the other player online). Resolves to 'moved', 'choice' or 'result'.
export async function playCell(game, r, c, { watchers = [], attempts } = {}) {
    const before = await game.label('Turn');
    const watchedBefore = await Promise.all(watchers.map((w) => w.label('Turn')));
    const result = await tapUntil(game, Cell(r, c), `a move at ${r},${c}`, () => outcome(game, before), { attempts });
    if (result !== 'choice') {
        await Promise.all(watchers.map((w, i) =>
            waitUntil(`the move at ${r},${c} on the other page`, () => outcome(w, watchedBefore[i]))));
    }
    return result;
}

// Picks the first option for as long as the overlay asks (one axis after the other), then
// waits for the turn to pass; resolves to 'moved' or 'result'.
export async function chooseFirst(game, turnBefore, { watchers = [] } = {}) {
    const watchedBefore = await Promise.all(watchers.map((w) => w.label('Turn')));
    for (let guard = 0; guard < 4 && (await game.isShown('Choice')); ++guard) {
        const prompt = await game.label('Prompt');
        await tapUntil(game, 'Plate', 'the pick to be taken', async () =>
            !(await game.isShown('Choice')) || (await game.label('Prompt')) !== prompt);
    }
    const result = await waitUntil('the turn to pass after the choice', async () => {
        const o = await outcome(game, turnBefore);
        return o === 'moved' || o === 'result' ? o : null;
    });
    await Promise.all(watchers.map((w, i) =>
        waitUntil('the chosen move on the other page', () => outcome(w, watchedBefore[i]))));
    return result;
}
