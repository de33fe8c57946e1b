// The console side of the tool: UTF-8 written to a console arrives as whole UTF-16
// characters however the writes cut it, and anything else gets the bytes unchanged; the
// arguments and file names in the system's form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace velmora {
namespace {

using platform::StreamDevice;
using platform::Utf8StreamWriter;

// Records what a writer hands to its stream.
class FakeStream : public StreamDevice {
public:
    explicit FakeStream(bool console) : m_console(console) {}

    bool IsConsole() override {
        ++asked;
        return m_console;
    }
    bool WriteWide(const char16_t* units, size_t count) override {
        wide.append(units, count);
        ++wideWrites;
        return !failing;
    }
    bool WriteBytes(const char* data, size_t size) override {
        bytes.append(data, size);
        return !failing;
    }

    std::u16string wide;
    std::string bytes;
    int asked = 0;
    int wideWrites = 0;
    bool failing = false;

private:
    bool m_console;
};

// "中文 ok" with a four-byte character (U+1F600) and a two-byte one (é).
const char kMixed[] = "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xC3\xA9 ok\r\n";
const char16_t kMixedUnits[] = u"\u4E2D\u6587 \U0001F600 \u00E9 ok\r\n";

TEST(Utf8StreamWriterTest, ConsoleGetsWholeCharactersAtEveryCut) {
    const std::string text(kMixed);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut=" + std::to_string(cut));
        FakeStream console(true);
        Utf8StreamWriter writer(console);
        EXPECT_TRUE(writer.Write(text.data(), cut));
        EXPECT_TRUE(writer.Write(text.data() + cut, text.size() - cut));
        EXPECT_TRUE(writer.Finish());
        EXPECT_EQ(std::u16string(kMixedUnits), console.wide);
        EXPECT_TRUE(console.bytes.empty());
        EXPECT_EQ(1, console.asked);
    }
}

TEST(Utf8StreamWriterTest, ConsoleGetsByteByByteTextWhole) {
    const std::string text(kMixed);
    FakeStream console(true);
    Utf8StreamWriter writer(console);
    for (char c : text)
        EXPECT_TRUE(writer.Write(&c, 1));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(std::u16string(kMixedUnits), console.wide);
}

// Windows may give one or more replacement characters for one broken sequence: runs of them
// count as one.
std::u16string CollapseReplacements(const std::u16string& text) {
    std::u16string out;
    for (char16_t unit : text) {
        if (unit != 0xFFFD || out.empty() || out.back() != 0xFFFD)
            out += unit;
    }
    return out;
}

TEST(Utf8StreamWriterTest, BrokenSequencesBecomeReplacementCharacters) {
    struct BrokenCase {
        const char* name;
        std::vector<std::string> writes;
        std::u16string expected;
    };
    const BrokenCase kCases[] = {
        {"stray continuation byte",
         {"a\x80"
          "b"},
         u"a\uFFFDb"},
        {"no UTF-8 lead byte (GBK text)", {"\xD6\xD0"}, u"\uFFFD\uFFFD"},
        {"cut character followed by ASCII", {"x\xE4\xB8", "y"}, u"x\uFFFDy"},
        {"cut character at the end", {"z\xE4\xB8"}, u"z\uFFFD"},
        {"cut four-byte character at the end", {"\xF0\x9F\x98"}, u"\uFFFD"},
    };
    for (const BrokenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeStream console(true);
        Utf8StreamWriter writer(console);
        for (const std::string& write : c.writes)
            writer.Write(write.data(), write.size());
        writer.Finish();
        EXPECT_EQ(CollapseReplacements(c.expected), CollapseReplacements(console.wide));
    }
}

TEST(Utf8StreamWriterTest, LongTextKeepsCharactersAcrossChunks) {
    // Three-byte characters after one, two and three ASCII bytes, so that some fall across
    // every chunk boundary of the writer.
    std::string text;
    std::u16string expected;
    for (int i = 0; i < 3000; ++i) {
        text.append(static_cast<size_t>(i % 3 + 1), 'a');
        text += "\xE8\xAF\x81";  // 证
        expected.append(static_cast<size_t>(i % 3 + 1), u'a');
        expected += u'\u8BC1';
    }
    FakeStream console(true);
    Utf8StreamWriter writer(console);
    EXPECT_TRUE(writer.Write(text.data(), text.size()));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(expected, console.wide);
    EXPECT_GT(console.wideWrites, 1);
}

