#include "platform/text/BoundedCache.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace Zarvek::Platform {
namespace {

struct Hash : std::hash<std::string_view> {
    using is_transparent = void;
};
using Cache = BoundedCache<std::string, int, Hash, std::equal_to<>>;

TEST(BoundedCacheTest, KeepsRecentlyUsedEntriesAndDropsTheRest) {
    Cache cache(2);
    cache.Insert("a", 1);
    cache.Insert("b", 2);
    cache.Insert("c", 3); // a and b move to the previous generation
    ASSERT_NE(cache.Find(std::string_view("a")), nullptr);
    EXPECT_EQ(*cache.Find(std::string_view("a")), 1); // used again: back in the current one
    cache.Insert("d", 4);                             // c and a become the previous generation
    EXPECT_EQ(cache.Find(std::string_view("b")), nullptr);
    EXPECT_NE(cache.Find(std::string_view("a")), nullptr);
    EXPECT_NE(cache.Find(std::string_view("c")), nullptr);
    EXPECT_LE(cache.Size(), 4u);
}

TEST(BoundedCacheTest, PromotingWhenTheCurrentGenerationIsFullKeepsTheValue) {
    Cache cache(1);
    cache.Insert("a", 1);
    cache.Insert("b", 2); // previous: a, current: b (full)
    const int* a = cache.Find(std::string_view("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, 1);
    EXPECT_NE(cache.Find(std::string_view("b")), nullptr);
}

} // namespace
} // namespace Zarvek::Platform
