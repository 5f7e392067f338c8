// Start-up cost of the procedural art and sound: painting the whole sprite set (with the
// board's cell tile and the backdrop's vignette) and synthesising every clip. Together they
// should stay under 60 ms.

#include <benchmark/benchmark.h>

#include "client/services/AudioSynth.h"
#include "client/services/SpriteFactory.h"
#include "client/services/SpriteSet.h"

namespace {

using namespace Zarvek::Client::Services;

void PaintSprites() {
    SpriteSet set;
    set.Fill();
    auto tile = SpriteFactory::MakeCellTile(48, 18);
    auto vignette = SpriteFactory::MakeVignette(256);
    benchmark::DoNotOptimize(set);
    benchmark::DoNotOptimize(tile);
    benchmark::DoNotOptimize(vignette);
}

void SynthesiseClips() {
    for (auto build : {AudioSynth::BuildTap, AudioSynth::BuildPlace, AudioSynth::BuildCapture,
                       AudioSynth::BuildWin, AudioSynth::BuildMusic}) {
        auto clip = build();
        benchmark::DoNotOptimize(clip.Samples.data());
    }
}

void BM_PaintSpriteSet(benchmark::State& state) {
    for (auto _ : state) {
        PaintSprites();
    }
}
BENCHMARK(BM_PaintSpriteSet)->Unit(benchmark::kMillisecond);

void BM_SynthesiseClips(benchmark::State& state) {
    for (auto _ : state) {
        SynthesiseClips();
    }
}
BENCHMARK(BM_SynthesiseClips)->Unit(benchmark::kMillisecond);

void BM_AllStartupArtAndSound(benchmark::State& state) {
    for (auto _ : state) {
        PaintSprites();
        SynthesiseClips();
    }
    state.SetLabel("goal: under 60 ms");
}
BENCHMARK(BM_AllStartupArtAndSound)->Unit(benchmark::kMillisecond);

// The music alone is most of the samples; worth watching on its own.
void BM_SynthesiseMusic(benchmark::State& state) {
    for (auto _ : state) {
        auto clip = AudioSynth::BuildMusic();
        benchmark::DoNotOptimize(clip.Samples.data());
    }
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
