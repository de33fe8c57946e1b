// Decoding the texts of a storage device descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hardware/diskprobe/disk_probe.h"

namespace velmora {
namespace {

// A zero-filled 10000-byte reply with text at offset 40.
std::vector<char> ReplyWith(const std::string& text, int offset = 40) {
    // The text is copied without a terminator; the zeros around it end it. Offset plus length must
    // stay within the reply.
    std::vector<char> reply(kDescriptorReplySize, 0);
    std::memcpy(reply.data() + offset, text.data(), text.size());
    return reply;
}

std::string Decode(const std::vector<char>& reply, int offset, int swapPairs) {
    // Filled with 'x' so that a result without its terminator would show up as extra characters.
    // The string returned ends at the first zero byte.
    std::vector<char> out(kDescriptorTextSize, 'x');
    DecodeDescriptorText(reply.data(), offset, swapPairs, out.data());
    return std::string(out.data());
}

struct DecodeCase {
    const char* name;
    std::string text;
    int swapPairs;
    std::string expected;
};

// The cases pin the order of the steps: decode hexadecimal, exchange pairs, then trim.
// "4457572d4343" decodes to "DWW-CC" and becomes "WD-WCC". "3557434e3454303132" decodes to the
// nine characters "5WCN4T012", whose last one has no partner and is dropped, leaving "W5NCT410".
// One pair that is not printable, such as "01", makes the whole text read as plain.
TEST(DecodeDescriptorTextTest, HexadecimalAndPlainForms) {
    const DecodeCase kCases[] = {
        {"plain", "ST1000DM003", 0, "ST1000DM003"},
        {"plain, swapped", "TS0100MD30", 1, "ST1000DM03"},
        {"hex", "5354313030", 0, "ST100"},
        {"hex, upper case digits", "4A4b", 0, "JK"},
        {"hex, swapped", "4457572d4343", 1, "WD-WCC"},
        {"hex, odd, swapped", "3557434e3454303132", 1, "W5NCT410"},
        {"hex, padded with blanks, swapped", "2020202044574d2d", 1, "WD-M"},
        {"odd length after decoding, swapped", "4142434445", 1, "BADC"},
        {"odd plain length, swapped", "abcde", 1, "badc"},
        {"single digit left over is dropped", "41424", 0, "AB"},
        {"hex mixed with other letters reads as plain", "41g42", 0, "41g42"},
        {"hex pair that is not printable reads as plain", "0141", 0, "0141"},
        {"non-printable character gives nothing",
         "41\x01"
         "42",
         0, ""},
        {"character from 0x80 gives nothing", "ab\xC0", 0, ""},
        {"tab inside hexadecimal counts as 0", "4\t41", 0, "@A"},
        {"tab in plain text gives nothing", "AB\tZ", 0, ""},
        {"decoded zero byte first gives nothing", "0041", 0, ""},
        {"blanks around plain text are trimmed", "  ABC  ", 0, "ABC"},
        {"blanks alone read as zero digits", "   ", 0, ""},
        {"decoded blanks alone stay", "202020", 0, "   "},
        {"empty text", "", 0, ""},
    };
    for (const DecodeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Decode(ReplyWith(c.text), 40, c.swapPairs));
    }
}

TEST(DecodeDescriptorTextTest, ZeroOrNegativeOffsetGivesEmptyText) {
    // The text lies at offset 0 itself, so an empty result shows that the offset was refused and
    // not that nothing was there.
    const std::vector<char> reply = ReplyWith("ABC", 0);
    EXPECT_EQ("", Decode(reply, 0, 0));
    EXPECT_EQ("", Decode(reply, -5, 1));
}

// 'A' is a hexadecimal digit, but the pair "AA" is 0xAA, which is not printable, so this reply
// reads as plain text.
TEST(DecodeDescriptorTextTest, StaysInsideTheReplyAndTheTextBuffer) {
    // Offsets at or past the end of the reply give the empty text.
    std::vector<char> reply(kDescriptorReplySize, 'A');
    EXPECT_EQ("", Decode(reply, kDescriptorReplySize, 0));
    // The largest int: adding anything to it before the range check would overflow.
    EXPECT_EQ("", Decode(reply, 0x7FFFFFFF, 0));
    // A text that runs to the end of the reply without a terminator ends there.
    EXPECT_EQ(std::string(5, 'A'), Decode(reply, kDescriptorReplySize - 5, 0));
    // Longer texts are cut to 999 characters, in both forms.
    EXPECT_EQ(std::string(999, 'A'), Decode(reply, 1, 0));
    // 4000 digits decode to 2000 characters, twice what fits, so the cut at 999 comes from the
    // text buffer and not from the end of the digits.
    std::vector<char> hex(kDescriptorReplySize, 0);
    for (size_t i = 0; i < 4000; ++i)
        hex[40 + i] = (i % 2 == 0) ? '4' : '2';  // "4242..." = "BBB..."
    EXPECT_EQ(std::string(999, 'B'), Decode(hex, 40, 0));
    // An odd cut with the pair exchange still stays inside the 1000 bytes.
    EXPECT_EQ(std::string(998, 'A'), Decode(reply, 1, 1));
}

TEST(DecodeDescriptorTextTest, SizedFormHonoursSmallBuffers) {
    const std::string text = "ABCDEFGH";
    // Exactly eight bytes without a terminator, so the size passed in is the only thing that
    // bounds the read.
    std::vector<char> reply(text.begin(), text.end());
    char out[5];
    std::memset(out, 'x', sizeof out);
    // Five bytes hold four characters and the terminator: from offset 2 that is "CDEF", and "GH"
    // is cut.
    DecodeDescriptorText(reply.data(), static_cast<int>(reply.size()), 2, 0, out, sizeof out);
    EXPECT_STREQ("CDEF", out);
    // With room for one byte only the terminator is written, over the 'C' of the call before.
    DecodeDescriptorText(reply.data(), static_cast<int>(reply.size()), 2, 0, out, 1);
    EXPECT_STREQ("", out);
}

}  // namespace
}  // namespace velmora
