// Blank trimming, ASCII upper-casing, integer and boolean parsing, boolean formatting and
// case-insensitive comparison.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/text.h"

namespace velmora {
namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

// TrimSpaces edits in place and returns the start of the same buffer, so text behind leading
// blanks has to move to the front: "  ab c  " leaves "ab c" at buffer[0].
TEST(TrimSpacesTest, RemovesBlanksOnlyAtBothEnds) {
    const TextCase kCases[] = {
        {"  ab c  ", "ab c"},
        {"    ", ""},
        {" ", ""},
        {"", ""},
        {"x", "x"},
        {"x ", "x"},
        {" x", "x"},
        {"\tab ", "\tab"},  // only 0x20 is a blank: the tab stays
        {"ab\t ", "ab\t"},
        {" a  b ", "a  b"},  // inner blanks stay
        {"\xb0\xa1 ", "\xb0\xa1"},
    };
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(std::string("input=\"") + c.input + "\"");
        // A writable copy, since the input is a string literal; 32 bytes must hold the longest row
        // with its terminator.
        char buffer[32];
        std::strcpy(buffer, c.input);
        EXPECT_EQ(buffer, TrimSpaces(buffer));
        EXPECT_STREQ(c.expected, buffer);
    }
}

TEST(UpperCaseAsciiTest, ChangesOnlyAsciiLetters) {
    // The second row holds neighbours of the letter ranges, '@' and '[' around the capitals and
    // '`' and '{' around the small letters, to catch a range that is one too wide.
    const TextCase kCases[] = {
        {"abc xyz", "ABC XYZ"},
        {"MiXeD-09_@[`{", "MIXED-09_@[`{"},
        {"\xe0\xe1\xfa\xb0\xa1", "\xe0\xe1\xfa\xb0\xa1"},  // bytes from 0x80 up stay
        {"", ""},
    };
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(std::string("input=\"") + c.input + "\"");
        char buffer[32];
        std::strcpy(buffer, c.input);
        UpperCaseAscii(buffer);
        EXPECT_STREQ(c.expected, buffer);
    }
}

struct IntegerCase {
    const char* text;
    int32_t expected;
};

TEST(ParseIntegerTest, HexadecimalAndDecimalForms) {
    // Text that starts with 0x or 0X once its outer blanks are dropped is read as hexadecimal, the
    // rest as decimal. A hexadecimal step is value * 16 + digit, kept to 32 bits, with no check on
    // the digit: "0x1 2" runs 1, 1 * 16 - 16 = 0, 0 * 16 + 2 = 2; "0xz" is 'Z' - 'A' + 10 = 35;
    // "0x\x80" is -128 - 48 = -176.
    const IntegerCase kCases[] = {
        {" 0x1f ", 31},
        {"0XFF", 255},
        {"0x7fffffff", INT32_MAX},
        {"0X", 0},
        {"  0x  ", 0},
        {"0XG", 16},  // letters count from 'A' = 10 on, none is rejected
        {"0xz", 35},
        {"0x1 2", 2},         // an inner blank counts as 32 - 48 = -16
        {"0x\x80", -176},     // a byte from 0x80 up is taken as signed
        {"0XFFFFFFFFF", -1},  // nine F: the low 32 bits of 0xFFFFFFFFF
        {"0x123456789", 0x23456789},
        {"0x1FFFFFFFE", -2},
        {"-12", -12},
        {"+7", 7},
        {"  -12  ", -12},
        {"\t 42", 42},  // white space other than blanks is skipped as well
        {"12abc", 12},
        {"abc", 0},
        {"x0x10", 0},
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const IntegerCase& c : kCases) {
        SCOPED_TRACE(std::string("text=\"") + c.text + "\"");
        EXPECT_EQ(c.expected, ParseInteger(c.text));
    }
}

TEST(ParseIntegerTest, LeavesTheCallersTextAlone) {
    // An array rather than a literal, so trimming or upper-casing done on the caller's text would
    // show in the comparison below.
    char text[] = "  0xab  ";
    EXPECT_EQ(0xab, ParseInteger(text));
    EXPECT_STREQ("  0xab  ", text);
}

