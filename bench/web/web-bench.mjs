// The web build's budgets, printed as figures (never a pass or fail):
//   - download: the .wasm, .js and .data gzip-compressed, as a server sends them;
//   - load: navigation start to the first drawn frame in headless Chromium, cold cache;
//   - frame CPU: main-thread time of the page's animation-frame callback on the game screen in
//     the middle of a match, beside the desktop build's figure for the same screen
//     (bench/app's GameScreenFrameCpu and GameScreenFrameWithGl).
//
//   node bench/web/web-bench.mjs WEB_DIR [DESKTOP_APP_BENCH]

import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { startStaticServer } from '../../tools/web/serve.mjs';
import { launchBrowser } from '../../tests/web/lib/browser.mjs';
import { GamePage, PhonePortrait } from '../../tests/web/lib/game-page.mjs';
import { chooseFirst, playCell } from '../../tests/web/lib/match.mjs';

const Goals = { downloadMiB: 3, loadMs: 1500, frameRatio: 2 };
const LoadRuns = 5;
const TracedMs = 3000;

// The desktop benchmark's mid-match position: half a match with strikes for both sides.
const MidMatch = [[0, 0], [7, 0], [0, 1], [7, 1], [0, 2], [7, 2], [3, 3], [4, 4], [2, 5], [5, 2], [3, 6], [6, 6],
    [1, 4], [4, 1], [0, 7], [5, 5], [1, 7], [6, 3], [2, 7], [3, 0], [5, 7], [2, 1], [6, 0], [1, 1], [4, 6], [3, 5],
    [6, 5], [2, 3], [4, 2], [7, 7]];

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(p * values.length))];
const verdict = (within) => (within ? 'within the goal' : 'OVER the goal');

function downloadSizes(webDir) {
    const files = readdirSync(webDir).filter((f) => /\.(wasm|js|data)$/.test(f)).sort();
    let total = 0;
    console.log('download (gzip -9):');
    for (const file of files) {
        const raw = readFileSync(path.join(webDir, file));
        const packed = zlib.gzipSync(raw, { level: 9 }).length;
        total += packed;
        console.log(`  ${file.padEnd(24)} ${(raw.length / 1024).toFixed(0).padStart(7)} KiB raw  ${(packed / 1024).toFixed(0).padStart(7)} KiB gzip`);
    }
    const mib = total / (1024 * 1024);
    console.log(`  total ${mib.toFixed(2)} MiB gzip (goal: at most ${Goals.downloadMiB} MiB): ${verdict(mib <= Goals.downloadMiB)}`);
}

// Notes the moment the page marks its first frame drawn: the page keeps the window.zarvek
// object it finds, so an accessor for `ready` put there before any script runs sees it.
function recordFirstFrame() {
    let ready = false;
    const hooks = {};
    Object.defineProperty(hooks, 'ready', {
        configurable: true,
        enumerable: true,
        get: () => ready,
        set: (value) => {
            if (value && !ready) {
                window.__zarvekFirstFrameMs = performance.now();
            }
            ready = Boolean(value);
        },
    });
    window.zarvek = hooks;
}

// Navigation start to the first frame, each run in a fresh browser context (cold HTTP cache).
async function loadTimes(browser, url) {
    const times = [];
    for (let run = 0; run < LoadRuns; ++run) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport(PhonePortrait);
        await page.evaluateOnNewDocument(recordFirstFrame);
        await page.goto(url, { waitUntil: 'domcontentloaded' });
        const handle = await page.waitForFunction(() => window.zarvek?.ready === true &&
            (window.__zarvekFirstFrameMs ?? performance.now()), { polling: 'raf', timeout: 60_000 });
        times.push(await handle.jsonValue());
        await context.close();
    }
    const ms = median(times);
    console.log(`load to first drawn frame: median ${ms.toFixed(0)} ms of ${LoadRuns} cold loads ` +
        `(${times.map((t) => t.toFixed(0)).join(', ')}) (goal: at most ${Goals.loadMs} ms): ${verdict(ms <= Goals.loadMs)}`);
}

// The animation-frame callbacks' main-thread durations over a traced span, in microseconds.
async function tracedFrameCallbacks(page) {
    await page.tracing.start({ categories: ['devtools.timeline'] });
    await new Promise((resolve) => setTimeout(resolve, TracedMs));
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
    return trace.traceEvents.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X' && e.dur > 0).map((e) => e.dur);
}

async function midMatch(browser, url) {
    const game = await GamePage.open(browser, url, { viewport: PhonePortrait });
    await game.tap('Btn_Пропустить');
    await game.tap('Btn_Два игрока');
    await game.waitShown('Cell_0_0');
    for (const [r, c] of MidMatch) {
        const turn = await game.label('Turn');
        if ((await playCell(game, r, c)) === 'choice') {
            await chooseFirst(game, turn);
        }
    }
    // The desktop figure is taken two seconds after the last move, every effect over.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    return game;
}

function desktopFrames(appBench) {
    const out = execFileSync(appBench, ['--benchmark_filter=^GameScreenFrame(Cpu|WithGl)$', '--benchmark_format=json'], {
        env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
        stdio: ['ignore', 'pipe', 'ignore'],
    });
    const figures = {};
    for (const b of JSON.parse(out.toString()).benchmarks) {
        const scale = { ns: 1e-3, us: 1, ms: 1e3 }[b.time_unit] ?? 1;
        figures[b.name] = b.cpu_time * scale;
    }
    return figures;
}

async function main() {
    const [webDir, appBench] = process.argv.slice(2);
    if (!webDir) {
        throw new Error('usage: web-bench.mjs WEB_DIR [DESKTOP_APP_BENCH]');
    }
    downloadSizes(webDir);

    const served = await startStaticServer({ root: webDir, port: 0 });
    const launched = await launchBrowser();
    try {
        await loadTimes(launched.browser, served.url);
        const game = await midMatch(launched.browser, served.url);
        const frames = await tracedFrameCallbacks(game.page);
        const browserUs = median(frames);
        console.log(`frame CPU in the browser, game screen mid-match: median ${browserUs.toFixed(0)} us, ` +
            `p95 ${percentile(frames, 0.95).toFixed(0)} us over ${frames.length} animation frames`);
        if (appBench) {
            const desktop = desktopFrames(appBench);
            const cpu = desktop.GameScreenFrameCpu;
            const withGl = desktop.GameScreenFrameWithGl;
            console.log(`frame CPU on the desktop, same screen: ${cpu.toFixed(0)} us (update, layout, batching), ` +
                `${withGl.toFixed(0)} us with the GL submission`);
            // Neither desktop figure is the browser's exact counterpart: the browser's callback
            // includes issuing the WebGL calls (rasterised later in the GPU process), the first
            // desktop figure issues none, the second also rasterises on the CPU (Mesa offscreen).
            for (const [what, desktopUs] of [['update only', cpu], ['with GL', withGl]]) {
                const ratio = browserUs / desktopUs;
                console.log(`browser / desktop (${what}): ${ratio.toFixed(2)}x (goal: at most ${Goals.frameRatio}x): ` +
                    verdict(ratio <= Goals.frameRatio));
            }
        }
    } finally {
        await launched.close();
        served.server.close();
    }
}

main().catch((error) => {
    console.error(`web benchmark: ${error.message}`);
    process.exit(1);
});
