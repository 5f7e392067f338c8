/*
 * Pins the order in which HookList runs its callbacks and when a callback drops out. Each test
 * lets its hooks append to a local log and compares the whole vector, so a missing, repeated or
 * misplaced call fails alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/HookList.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Client::UI {
namespace {

using Log = std::vector<std::string>;

TEST(HookListTest, RunsInRegistrationOrderEveryTime) {
    HookList hooks;
    Log log;
    for (const char* name : {"a", "b", "c"}) {
        hooks.Add([&log, name] { log.emplace_back(name); });
    }
    hooks.RunAll();
    hooks.RunAll();
    EXPECT_EQ(log, (Log{"a", "b", "c", "a", "b", "c"}));
}

TEST(HookListTest, AHookAddedWhileRunningWaitsForTheNextRun) {
    HookList hooks;
    Log log;
    hooks.Add([&] {
        log.emplace_back("builder");
        hooks.Add([&] { log.emplace_back("added"); });
    });
    hooks.RunAll();
    EXPECT_EQ(log, (Log{"builder"}));
    hooks.RunAll();
    // The second run adds one more hook, which would first be heard in a third run, so "added"
    // appears once.
    EXPECT_EQ(log, (Log{"builder", "builder", "added"}));
}

TEST(HookListTest, HooksOfDestroyedOwnersAreSkippedAndForgottenInOrder) {
    Platform::Scene scene;
    Platform::Node& plate = scene.Root().CreateChild("Plate");
    Platform::Node& card = scene.Root().CreateChild("Card");
    HookList hooks;
    Log log;
    hooks.Add([&] { log.emplace_back("plate"); }, Platform::Handle<Platform::SceneObject>(&plate));
    hooks.Add([&] { log.emplace_back("always"); });
    hooks.Add([&] { log.emplace_back("card"); }, Platform::Handle<Platform::SceneObject>(&card));
    hooks.Add({}); // an empty callback is harmless

    plate.Destroy();
    hooks.RunAll();
    EXPECT_EQ(log, (Log{"always", "card"}));
    // Four Add calls less the destroyed plate's entry leave three, so the empty callback still
    // takes a place.
    EXPECT_EQ(hooks.Count(), 3u);
}

} // namespace
} // namespace Zarvek::Client::UI
