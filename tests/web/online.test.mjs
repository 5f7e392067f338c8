// An online game between two tabs through the real game server: the first creates a room,
// the second opens the first one's invite link and joins; they play the whole board by taps
// and both reach the result card. The page reaches the server host it was built with; the
// browser maps that host onto this test's own server and trusts the certificate authority
// made for this test, and nothing else extra.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { waitUntil } from './lib/game-page.mjs';
import { makeTestCertificates, startGameServer } from './lib/game-server.mjs';
import { chooseFirst, playCell, rowMajor } from './lib/match.mjs';
import { openSession, skipOnboarding } from './lib/session.mjs';
import { Settings } from './lib/settings.mjs';

const CodePrefix = 'Код: ';
const YourTurn = 'Ваш ход';
const TheirTurn = 'Ход соперника';

test('two pages play a whole online game, the second joining by the invite link', async () => {
    const certificates = makeTestCertificates();
    let server = null;
    let session = null;
    try {
        server = await startGameServer(Settings.serverBinary(), certificates);
        session = await openSession({
            trustCaPem: certificates.caPem,
            extraArguments: [`--host-resolver-rules=MAP ${Settings.webServerHost()} 127.0.0.1:${server.port}`],
        });

        const alice = await session.open();
        await skipOnboarding(alice);
        await alice.tap('Btn_Игра по сети');
        await alice.tap('Lobby/LobbyCol/Btn_Создать игру');
        const codeLine = await alice.waitLabel('LCode', (t) => t?.startsWith(CodePrefix), { timeoutMs: 20_000 });
        const code = codeLine.slice(CodePrefix.length);
        assert.match(code, /^[A-Z0-9]{4}$/);
        await alice.waitLabel('LStatus', 'Ждём соперника…');
        await alice.snap('online_lobby_waiting');

        // The clipboard answers the focused tab only.
        await alice.page.bringToFront();
        await alice.tap('Btn_Копировать');
        const link = await waitUntil('the invite link on the clipboard', () =>
            alice.page.evaluate(() => navigator.clipboard.readText().catch(() => '')));
        const invite = new URL(link);
        assert.equal(invite.origin + invite.pathname, session.baseUrl, `invite link ${link}`);
        assert.deepEqual([...invite.searchParams], [['room', code]], `invite link ${link}`);

        const bob = await session.openAt(invite.href, { ownWindow: true });
        // A first run: the onboarding, then the room of the link.
        if (await bob.isShown('Btn_Пропустить')) {
            await bob.tap('Btn_Пропустить');
        }
        for (const game of [alice, bob]) {
            await game.waitShown('Cell_0_0', { timeoutMs: 20_000 });
        }
        await alice.snap('online_game_start_first');
        await bob.snap('online_game_start_second');

        let result = null;
        for (const [r, c] of rowMajor()) {
            assert.equal(result, null, 'the game ended before the board was full');
            const turns = [await alice.label('Turn'), await bob.label('Turn')];
            assert.ok(turns.includes(YourTurn) && turns.includes(TheirTurn), `one page to move: ${turns}`);
            const [mover, other] = turns[0] === YourTurn ? [alice, bob] : [bob, alice];
            let step = await playCell(mover, r, c, { watchers: [other] });
            if (step === 'choice') {
                step = await chooseFirst(mover, YourTurn, { watchers: [other] });
            }
            result = step === 'result' ? step : null;
        }
        assert.equal(result, 'result');
        for (const game of [alice, bob]) {
            await game.waitShown('Result');
            await game.waitLabel('RTitle', (t) => Boolean(t));
        }
        assert.equal(await alice.label('RScore'), await bob.label('RScore'), 'both pages show the same final score');
        await alice.waitStill();
        await alice.snap('online_result_first');
        await bob.snap('online_result_second');
        assert.deepEqual(alice.errors, []);
        assert.deepEqual(bob.errors, []);
    } catch (error) {
        await session?.snapAll('failed_online');
        throw error;
    } finally {
        await session?.close();
        await server?.stop();
        certificates.remove();
    }
});
