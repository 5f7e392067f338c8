#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameClock.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Client::Services::Testing {

// The headless frame of an effect test: a scene with an "Overlay" node to draw into, the
// clock, scheduler and host that run the particles, a seeded random source, and three
// distinguishable stand-in sprites. The clock starts at zero delta, so the first step of
// a routine started before any Frame() leaves its node exactly at its starting values.
class FxSceneFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t Seed = 20240611;
    static constexpr float Delta60 = 1.0f / 60.0f;

    using SpritePtr = std::shared_ptr<const Platform::Sprite>;

    FxSceneFixture() : overlay(&scene.Root().CreateChild("Overlay")) {
        overlay->SetSizeDelta({800.0f, 800.0f});
    }

    // One frame of the loop's order that matters here: time, routines, the safe point.
    void Frame(float delta = Delta60) {
        clock.Advance(delta);
        scheduler.ResumeAll();
        scene.ReleaseDestroyed();
    }
    void RunSeconds(float seconds, float delta = Delta60) {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += delta) {
            Frame(delta);
        }
    }

    static std::vector<Platform::Node*> Children(const Platform::Node& parent) {
        std::vector<Platform::Node*> out;
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            out.push_back(&parent.Child(i));
        }
        return out;
    }
    static std::vector<std::string> ChildNames(const Platform::Node& parent) {
        std::vector<std::string> out;
        for (const Platform::Node* child : Children(parent)) {
            out.push_back(child->Name());
        }
        return out;
    }
    static Platform::Image& ImageOf(const Platform::Node& node) {
        auto* image = node.GetComponent<Platform::Image>();
        EXPECT_NE(image, nullptr) << node.Name() << " has no image";
        return *image;
    }

    static SpritePtr MakeSprite(int side) {
        auto texture = std::make_shared<Platform::Texture>(side, side);
        texture->Apply();
        return std::make_shared<const Platform::Sprite>(
            texture, Platform::Rect{0, 0, static_cast<float>(side), static_cast<float>(side)},
            Platform::Vector2{0.5f, 0.5f});
    }

    Platform::FrameClock clock;
    Platform::RoutineScheduler scheduler{clock};
    Platform::Scene scene;
    Platform::RoutineHost host{scheduler};
    Platform::RandomSource random{Seed};
    // A second source on the same seed: replaying the draws a test expects, in order.
    Platform::RandomSource replay{Seed};
    SpritePtr bar = MakeSprite(8);
    SpritePtr disc = MakeSprite(16);
    SpritePtr ring = MakeSprite(32);
    Platform::Node* overlay;
};

} // namespace Zarvek::Client::Services::Testing