TEST(ParseDecimalTest, SignAndDigitsAfterWhiteSpace) {
    // The sign has to touch the digits, so "- 5" gives 0. There is no hexadecimal form: "0x10"
    // stops at the 'x' and gives 0, where ParseInteger would take the hexadecimal path.
    const IntegerCase kCases[] = {
        {"  -35x", -35}, {"+0", 0}, {"\n\t9", 9}, {"- 5", 0}, {"0x10", 0}, {"", 0},
    };
    for (const IntegerCase& c : kCases) {
        SCOPED_TRACE(std::string("text=\"") + c.text + "\"");
        EXPECT_EQ(c.expected, ParseDecimal(c.text));
    }
}

struct BoolCase {
    const char* text;
    int expected;
};

TEST(ParseBoolTest, YesTrueOrOneInAnyCase) {
    // The whole text has to match; unlike in ParseInteger, nothing is trimmed first, so one blank
    // at either end makes it 0.
    const BoolCase kCases[] = {
        {"YES", 1}, {"yes", 1}, {"yEs", 1}, {"TRUE", 1}, {"True", 1},
        {"1", 1},   {"Y", 0},   {"01", 0},  {" YES", 0}, {"YES ", 0},
        {"NO", 0},  {"0", 0},   {"", 0},    {"YESS", 0}, {nullptr, 0},
    };
    for (const BoolCase& c : kCases) {
        SCOPED_TRACE(std::string("text=") +
                     (c.text ? "\"" + std::string(c.text) + "\"" : "(null)"));
        EXPECT_EQ(c.expected, ParseBool(c.text));
    }
}

struct FormatBoolCase {
    int value;
    int size;
    const char* expected;
};

TEST(FormatBoolTest, WritesYesOrNoWithinSize) {
    // size counts the terminator, so size 3 leaves room for "YE" and size 1 for the empty text. A
    // value other than 0 is a yes, -1 included.
    const FormatBoolCase kCases[] = {
        {5, 8, "YES"}, {1, 8, "YES"}, {-1, 8, "YES"}, {0, 8, "NO"},
        {1, 4, "YES"}, {1, 3, "YE"},  {0, 2, "N"},    {1, 1, ""},
    };
    for (const FormatBoolCase& c : kCases) {
        SCOPED_TRACE("value=" + std::to_string(c.value) + " size=" + std::to_string(c.size));
        char buffer[8];
        // The fill makes a byte written at or past size visible in the loop below.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(buffer, FormatBool(c.value, buffer, c.size));
        EXPECT_STREQ(c.expected, buffer);
        for (int i = c.size; i < static_cast<int>(sizeof buffer); ++i)
            EXPECT_EQ('#', buffer[i]) << "byte " << i << " written past size";
    }
}

TEST(FormatBoolTest, NoCapacityLeavesBufferUntouched) {
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(buffer, FormatBool(1, buffer, 0));
    // Compared as bytes, because the buffer has no terminator.
    EXPECT_EQ(0, std::memcmp(buffer, "####", 4));
}

struct EqualsCase {
    const char* a;
    const char* b;
    bool expected;
};

TEST(EqualsIgnoreAsciiCaseTest, FoldsOnlyAsciiLetters) {
    // '[' and '{' differ by 0x20 just as 'A' and 'a' do, and so do 0xC0 and 0xE0; a fold that
    // flips that bit without a range check would fail here.
    const EqualsCase kCases[] = {
        {"QsTag", "qstag", true}, {"ABC", "abc", true},     {"", "", true},
        {"abc", "abcd", false},   {"abcd", "abc", false},   {"[", "{", false},
        {"\xc0", "\xe0", false},  // Latin-1 capitals are not folded
        {"a", nullptr, false},    {nullptr, nullptr, true},
    };
    for (const EqualsCase& c : kCases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(c.expected, EqualsIgnoreAsciiCase(c.a, c.b));
    }
}

TEST(StartsWithIgnoreAsciiCaseTest, PrefixUnderTheSameFold) {
    // Unlike in the equality test, a null on either side is expected to give false; an empty
    // prefix matches, even against an empty text.
    const EqualsCase kCases[] = {
        // a: the text, b: the prefix
        {"<?XML version", "<?xml", true},
        {"<?xml", "<?xml", true},
        {"anything", "", true},
        {"", "", true},
        {"<?xm", "<?xml", false},
        {"<?xmL", "<?xml ", false},
        {"[x", "{", false},
        {"\xc0x", "\xe0", false},  // Latin-1 capitals are not folded
        {nullptr, "a", false},
        {"a", nullptr, false},
    };
    for (const EqualsCase& c : kCases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " starts with " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(c.expected, StartsWithIgnoreAsciiCase(c.a, c.b));
    }
}

}  // namespace
}  // namespace velmora
