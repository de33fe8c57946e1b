// The tool's own text routines: CSV reading, JSON writing and terminal widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_reader.h"
#include "tools/csv_reader.h"
#include "tools/json_writer.h"
#include "tools/terminal_text.h"

namespace velmora {
namespace tool {
namespace {

struct CsvCase {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> records;
    std::vector<int> lines;
};

TEST(CsvReaderTest, ReadsQuotedFieldsAndLineEnds) {
    const CsvCase cases[] = {
        {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"no final line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"crlf and empty lines", "a\r\n\r\n\nb\r\n", {{"a"}, {"b"}}, {1, 4}},
        {"empty fields", ",,\n", {{"", "", ""}}, {1}},
        {"quoted comma and quote", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}, {1}},
        {"quoted line break", "\"one\ntwo\",z\nnext\n", {{"one\ntwo", "z"}, {"next"}}, {1, 3}},
        {"empty quoted", "\"\",a\n", {{"", "a"}}, {1}},
        {"bom", "\xEF\xBB\xBFName\n", {{"Name"}}, {1}},
        {"lone cr kept", "a\rb\n", {{"a\rb"}}, {1}},
        {"spaces kept", " a , b \n", {{" a ", " b "}}, {1}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CsvRecord> records;
        std::string error;
        ASSERT_TRUE(ParseCsv(c.text, records, &error)) << error;
        ASSERT_EQ(c.records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(c.records[i], records[i].fields);
            EXPECT_EQ(c.lines[i], records[i].line);
        }
    }
}

TEST(CsvReaderTest, RejectsBrokenQuotingWithTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\n\"open,b\n", "line 2: quoted field is never closed"},
        {"a\nb\n\"x\"y\n", "line 3: text after a closing quote"},
        {"\"multi\nline\" z\n", "line 2: text after a closing quote"},
    };
    for (const auto& c : cases) {
        std::vector<CsvRecord> records;
        std::string error;
        EXPECT_FALSE(ParseCsv(c.first, records, &error));
        EXPECT_EQ(c.second, error);
    }
}

TEST(CsvReaderTest, FieldsWrittenAreReadBack) {
    const std::vector<std::string> fields = {"plain",    "a,b", "say \"x\"", "two\nlines",
                                             " padded ", "",    "深圳,广州"};
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "," : "") + CsvField(fields[i]);
    std::vector<CsvRecord> records;
    ASSERT_TRUE(ParseCsv(line + "\n", records, nullptr));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(fields, records[0].fields);
    EXPECT_EQ("plain", CsvField("plain"));
}

TEST(JsonWriterTest, EscapesEveryTextIntoValidJson) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"深圳", "\"深圳\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},                                                       // not UTF-8 at all
        {"\xC3", "\"\xEF\xBF\xBD\""},                                  // cut sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong "/"
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
        {"</script>", "\"</script>\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(c.quoted, JsonWriter::Quote(c.text));
        tooltest::JsonValue value;
        std::string error;
        EXPECT_TRUE(tooltest::ParseJson(c.quoted, value, &error)) << error;
    }
}

TEST(JsonWriterTest, NestsObjectsAndArraysWithCommasInPlace) {
    JsonWriter w;
    w.BeginObject();
    w.Key("empty");
    w.BeginArray();
    w.EndArray();
    w.Key("list");
    w.BeginArray();
    w.Integer(-2147483648LL);
    w.Bool(false);
    w.BeginObject();
    w.EndObject();
    w.String("x");
    w.EndArray();
    w.Key("n");
    w.Integer(4294967295LL);
    w.EndObject();
    EXPECT_EQ(
        "{\n  \"empty\": [],\n  \"list\": [\n    -2147483648,\n    false,\n    {},\n    \"x\"\n  ],\n"
        "  \"n\": 4294967295\n}\n",
        w.Text());
    tooltest::JsonValue value;
    ASSERT_TRUE(tooltest::ParseJson(w.Text(), value, nullptr));
    EXPECT_EQ(4, static_cast<int>(value["list"].size()));
    EXPECT_EQ(4294967295LL, value["n"].number);
}

TEST(TerminalTextTest, GbkAndUtf8RoundTripAndWidths) {
    const std::string gbk = "\xC9\xCF\xBA\xA3";  // 上海
    EXPECT_EQ("上海", GbkToUtf8(gbk.c_str()));
    bool lossless = false;
    EXPECT_EQ(gbk, Utf8ToGbk("上海", &lossless));
    EXPECT_TRUE(lossless);
    Utf8ToGbk("\xF0\x9F\x98\x80", &lossless);  // no GBK form
    EXPECT_FALSE(lossless);
    EXPECT_EQ(4u, DisplayWidth("上海"));
    EXPECT_EQ(5u, DisplayWidth("VIP上"));
    EXPECT_EQ("上海  |", PadToWidth("上海", 6) + "|");
    EXPECT_TRUE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 2));
    EXPECT_FALSE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 3));
    EXPECT_TRUE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 4));
    EXPECT_FALSE(EndsInsideGbkCharacter("\xC9\xCF\xBA\xA3", 4));
}

TEST(TerminalTextTest, EscapesEveryControlCharacterAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain 上海 text", "plain 上海 text"},
        {"tab\there", "tab\\there"},
        {"line\nbreak\r", "line\\nbreak\\r"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1B[2J\x07", "\\x1B[2J\\x07"},
        {"del\x7F", "del\\x7F"},
        {"c1 \xC2\x85 \xC2\x9F", "c1 \\u0085 \\u009F"},
        {"latin \xC2\xA0\xC2\xA9", "latin \xC2\xA0\xC2\xA9"},  // U+00A0, U+00A9 stay
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, EscapeControls(c.first));
    }
}

}  // namespace
}  // namespace tool
}  // namespace velmora
