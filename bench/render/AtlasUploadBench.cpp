// What it costs to bring a changed texture atlas page (of the default size) to the GPU: whole,
// as a page without change tracking would be after every new glyph, and only the part a
// new glyph touched (its 44 x 44 texel slot), as the texture cache does now. Each
// iteration waits for the GPU, so the figure is the whole upload.

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAtlas.h"
#include "platform/gl/TextureCache.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Platform {
namespace {

// An offscreen context, a cache and a page already uploaded once.
struct UploadFixture {
    UploadFixture() {
        SdlWindowOptions options;
        options.width = 64;
        options.height = 64;
        options.vsync = false;
        window = std::make_unique<SdlWindow>(options);
        cache = std::make_unique<TextureCache>();
        page = std::make_unique<Texture>(TextureAtlas::DefaultPageSize, TextureAtlas::DefaultPageSize);
        page->Fill(Color32{255, 255, 255, 128});
        cache->Acquire(page.get(), 1);
        glFinish();
        cache->TakeUploadedTexelCount();
    }
    ~UploadFixture() {
        cache.reset();
        window.reset();
    }
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<Texture> page;
};

void BM_AtlasPageUploadWhole(benchmark::State& state) {
    UploadFixture f;
    std::uint64_t frame = 2;
    for (auto _ : state) {
        f.page->Apply();
        f.cache->Acquire(f.page.get(), frame++);
        glFinish();
    }
    state.counters["texels"] =
        static_cast<double>(f.cache->TakeUploadedTexelCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AtlasPageUploadWhole)->Unit(benchmark::kMillisecond);

void BM_AtlasPageUploadNewGlyph(benchmark::State& state) {
    UploadFixture f;
    std::uint64_t frame = 2;
    int slot = 0;
    for (auto _ : state) {
        // A new glyph's slot somewhere else on the page each time.
        constexpr int PerRow = TextureAtlas::DefaultPageSize / 48;
        f.page->Apply({(slot % PerRow) * 48, (slot / PerRow % PerRow) * 48, 44, 44});
        ++slot;
        f.cache->Acquire(f.page.get(), frame++);
        glFinish();
    }
    state.counters["texels"] =
        static_cast<double>(f.cache->TakeUploadedTexelCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AtlasPageUploadNewGlyph)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Zarvek::Platform
