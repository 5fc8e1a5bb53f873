// Tests of the JSON writer of quorlin-info: escaping of code units, float round trips, layout;
// every document is read back with the strict test parser.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "tools/quorlin-info/JsonTestParser.h"
#include "tools/quorlin-info/JsonWriter.h"

namespace {

JsonValue ReadBack(const std::string& text) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(JsonTestParser::Parse(text, &value, &error)) << error << "\n" << text;
    return value;
}

TEST(JsonWriter, StringsAreTheirCodeUnits) {
    struct Case {
        std::u16string units;
        std::string written;  // between the quotes
        std::string decoded;  // UTF-8
    };
    const Case cases[] = {
        {u"joint1", "joint1", "joint1"},
        {u"a\"b\\c", "a\\\"b\\\\c", "a\"b\\c"},
        {u"tab\tnl\ncr\r", "tab\\tnl\\ncr\\r", "tab\tnl\ncr\r"},
        {std::u16string(u"\x01\x1f", 2), "\\u0001\\u001f", "\x01\x1f"},
        {u"caf\u00e9", "caf\xc3\xa9", "caf\xc3\xa9"},
        {u"\u00ff\u0100\u20ac", "\xc3\xbf\xc4\x80\xe2\x82\xac", "\xc3\xbf\xc4\x80\xe2\x82\xac"},
        {u"/", "/", "/"},
        {u"\x7f", "\x7f", "\x7f"},
    };
    for (const Case& c : cases) {
        JsonWriter json;
        json.BeginArray();
        json.String(c.units);
        json.EndArray();
        EXPECT_NE(json.Text().find("\"" + c.written + "\""), std::string::npos) << json.Text();
        EXPECT_EQ(ReadBack(json.Text())[0].text, c.decoded);
    }
    // A lone surrogate has no UTF-8 form: it is escaped.
    JsonWriter json;
    json.BeginArray();
    json.String(std::u16string(1, char16_t(0xD800)));
    json.ByteString("\xe9\x22");
    json.EndArray();
    EXPECT_EQ(json.Text(), "[\n  \"\\ud800\",\n  \"\xc3\xa9\\\"\"\n]\n");
    ReadBack(json.Text());
}

TEST(JsonWriter, FloatsReadBackToTheSameFloat) {
    const float values[] = {0.0f, -0.0f, 1.0f, 0.1f, -60.0f, 1.0f / 3.0f, 3.14159265f, 0.017453292f,
                            FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, 1e-7f, 123456792.0f, 16777217.0f};
    JsonWriter json;
    json.BeginArray(true);
    for (float v : values) json.Number(v);
    json.EndArray();
    const JsonValue back = ReadBack(json.Text());
    ASSERT_EQ(back.size(), std::size(values));
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].type, JsonValue::kNumber);
        EXPECT_EQ(back[i].AsFloat(), values[i]) << back[i].numberText;
        EXPECT_EQ(std::signbit(back[i].AsFloat()), std::signbit(values[i]));
    }
    EXPECT_EQ(back[3].numberText, "0.1");  // shortest form, not 0.100000001
}

TEST(JsonWriter, NonFiniteFloatsAreNull) {
    JsonWriter json;
    json.BeginArray(true);
    json.Number(std::numeric_limits<float>::infinity());
    json.Number(-std::numeric_limits<float>::infinity());
    json.Number(std::numeric_limits<float>::quiet_NaN());
    json.Number(std::numeric_limits<double>::quiet_NaN());
    json.EndArray();
    EXPECT_EQ(json.Text(), "[null, null, null, null]\n");
}

TEST(JsonWriter, LayoutNestsAndCompacts) {
    JsonWriter json;
    json.BeginObject();
    json.Key("n");
    json.Integer(-2147467259);
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.Key("m");
    json.BeginArray(true);
    json.BeginArray();
    json.Integer(1);
    json.Bool(true);
    json.EndArray();
    json.BeginObject();
    json.Key("k");
    json.Null();
    json.EndObject();
    json.EndArray();
    json.EndObject();
    EXPECT_EQ(json.Text(), "{\n  \"n\": -2147467259,\n  \"empty\": [],\n  \"m\": [[1, true], {\"k\": null}]\n}\n");
    const JsonValue back = ReadBack(json.Text());
    EXPECT_EQ(back["n"].number, -2147467259.0);
    EXPECT_TRUE(back["m"][1]["k"].IsNull());
}

TEST(JsonTestParser, RejectsWhatJsonDoesNotAllow) {
    const char* bad[] = {"", "[1,]", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[1e]", "[NaN]", "[inf]",
                         "{\"a\" 1}", "{a:1}", "[\"\x01\"]", "[\"\\x\"]", "[\"\xc3\"]", "[\"\xc0\xaf\"]",
                         "[1] [2]", "{\"a\":1,\"a\":2}", "[tru]", "\"unterminated"};
    for (const char* text : bad) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(JsonTestParser::Parse(text, &value, &error)) << text;
    }
    JsonValue value;
    std::string error;
    EXPECT_TRUE(JsonTestParser::Parse(" {\"a\": [-0.5e+3, \"\\u00e9\", false, null]} \n", &value, &error)) << error;
    EXPECT_EQ(value["a"][0].number, -500.0);
    EXPECT_EQ(value["a"][1].text, "\xc3\xa9");
}

}  // namespace
