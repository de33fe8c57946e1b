// The tool's own text routines: CSV reading, input decoding, JSON reading and writing, and
// terminal widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_reader.h"
#include "tools/command_line/terminal_text.h"
#include "tools/documents/input_text.h"
#include "tools/input/csv_reader.h"
#include "tools/input/json_input.h"
#include "tools/output/json_writer.h"

namespace velmora {
namespace tool {
namespace {

// Feeds literal inputs to the CSV, decoding, JSON and terminal routines and compares the results
// with exact expected values, mostly from tables whose rows are named by SCOPED_TRACE or by the
// text under test. Refusals are checked for their message and, where one is given, the place of
// the fault. What the writing routines produce is also read back: CsvField through ParseCsv,
// JsonWriter through tooltest::ParseJson, which is not the tool's own ParseJsonInput. The tests
// share no state, so their order does not matter.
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
        // Must stop the test on a mismatch, because the loop below indexes the expected lists by
        // the parsed count.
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
    // One record proves that the line break in "two\nlines" was quoted; unquoted, it would have
    // split the line in two.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(fields, records[0].fields);
    // The round trip would also pass if every field were quoted, so the bare form is pinned
    // separately.
    EXPECT_EQ("plain", CsvField("plain"));
}

// Input text is taken only when it is what its encoding says; otherwise the first byte that
// is not is named by line and column, and nothing is guessed.
TEST(InputTextTest, DecodesOrNamesTheFirstFault) {
    struct Case {
        const char* what;
        std::string bytes;
        InputEncoding encoding;
        const char* utf8;   // null: refused
        const char* error;  // the start of the message when refused
        // Zero means the position is not compared for this row; real lines and columns start at 1.
        int line;
        int column;
    };
    const Case cases[] = {
        {"UTF-8", "a\xE6\x96\xB0\n", InputEncoding::kDetect, "a\xE6\x96\xB0\n", "", 0, 0},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFx", InputEncoding::kDetect, "x", "", 0, 0},
        {"UTF-16LE by mark", std::string("\xFF\xFEx\0\xB0\x65", 6), InputEncoding::kDetect,
         "x\xE6\x96\xB0", "", 0, 0},
        {"UTF-16BE by mark", std::string("\xFE\xFF\0x", 4), InputEncoding::kDetect, "x", "", 0, 0},
        {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), InputEncoding::kUtf16,
         "\xF0\x9F\x98\x80", "", 0, 0},
        {"GBK named", "\xD0\xC2", InputEncoding::kGbk, "\xE6\x96\xB0", "", 0, 0},
        {"GBK as UTF-8", "ab\n c\xD0\xC2", InputEncoding::kDetect, nullptr,
         "not UTF-8 text (byte 0xD0)", 2, 3},
        {"cut UTF-8 at the end", "ab\xE6\x96", InputEncoding::kUtf8, nullptr,
         "not UTF-8 text (byte 0xE6)", 1, 3},
        {"overlong UTF-8", "\xC0\xAF", InputEncoding::kUtf8, nullptr, "not UTF-8 text (byte 0xC0)",
         1, 1},
        {"encoded surrogate", "\xED\xA0\x80", InputEncoding::kUtf8, nullptr,
         "not UTF-8 text (byte 0xED)", 1, 1},
        {"UTF-16 without mark", std::string("N\0a\0", 4), InputEncoding::kDetect, nullptr,
         "a NUL byte", 1, 2},
        {"odd UTF-16", std::string("\xFF\xFEx", 3), InputEncoding::kDetect, nullptr,
         "UTF-16 text of an odd number of bytes", 0, 0},
        {"lone surrogate", std::string("\xFF\xFEx\0\n\0\x00\xDC", 8), InputEncoding::kDetect,
         nullptr, "not UTF-16 text (a lone surrogate)", 2, 1},
        {"lead byte cut in GBK", "ab\xD0", InputEncoding::kGbk, nullptr, "not GBK text (byte 0xD0)",
         1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts non-empty so that a decoder appending to its output instead of replacing it fails
        // the comparison.
        std::string utf8 = "stale";
        std::string error;
        int line = 0;
        int column = 0;
        const bool ok = DecodeInputText(c.bytes, c.encoding, utf8, &error, &line, &column);
        if (c.utf8 != nullptr) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(c.utf8, utf8);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(0u, error.find(c.error)) << error;
        if (c.line > 0) {
            EXPECT_EQ(c.line, line);
            EXPECT_EQ(c.column, column);
        }
    }
}

// The JSON reader takes RFC 8259 text with integers only, every value placed; what it cannot
// take is refused with the place where reading stopped.
TEST(JsonInputTest, ReadsValuesWithTheirPlacesAndRefusesTheRest) {
    JsonInput value;
    std::string error;
    ASSERT_TRUE(
        ParseJsonInput("{\"a\": [1, -2, true, null],\n \"b\": \"\\u00e9\\n\\\"\"}", value, &error))
        << error;
    ASSERT_EQ(JsonInput::kObject, value.kind);
    const JsonInput* a = value.Member("a");
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(4u, a->items.size());
    EXPECT_EQ(-2, a->items[1].number);
    EXPECT_EQ(1, a->items[1].line);
    EXPECT_EQ(11, a->items[1].column);
    const JsonInput* b = value.Member("b");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("\xC3\xA9\n\"", b->text);
    EXPECT_EQ(2, b->line);
    EXPECT_EQ(7, b->column);

    struct Bad {
        std::string text;
        const char* error;
    };
    // The place is where reading stopped, which may lie past the fault: the lone surrogate escape
    // fills columns 2 to 7 and is reported at 8, once no second half follows. The large number is
    // 2^53 + 1, the first integer a double cannot hold, and is reported after its 16 digits. A
    // leading zero is reported at the number's start.
    const Bad bad[] = {
        {"", "1:1: the text ends where a value should be"},
        {"[1,]", "1:4: not a JSON value"},
        {"[1] 2", "1:5: text after the JSON value"},
        {"01", "1:1: a number with a leading zero"},
        {"1e3", "1:2: a number with a fraction or exponent"},
        {"9007199254740993", "1:17: a number too large"},
        {"\"a\nb\"", "1:3: a control character in a string"},
        {"\"\\ud800\"", "1:8: a lone surrogate in a string"},
        {"\"\\x\"", "1:4: an unknown escape in a string"},
        {"{\"a\" 1}", "1:6: expected ':' after a member name"},
        {std::string(33, '['), "1:33: nested more than 32 levels deep"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ParseJsonInput(c.text, value, &error));
        EXPECT_EQ(0u, error.find(c.error)) << error;
    }
    // As deep as it may go.
    EXPECT_TRUE(ParseJsonInput(std::string(32, '[') + std::string(32, ']'), value, &error))
        << error;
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
    // The lowest signed 32-bit value here and the highest unsigned one below show that Integer
    // narrows to neither type.
    w.Integer(-2147483648LL);
    w.Bool(false);
    w.BeginObject();
    w.EndObject();
    w.String("x");
    w.EndArray();
    w.Key("n");
    w.Integer(4294967295LL);
    w.EndObject();
    // Fixes the layout too: two spaces per level, empty containers closed on the same line, and
    // one line end after the outermost value.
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
    // The flag is still true from the call above, so this also shows that a failed conversion
    // clears it.
    Utf8ToGbk("\xF0\x9F\x98\x80", &lossless);  // no GBK form
    EXPECT_FALSE(lossless);
    EXPECT_EQ(4u, DisplayWidth("上海"));
    EXPECT_EQ(5u, DisplayWidth("VIP上"));
    // Padding goes by columns, not bytes: the text is 6 bytes of UTF-8 but 4 columns wide, so two
    // spaces are added. The bar makes them visible in a failure.
    EXPECT_EQ("上海  |", PadToWidth("上海", 6) + "|");
    // The second argument is a byte count. Two bytes end after the lead byte 0xC9, three complete
    // the pair, and four leave 0xBA alone. The last byte cannot decide this by itself, as 0xA3
    // below could also be a lead byte; pairs must be followed from the start.
    EXPECT_TRUE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 2));
    EXPECT_FALSE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 3));
    EXPECT_TRUE(EndsInsideGbkCharacter("A\xC9\xCF\xBA", 4));
    EXPECT_FALSE(EndsInsideGbkCharacter("\xC9\xCF\xBA\xA3", 4));
}

TEST(TerminalTextTest, EscapesEveryControlCharacterAndNothingElse) {
    // Only the control character itself is replaced, so "[2J" stays after the escaped 0x1B.
    // Backslashes are not doubled, so the result cannot be turned back: a real tab and a typed
    // "\\t" look alike.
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
