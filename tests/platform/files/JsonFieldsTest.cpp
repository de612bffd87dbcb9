/*
 * Parses small JSON texts and checks which typed reader accepts which member. A table gives the
 * expected answer of six readers for each key, so a value accepted as the wrong kind fails under
 * that key's trace. A second test covers member lookup itself, where a null result means there is
 * no such member.
 */
#include "platform/files/JsonFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace JsonFile = engine::JsonFile;
using Json = nlohmann::json;

namespace {

// Each kind reads only as itself; the edges of a whole number are where a cast would go wrong.
TEST(JsonFields, EachValueReadsOnlyAsItsOwnKind) {
    // The parser decides the kind from the spelling: 7.0 becomes a floating-point value, so it
    // reads as a number but not as an integer. The value pastTop is one above the int64_t maximum
    // and is held as unsigned, so a plain cast would turn it negative.
    const Json file = Json::parse(R"({"text":"7","whole":7,"negative":-7,"fraction":7.0,"flag":true,"none":null,
        "list":[1],"object":{"k":1},"top":9223372036854775807,"pastTop":9223372036854775808,
        "bottom":-9223372036854775808})");
    struct Case {
        const char* key;
        bool text, integer, number, flag, object, list;
    };
    const Case cases[] = {
        {"text", true, false, false, false, false, false},   {"whole", false, true, true, false, false, false},
        {"negative", false, true, true, false, false, false}, {"fraction", false, false, true, false, false, false},
        {"flag", false, false, false, true, false, false},    {"none", false, false, false, false, false, false},
        {"list", false, false, false, false, false, true},    {"object", false, false, false, false, true, false},
        {"top", false, true, true, false, false, false},      {"pastTop", false, false, true, false, false, false},
        {"bottom", false, true, true, false, false, false},   {"absent", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(JsonFile::TextField(file, c.key) != nullptr, c.text);
        EXPECT_EQ(JsonFile::IntegerField(file, c.key).has_value(), c.integer);
        EXPECT_EQ(JsonFile::NumberField(file, c.key).has_value(), c.number);
        EXPECT_EQ(JsonFile::BoolField(file, c.key).has_value(), c.flag);
        EXPECT_EQ(JsonFile::ObjectField(file, c.key) != nullptr, c.object);
        EXPECT_EQ(JsonFile::ArrayField(file, c.key) != nullptr, c.list);
    }
    EXPECT_EQ(JsonFile::IntegerField(file, "top"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(JsonFile::IntegerField(file, "bottom"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(JsonFile::IntegerField(file, "negative"), -7);
    EXPECT_EQ(*JsonFile::TextField(file, "text"), "7");
}

// Asking a value that is not an object for a member finds none, whatever the value is.
TEST(JsonFields, OnlyAnObjectHasMembers) {
    for (const char* text : {R"([{"k":1}])", R"("k")", "1", "null", "true"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonFile::Field(Json::parse(text), "k"), nullptr);
    }
    // A member holding JSON null still exists, so the pointer is not null; absence and a null
    // value stay distinct here.
    EXPECT_NE(JsonFile::Field(Json::parse(R"({"k":null})"), "k"), nullptr);
}

} // namespace
