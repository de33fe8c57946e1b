// ConvertMultiByte against the way through UTF-16 that it stands for (MultiByteToWide of the
// whole text, then WideToMultiByte of every unit): the same bytes, the same sizes and the
// same capacity rules, natively and under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace velmora {
namespace platform {
namespace {

// The result of the way through UTF-16: the bytes, or "fails" when either step gives 0.
struct Converted {
    int result;
    std::string bytes;
};

Converted ThroughUtf16(int from, const std::string& text, int to) {
    const int length = static_cast<int>(text.size());
    std::vector<char16_t> wide(text.size() + 1);
    const int units = MultiByteToWide(from, text.data(), length, wide.data(), length);
    if (units <= 0)
        return {0, ""};
    const int needed = WideToMultiByte(to, wide.data(), units, nullptr, 0);
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    const int n = WideToMultiByte(to, wide.data(), units, &out[0], needed);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return {n, out};
}

// Expects ConvertMultiByte to give what ThroughUtf16 gives, measured, into an exact buffer,
// into a roomy one, and to fail into a buffer one byte short (of at least one byte).
void ExpectSameAsThroughUtf16(int from, const std::string& text, int to) {
    const Converted expected = ThroughUtf16(from, text, to);
    const int length = static_cast<int>(text.size());
    ASSERT_EQ(expected.result, ConvertMultiByte(from, text.data(), length, to, nullptr, 0))
        << "measuring";
    if (expected.result <= 0)
        return;
    std::string exact(static_cast<size_t>(expected.result), '\0');
    ASSERT_EQ(expected.result,
              ConvertMultiByte(from, text.data(), length, to, &exact[0], expected.result));
    ASSERT_EQ(expected.bytes, exact);
    std::string roomy(static_cast<size_t>(expected.result) + 16, '\0');
    ASSERT_EQ(expected.result,
              ConvertMultiByte(from, text.data(), length, to, &roomy[0], expected.result + 16));
    ASSERT_EQ(expected.bytes, roomy.substr(0, exact.size()));
    if (expected.result == 1)
        return;  // capacity 0 measures
    std::string small(static_cast<size_t>(expected.result), '\0');
    ASSERT_EQ(0, ConvertMultiByte(from, text.data(), length, to, &small[0], expected.result - 1))
        << "one byte short";
}

std::string Utf8Of(uint32_t value) {
    std::string s;
    if (value < 0x80) {
        s += static_cast<char>(value);
    } else if (value < 0x800) {
        s += static_cast<char>(0xC0 | (value >> 6));
        s += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        s += static_cast<char>(0xE0 | (value >> 12));
        s += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (value >> 18));
        s += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (value & 0x3F));
    }
    return s;
}

class Lcg {
public:
    explicit Lcg(uint32_t seed) : m_state(seed) {}
    uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t m_state;
};

const int kDoubleBytePages[] = {936, 950};

// Every character of the Basic Multilingual Plane in UTF-8 (the surrogates' forms, which are
// invalid UTF-8, included), each between ASCII bytes, into both double-byte pages; and
// texts of many of them, more than the converter remembers at once.
TEST(ConvertMultiByteTest, EveryUtf8CharacterIntoTheDoubleBytePages) {
    for (int page : kDoubleBytePages) {
        SCOPED_TRACE(page);
        std::string all;
        for (uint32_t u = 0x80; u < 0x10000; ++u)
            all += Utf8Of(u) + (u % 7 == 0 ? "\"" : "");
        ExpectSameAsThroughUtf16(kCodePageUtf8, all, page);
        for (uint32_t u = 0x80; u < 0x10000; u += 97)
            ExpectSameAsThroughUtf16(kCodePageUtf8, "a" + Utf8Of(u) + "<", page);
        ExpectSameAsThroughUtf16(kCodePageUtf8, Utf8Of(0x1F600) + "x" + Utf8Of(0x10FFFF), page);
    }
}

// Every one- and two-byte text of the double-byte pages, and every pair between ASCII
// bytes, into UTF-8: the single bytes 0x80 and 0xFF, cut lead bytes and lead bytes before a
// zero byte included.
TEST(ConvertMultiByteTest, EveryDoubleByteTextIntoUtf8) {
    for (int page : kDoubleBytePages) {
        SCOPED_TRACE(page);
        std::string pairs;
        for (int a = 0; a < 256; ++a) {
            const std::string one(1, static_cast<char>(a));
            ExpectSameAsThroughUtf16(page, one, kCodePageUtf8);
            ExpectSameAsThroughUtf16(page, "<" + one + "\r\n", kCodePageUtf8);
        }
        for (int a = 0x81; a < 0xFF; ++a) {
            for (int b = 0x01; b < 256; ++b) {
                pairs += static_cast<char>(a);
                pairs += static_cast<char>(b);
                pairs += ' ';
            }
        }
        ExpectSameAsThroughUtf16(page, pairs, kCodePageUtf8);
        ExpectSameAsThroughUtf16(page, std::string("a\x81\0b", 4), kCodePageUtf8);
        ExpectSameAsThroughUtf16(page, "a\x80\xD6\xD0\xFF", kCodePageUtf8);
    }
}

// Random texts of ASCII, characters, and invalid or cut sequences, both ways.
TEST(ConvertMultiByteTest, RandomTextsBothWays) {
    Lcg rng(12345);
    const char* const kPieces[] = {"<a b=\"",
                                   "\">",
                                   "\r\n\t",
                                   "\xD6\xD0",
                                   "\xCE\xC4",
                                   "\xA4\xA4",
                                   "\x81",
                                   "\x80",
                                   "\xFF",
                                   "\xE4\xB8\xAD",
                                   "\xC3",
                                   "\xED\xA0\x80",
                                   "\xF0\x9F\x98\x80",
                                   "\xEF\xBF\xBD",
                                   "+"};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int pieces = 1 + static_cast<int>(rng.Below(60));
        for (int k = 0; k < pieces; ++k) {
            if (rng.Below(4) == 0)
                text += static_cast<char>(rng.Below(256));
            else
                text += kPieces[rng.Below(sizeof(kPieces) / sizeof(kPieces[0]))];
        }
        SCOPED_TRACE(round);
        for (int page : kDoubleBytePages) {
            ExpectSameAsThroughUtf16(kCodePageUtf8, text, page);
            ExpectSameAsThroughUtf16(page, text, kCodePageUtf8);
        }
    }
}

// The other pairs of code pages, and the argument rules.
TEST(ConvertMultiByteTest, OtherCodePagesAndArguments) {
    const std::string text = "<a b=\"\xD6\xD0+x\"/>\r\n";
    ExpectSameAsThroughUtf16(936, text, kCodePageUtf7);
    ExpectSameAsThroughUtf16(kCodePageUtf7, "+ADw-a+AD4-", 936);
    ExpectSameAsThroughUtf16(936, text, 950);
    ExpectSameAsThroughUtf16(kCodePageUtf8, "a\xE4\xB8\xAD", kCodePageUtf8);
    char out[8];
    EXPECT_EQ(0, ConvertMultiByte(kCodePageUtf8, nullptr, 3, 936, out, 8));
    EXPECT_EQ(0, ConvertMultiByte(kCodePageUtf8, "abc", 0, 936, out, 8));
    EXPECT_EQ(0, ConvertMultiByte(kCodePageUtf8, "abc", -1, 936, out, 8));
    EXPECT_EQ(0, ConvertMultiByte(kCodePageUtf8, "abc", 3, 936, out, -1));
}

}  // namespace
}  // namespace platform
}  // namespace velmora
