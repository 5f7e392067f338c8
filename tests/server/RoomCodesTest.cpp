#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <string>

#include "server/RoomCodes.h"

namespace Zarvek::Server {
namespace {

TEST(RoomCodes, IndexesCoverEveryCodeOfTheAlphabetOnce) {
    EXPECT_EQ(RoomCodes::FromIndex(0), "AAAA");
    EXPECT_EQ(RoomCodes::FromIndex(1), "AAAB");
    EXPECT_EQ(RoomCodes::FromIndex(RoomCodes::Count - 1), "ZZZZ");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < RoomCodes::Count; i += 997) {
        const std::string code = RoomCodes::FromIndex(i);
        ASSERT_EQ(code.size(), RoomCodes::Length);
        EXPECT_EQ(code.find_first_not_of(RoomCodes::Alphabet), std::string::npos) << code;
        EXPECT_TRUE(seen.insert(code).second) << code;
    }
}

TEST(RoomCodes, RandomCodesAvoidLettersThatReadLikeDigits) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const std::string code = RoomCodes::Random(random);
        ASSERT_EQ(code.size(), 4u);
        EXPECT_EQ(code.find_first_of("IO01"), std::string::npos) << code;
        EXPECT_EQ(code.find_first_not_of(RoomCodes::Alphabet), std::string::npos) << code;
    }
}

struct NormalizeCase {
    const char* Typed;
    const char* Expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) {
    *os << '"' << c.Typed << "\" -> \"" << c.Expected << '"';
}

class RoomCodesNormalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(RoomCodesNormalize, MatchesWhatThePlayerMeant) {
    EXPECT_EQ(RoomCodes::Normalize(GetParam().Typed), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomCodesNormalize,
                         ::testing::Values(NormalizeCase{"ABCD", "ABCD"}, NormalizeCase{" abcd\t", "ABCD"},
                                           // Cyrillic capitals typed on a Russian layout.
                                           NormalizeCase{"АВСЕ", "ABCE"}, NormalizeCase{"КМНР", "KMHP"},
                                           NormalizeCase{"ТУХ", "TYX"},
                                           // Cyrillic small letters, and Latin mixed in.
                                           NormalizeCase{"рх", "PX"}, NormalizeCase{"аZ", "AZ"},
                                           // Letters without a Latin twin stay as typed.
                                           NormalizeCase{"ЖЯ", "ЖЯ"},
                                           // Broken UTF-8 is kept byte for byte; it matches nothing.
                                           NormalizeCase{"\xD0", "\xD0"}, NormalizeCase{"\xD0Z", "\xD0Z"},
                                           NormalizeCase{"", ""}, NormalizeCase{"   ", ""}));

} // namespace
} // namespace Zarvek::Server
