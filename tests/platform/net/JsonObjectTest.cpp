/*
 * Pins down how JSON text is read through JsonObject and written by JsonWriter. Parse yields
 * nothing unless the text is one complete object; after that, typed readers fetch members by name.
 * A missing, null or mistyped member gives the same fallback value, and TypesMatched tells the
 * mistyped case apart, so it is asked after the reads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/json/JsonObject.h"
#include "platform/json/JsonWriter.h"

namespace Zarvek::Platform {
namespace {

TEST(JsonObject, OnlyObjectsParse) {
    EXPECT_TRUE(JsonObject::Parse("{}"));
    EXPECT_TRUE(JsonObject::Parse(" {\"a\":1} "));
    for (const char* text : {"", "[]", "null", "1", "\"x\"", "{", "{\"a\":}", "{} {}", "{\"a\":1,}"}) {
        EXPECT_FALSE(JsonObject::Parse(text)) << text;
    }
}

TEST(JsonObject, MissingMembersReadAsAbsentZeroOrFalse) {
    auto o = JsonObject::Parse(R"({"other":1,"n":null})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->String("s"), std::nullopt);
    EXPECT_EQ(o->Int("i"), 0);
    EXPECT_FALSE(o->Bool("b"));
    EXPECT_EQ(o->IntArray("a"), std::nullopt);
    EXPECT_FALSE(o->Object("o"));
    EXPECT_EQ(o->String("n"), std::nullopt) << "null reads like a missing member";
    EXPECT_EQ(o->Int("n"), 0);
    EXPECT_TRUE(o->TypesMatched());
}

TEST(JsonObject, PresentMembersReadInAnyOrder) {
    auto o = JsonObject::Parse(R"({"a":[1,-2,0],"b":true,"i":-7,"s":"Ход","o":{"x":2},"n":[[4,1],[],[0]]})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->IntArrays("n"), (std::vector<std::vector<std::int32_t>>{{4, 1}, {}, {0}}));
    EXPECT_EQ(o->String("s"), "Ход");
    EXPECT_EQ(o->Int("i"), -7);
    EXPECT_TRUE(o->Bool("b"));
    EXPECT_EQ(o->IntArray("a"), (std::vector<std::int32_t>{1, -2, 0}));
    std::optional<JsonObject> inner = o->Object("o");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Int("x"), 2);
    EXPECT_TRUE(o->TypesMatched());
}

struct MistypedCase {
    const char* Json;
    const char* Kind; // which reader to use on member "v"
};

// GoogleTest finds this overload by argument lookup and uses it to describe a case, instead of
// dumping the struct's raw bytes.
void PrintTo(const MistypedCase& c, std::ostream* os) {
    *os << c.Json << " read as " << c.Kind;
}

class JsonObjectMistyped : public ::testing::TestWithParam<MistypedCase> {};

TEST_P(JsonObjectMistyped, AWrongTypeReadsAsMissingAndIsReported) {
    auto o = JsonObject::Parse(GetParam().Json);
    ASSERT_TRUE(o);
    const std::string kind = GetParam().Kind;
    if (kind == "string") {
        EXPECT_EQ(o->String("v"), std::nullopt);
    } else if (kind == "int") {
        EXPECT_EQ(o->Int("v"), 0);
    } else if (kind == "bool") {
        EXPECT_FALSE(o->Bool("v"));
    } else if (kind == "array") {
        EXPECT_EQ(o->IntArray("v"), std::nullopt);
    } else if (kind == "arrays") {
        EXPECT_EQ(o->IntArrays("v"), std::nullopt);
    } else {
        // Any kind not named above lands here, so a misspelt one would test the object reader.
        EXPECT_FALSE(o->Object("v"));
    }
    EXPECT_FALSE(o->TypesMatched());
}

// A number counts as an int only when written as a plain integer within 32 bits: 1e3 equals 1000
// but is refused, and 2147483648 is one past the maximum. One bad element spoils a whole array, so
// [1,"2"] gives nothing rather than [1].
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonObjectMistyped,
    ::testing::Values(MistypedCase{R"({"v":5})", "string"}, MistypedCase{R"({"v":"5"})", "int"},
                      MistypedCase{R"({"v":1.5})", "int"}, MistypedCase{R"({"v":1e3})", "int"},
                      MistypedCase{R"({"v":2147483648})", "int"}, MistypedCase{R"({"v":-2147483649})", "int"},
                      MistypedCase{R"({"v":true})", "int"}, MistypedCase{R"({"v":1})", "bool"},
                      MistypedCase{R"({"v":{}})", "array"}, MistypedCase{R"({"v":[1,"2"]})", "array"},
                      MistypedCase{R"({"v":[1,null]})", "array"}, MistypedCase{R"({"v":[1,[2]]})", "array"},
                      MistypedCase{R"({"v":[]})", "object"}, MistypedCase{R"({"v":[1,2]})", "arrays"},
                      MistypedCase{R"({"v":[[1],["2"]]})", "arrays"}, MistypedCase{R"({"v":{}})", "arrays"}));

TEST(JsonObject, IntegerLimitsAreReadExactly) {
    auto o = JsonObject::Parse(R"({"hi":2147483647,"lo":-2147483648})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Int("hi"), 2147483647);
    // 2147483648 does not fit a 32-bit int, so the minimum is spelled as a subtraction.
    EXPECT_EQ(o->Int("lo"), -2147483647 - 1);
    EXPECT_TRUE(o->TypesMatched());
}

TEST(JsonObject, DeepNestingDoesNotExhaustTheStack) {
    // A parser that recursed once per bracket would need 100000 nested calls here. The value is a
    // well-formed array, but its element is an array too, so IntArray gives nothing.
    const std::string deep = "{\"v\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    auto o = JsonObject::Parse(deep);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->IntArray("v"), std::nullopt);
}

struct WriteCase {
    // The ordered type keeps members as inserted; the plain nlohmann type would sort them and put
    // c before t.
    nlohmann::ordered_json Value;
    std::string Expected;
};

TEST(JsonWriter, WritesCompactlyInInsertionOrderWithStandardEscapes) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object. The
    // last case holds the byte FF, which is not valid UTF-8 and comes out as U+FFFD, encoded EF BF
    // BD.
    const std::vector<WriteCase> cases = {
        {{{"t", "move"}, {"r", 3}, {"c", 5}}, R"({"t":"move","r":3,"c":5})"},
        {{{"t", "join"}, {"code", "AB\"C\\D"}}, R"({"t":"join","code":"AB\"C\\D"})"},
        {{{"code", "a\nb\tc\x01"}}, R"({"code":"a\nb\tc\u0001"})"},
        {{{"code", "КОД"}}, R"({"code":"КОД"})"},
        {{{"code", "A\xff"}}, "{\"code\":\"A\xEF\xBF\xBD\"}"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(JsonWriter::Compact(c.Value), c.Expected);
    }
}

} // namespace
} // namespace Zarvek::Platform