TEST(Utf8StreamWriterTest, FileOrPipeGetsTheBytesUnchanged) {
    const std::string text = std::string(kMixed) + "\x80\xD6\xD0 \xE4\xB8";
    FakeStream file(false);
    Utf8StreamWriter writer(file);
    EXPECT_TRUE(writer.Write(text.data(), 5));
    EXPECT_TRUE(writer.Write(text.data() + 5, text.size() - 5));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(text, file.bytes);
    EXPECT_TRUE(file.wide.empty());
    EXPECT_EQ(1, file.asked);
}

TEST(Utf8StreamWriterTest, ReportsAStreamThatFails) {
    for (bool console : {true, false}) {
        SCOPED_TRACE(console ? "console" : "file");
        FakeStream stream(console);
        stream.failing = true;
        Utf8StreamWriter writer(stream);
        EXPECT_FALSE(writer.Write("abc", 3));
    }
}

TEST(ProgramArgumentsTest, TerminatedLikeArgv) {
    char program[] = "velmora";
    char tag[] = "--tag=\xE4\xB8\xAD";
    char* argv[] = {program, tag, nullptr};
    const platform::ProgramArguments args(2, argv);
    ASSERT_TRUE(args.Read());
    ASSERT_GE(args.Count(), 1);
    EXPECT_EQ(nullptr, args.Values()[args.Count()]);
#if !defined(_WIN32)
    // Elsewhere than Windows the bytes given, whatever they are.
    ASSERT_EQ(2, args.Count());
    EXPECT_STREQ("velmora", args.Values()[0]);
    EXPECT_STREQ(tag, args.Values()[1]);
#endif
}

// The form of a few names in the system's file functions: the bytes of the code page, or
// none where the code page lacks a character (never a look-alike: "\u0101" is no "a").
TEST(SystemTextTest, NamesInTheFileFunctionsCodePage) {
    struct NameCase {
        const char* utf8;
        const char* cp1252;  // null: no form
        const char* cp936;
    };
    const NameCase kCases[] = {
        {"config.xml", "config.xml", "config.xml"},
        {"", "", ""},
        {"caf\xC3\xA9.xml", "caf\xE9.xml", "caf\xA8\xA6.xml"},              // café
        {"\xE8\xAA\xA0\xE9\x81\x8B.xml", nullptr, "\xD5\x5C\xDF\x5C.xml"},  // 誠運
        {"\xE4\xB8\xAD\xE6\x96\x87", nullptr, "\xD6\xD0\xCE\xC4"},          // 中文
        {"\xC4\x81.xml", nullptr, "\xA8\xA1.xml"},                          // ā
        {"\xED\x95\x9C.xml", nullptr, nullptr},                             // 한
        {"\xF0\x9F\x98\x80.xml", nullptr, nullptr},                         // U+1F600
        {"\xC5\x82.xml", nullptr, nullptr},                                 // ł
    };
    const unsigned codePage = platform::SystemTextCodePage();
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.utf8);
        std::string system = "left over";
        const bool converted = platform::Utf8ToSystemText(c.utf8, &system);
#if defined(_WIN32)
        const char* expected = codePage == 936 ? c.cp936 : codePage == 1252 ? c.cp1252 : c.utf8;
        if (codePage != 936 && codePage != 1252)
            continue;  // a code page the table does not cover
        if (expected == nullptr) {
            EXPECT_FALSE(converted);
            EXPECT_TRUE(system.empty());
            continue;
        }
#else
        EXPECT_EQ(65001u, codePage);
        const char* expected = c.utf8;
#endif
        ASSERT_TRUE(converted);
        EXPECT_EQ(std::string(expected), system);
        EXPECT_EQ(std::string(c.utf8), platform::SystemTextToUtf8(system));
    }
}

// The standard input is read as the bytes it holds, also where the C runtime opened it in
// text mode (Windows would turn CR LF into LF and stop at a Ctrl-Z), and never past the limit.
TEST(StandardInputTest, ReadsTheBytesAsTheyAreUpToTheLimit) {
    const std::string path = ::testing::TempDir() + "velmora_standard_input.bin";
    const std::string content(
        "a\r\nb\x1a"
        "c\r\n",
        8);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(content.size(), std::fwrite(content.data(), 1, content.size(), file));
    ASSERT_EQ(0, std::fclose(file));
    ASSERT_NE(nullptr, std::freopen(path.c_str(), "r", stdin));

    std::string bytes = "kept:";
    EXPECT_TRUE(platform::ReadStandardInput(4, &bytes));
    EXPECT_EQ("kept:a\r\nb", bytes);
    EXPECT_TRUE(platform::ReadStandardInput(100, &bytes));
    EXPECT_EQ("kept:" + content, bytes);
    EXPECT_TRUE(platform::ReadStandardInput(100, &bytes));  // at the end: nothing more
    EXPECT_EQ("kept:" + content, bytes);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace velmora
