// Figures for the text engine: a layout pass measuring every label of the screens when
// nothing changed, laying out one long Russian label, measuring texts never seen before,
// and finding the system default font at start-up.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/resources/AssetLocator.h"
#include "platform/text/Font.h"
#include "platform/text/TextEngine.h"

namespace Zarvek::Platform {
namespace {

constexpr int LabelCount = 700;
constexpr std::string_view LongLabel = "Ход Х — крестики ставят знак на клетку 3"; // 40 characters

// The game's label font, or the default font as the game falls back to.
std::shared_ptr<Font> GameFont(TextEngine& engine, benchmark::State& state) {
    auto font = engine.LoadFont("LiberationSans-Regular");
    state.SetLabel(font ? "LiberationSans-Regular" : "default font (asset missing)");
    return font ? font : engine.DefaultFont();
}

// Texts and settings shaped like the screens' labels: short Russian words, scores,
// rich-text score lines, a few wrapping paragraphs.
struct LabelSet {
    std::vector<std::string> texts;
    std::vector<TextSettings> settings;
    std::vector<float> widths;

    explicit LabelSet(const std::shared_ptr<Font>& font) {
        const std::vector<std::string> words{"Играть",
                                             "Настройки",
                                             "Крестики",
                                             "Нолики",
                                             "Ход: Крестики",
                                             "Что зачеркнуть?",
                                             "тапни нужный вариант",
                                             "КОМБО ×2"};
        for (int i = 0; i < LabelCount; ++i) {
            std::string text;
            switch (i % 4) {
            case 0:
                text = words[static_cast<std::size_t>(i) % words.size()];
                break;
            case 1:
                text = "+";
                text += std::to_string(i);
                break;
            case 2:
                text = "<color=#E04848>" + std::to_string(i % 40) +
                       "</color> <color=#8890A0>:</color> "
                       "<color=#4890E0>" +
                       std::to_string(i % 37) + "</color>";
                break;
            default:
                text = "Соберите три знака в ряд, чтобы зачеркнуть их и получить очки " + std::to_string(i);
                break;
            }
            TextSettings s;
            s.font = font;
            s.size = static_cast<float>(20 + (i % 6) * 8);
            s.bold = i % 3 == 0;
            s.wrap = i % 4 == 3;
            texts.push_back(std::move(text));
            settings.push_back(s);
            widths.push_back(s.wrap ? 540.0f : -1.0f);
        }
    }
};

void PreferredSizeOf700CachedLabels(benchmark::State& state) {
    const AssetLocator assets;
    TextEngine engine(assets);
    const LabelSet labels(GameFont(engine, state));
    for (int i = 0; i < LabelCount; ++i) {
        engine.PreferredSize(labels.settings[i], labels.texts[i], labels.widths[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < LabelCount; ++i) {
            benchmark::DoNotOptimize(
                engine.PreferredSize(labels.settings[i], labels.texts[i], labels.widths[i]));
        }
    }
    state.SetLabel(std::to_string(LabelCount) + " labels a pass (fixed)");
}
BENCHMARK(PreferredSizeOf700CachedLabels)->Unit(benchmark::kMicrosecond);

void LayoutOf40CharacterCyrillicLabel(benchmark::State& state) {
    const AssetLocator assets;
    TextEngine engine(assets);
    TextSettings settings;
    settings.font = GameFont(engine, state);
    settings.size = 30.0f;
    settings.bold = true;
    settings.alignment = Alignment::MiddleCenter;
    TextLayout layout;
    engine.Layout(settings, LongLabel, {680, 80}, 1.5f, layout);
    for (auto _ : state) {
        engine.Layout(settings, LongLabel, {680, 80}, 1.5f, layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    state.counters["glyphs"] = static_cast<double>(layout.glyphs.size());
}
BENCHMARK(LayoutOf40CharacterCyrillicLabel)->Unit(benchmark::kMicrosecond);

// A text never seen before costs parsing, shaping and line breaking: what a changing
// score label pays once per change.
void PreferredSizeOfNewText(benchmark::State& state) {
    const AssetLocator assets;
    TextEngine engine(assets);
    TextSettings settings;
    settings.font = GameFont(engine, state);
    settings.size = 30.0f;
    int counter = 0;
    for (auto _ : state) {
        const std::string text = "Ход: Крестики " + std::to_string(counter++);
        benchmark::DoNotOptimize(engine.PreferredSize(settings, text, -1));
    }
}
BENCHMARK(PreferredSizeOfNewText)->Unit(benchmark::kMicrosecond);

void DefaultFontLookup(benchmark::State& state) {
    const AssetLocator assets;
    for (auto _ : state) {
        TextEngine engine(assets);
        benchmark::DoNotOptimize(engine.DefaultFont());
    }
}
BENCHMARK(DefaultFontLookup)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace Zarvek::Platform

BENCHMARK_MAIN();
