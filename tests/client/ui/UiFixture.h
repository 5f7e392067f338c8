#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "client/services/SpriteSet.h"
#include "client/services/Theme.h"
#include "client/ui/HookList.h"
#include "client/ui/UiKit.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/base/Color.h"
#include "platform/base/Vector2.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Client::UI::Testing {

// Index of each built-in theme in the table, as the tests name them.
enum class ThemeId : std::size_t { Neon = 0, CyberLime = 1, Royale = 2, Obsidian = 3, Terracotta = 4 };

const Services::Theme& ThemeOf(ThemeId id);

// A headless application at the reference size (one canvas unit per pixel), its test
// driver, a routine host on its scheduler, the painted sprite set, the two shared hook
// lists and a kit whose theme getter reads `theme`, so a test can switch themes and run
// the hooks as the reskin step would. Screen builds go under "Screen", a full-canvas node.
class UiFixture : public ::testing::Test {
protected:
    UiFixture();
    ~UiFixture() override;

    // Selects the theme the getter returns and runs both hook lists in reskin order.
    void Reskin(ThemeId id);
    // Moves the held pointer to a canvas point without lifting it (one frame).
    void MovePointer(Platform::Vector2 canvasPoint);
    float ScaleOf(const std::string& name) const;

    ThemeId theme = ThemeId::Neon;
    Platform::Application app;
    Platform::TestDriver driver{app};
    Platform::RoutineHost host{app.Scheduler()};
    Services::SpriteSet sprites;
    std::shared_ptr<HookList> reskinHooks = std::make_shared<HookList>();
    std::shared_ptr<HookList> shadowHooks = std::make_shared<HookList>();
    std::unique_ptr<UiKit> kit;
    Platform::Node* screen = nullptr;
};

// Colours match within float rounding of the palette arithmetic.
::testing::AssertionResult ColorNear(Platform::Color actual, Platform::Color expected,
                                     float tolerance = 1e-5f);

} // namespace Zarvek::Client::UI::Testing
