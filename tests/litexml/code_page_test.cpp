// Code-page conversion: the same cases run natively against our layer and under Wine against
// the Windows functions, so any difference between the two shows here.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace platform {
namespace {

std::vector<unsigned char> FromHex(const char* hex) {
    std::vector<unsigned char> bytes;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = hex; *p != '\0'; ++p) {
        const char c = *p;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            continue;
        value = value * 16 + static_cast<unsigned>(v);
        if (++digits == 2) {
            bytes.push_back(static_cast<unsigned char>(value));
            value = 0;
            digits = 0;
        }
    }
    return bytes;
}

std::string UnitsHex(const char16_t* units, int count) {
    std::string out;
    char item[8];
    for (int i = 0; i < count; ++i) {
        std::snprintf(item, sizeof(item), "%s%04X", i ? " " : "", static_cast<unsigned>(units[i]));
        out += item;
    }
    return out;
}

std::string BytesHex(const char* bytes, int count) {
    std::string out;
    char item[8];
    for (int i = 0; i < count; ++i) {
        std::snprintf(item, sizeof(item), "%s%02X", i ? " " : "",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        out += item;
    }
    return out;
}

std::vector<char16_t> UnitsFromHex(const char* hex) {
    std::vector<char16_t> units;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = hex; *p != '\0'; ++p) {
        const char c = *p;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        value = value * 16 + static_cast<unsigned>(v);
        if (++digits == 4) {
            units.push_back(static_cast<char16_t>(value));
            value = 0;
            digits = 0;
        }
    }
    return units;
}

struct DecodeCase {
    int codePage;
    const char* input;     // bytes in hexadecimal
    const char* expected;  // UTF-16 units in hexadecimal
};

// Valid text, and what Windows makes of invalid or cut sequences with flags 0.
TEST(CodePageTest, DecodesLikeWindows) {
    const DecodeCase kCases[] = {
        // GBK: the euro at 0x80, 0xFF as a private-use unit, a lead byte cut off or followed
        // by a byte that is no trail: one "?" for the lead (and the bad trail with it).
        {936, "D6D0 CEC4", "4E2D 6587"},
        {936, "A1A1", "3000"},
        {936, "41 80 42", "0041 20AC 0042"},
        {936, "41 FF 42", "0041 F8F5 0042"},
        {936, "41 81", "0041 003F"},
        {936, "D6D0 CE", "4E2D 003F"},
        {936, "81 20 41", "003F 0041"},
        {936, "81 7F", "003F"},
        {936, "81 00 41", "003F 0000 0041"},
        {936, "AAA1 FEFE", "E000 E4C5"},  // user-defined areas
        {936, "A140", "E4C6"},
        // Big5.
        {950, "A4A4", "4E2D"},
        {950, "80 FF", "0080 F8F8"},
        {950, "41 A4", "0041 003F"},
        {950, "A4 7F", "003F"},
        {950, "8140", "EEB8"},
        {950, "F9FE", "2593"},
        // UTF-8: a bad lead byte gives one U+FFFD; a cut sequence one for what was read; a
        // second byte outside its lead's range ends the sequence after itself.
        {65001, "E4B8AD E69687", "4E2D 6587"},
        {65001, "C3A9", "00E9"},
        {65001, "F09F9880", "D83D DE00"},
        {65001, "C3", "FFFD"},
        {65001, "41 C3", "0041 FFFD"},
        {65001, "E4B8", "FFFD"},
        {65001, "E4B8 41", "FFFD 0041"},
        {65001, "E4B8AD E6", "4E2D FFFD"},
        {65001, "F09F98", "FFFD"},
        {65001, "80", "FFFD"},
        {65001, "FE FF", "FFFD FFFD"},
        {65001, "C0 AF", "FFFD FFFD"},
        {65001, "E0 80 80", "FFFD FFFD"},
        {65001, "ED A0 80", "FFFD FFFD"},
        {65001, "F4 90 80 80", "FFFD FFFD FFFD"},
        {65001, "C3A9 80 41", "00E9 FFFD 0041"},
        {65001, "C3 41", "FFFD 0041"},
        {65001, "E0 80 41", "FFFD 0041"},
        // UTF-7: "+-" is a plus; a run ends at any other byte, "-" being dropped; leftover
        // bits are dropped; bytes from 0x80 stand for themselves.
        {65000, "2B5A65566E4C412D", "65E5 672C"},
        {65000, "2B5A65566E4C41", "65E5 672C"},
        {65000, "2B2D", "002B"},
        {65000, "2B21", "0021"},
        {65000, "41 2B5A6556", "0041 65E5"},
        {65000, "2B414745 2E", "0061 002E"},
        {65000, "2B414745 2B414745 2D", "0061 3E00"},
        {65000, "80 2B414745 FF", "0080 0061 00FF"},
        {65000, "3C 61 3E", "003C 0061 003E"},
    };
    for (const DecodeCase& c : kCases) {
        SCOPED_TRACE(std::string("cp ") + std::to_string(c.codePage) + " input " + c.input);
        const std::vector<unsigned char> in = FromHex(c.input);
        const char* text = reinterpret_cast<const char*>(in.data());
        const int length = static_cast<int>(in.size());
        char16_t out[32];
        const int n = MultiByteToWide(c.codePage, text, length, out, 32);
        EXPECT_EQ(c.expected, UnitsHex(out, n));
        EXPECT_EQ(n, MultiByteToWide(c.codePage, text, length, nullptr, 0)) << "measuring";
    }
}

struct EncodeCase {
    int codePage;
    const char* input;     // UTF-16 units in hexadecimal
    const char* expected;  // bytes in hexadecimal
};

TEST(CodePageTest, EncodesLikeWindows) {
    const EncodeCase kCases[] = {
        {936, "4E2D 6587", "D6 D0 CE C4"},
        {936, "20AC", "80"},
        {936, "F8F5", "FF"},
        {936, "E000", "AA A1"},
        {936, "00E9 0101", "A8 A6 A8 A1"},
        {936, "00C0 00A6", "A8 A4 7C"},  // best-fit look-alikes
        {936, "30FB FFFD", "3F 3F"},     // not in the page
        {936, "D800", "3F"},             // lone surrogates
        {936, "DC00 0041", "3F 41"},
        {936, "D83D DE00", "3F 3F"},  // a pair the page cannot hold: one "?" a unit
        {950, "4E2D", "A4 A4"},
        {950, "20AC", "A3 E1"},
        {950, "00E9", "65"},
        {950, "2550", "F9 F9"},
        {950, "D800 0041", "3F 41"},
        {65001, "4E2D 0041", "E4 B8 AD 41"},
        {65001, "D83D DE00", "F0 9F 98 80"},
        {65001, "D800", "EF BF BD"},
        {65001, "D800 0041", "EF BF BD 41"},
        {65001, "DC00 0041", "EF BF BD 41"},
        {65001, "DE00 D83D", "EF BF BD EF BF BD"},
        {65001, "F8F5", "EF A3 B5"},
        // UTF-7: letters, digits, ' ( ) , - . / : ? and blanks direct; everything else in a
        // base64 run that "-" always closes.
        {65000, "4E2D", "2B 54 69 30 2D"},
        {65000, "0041 4E2D 6587 0042", "41 2B 54 69 31 6C 68 77 2D 42"},
        {65000, "4E2D 002D", "2B 54 69 30 2D 2D"},
        {65000, "4E2D 002B", "2B 54 69 30 2D 2B 2D"},
        {65000, "003C 0061 003D 0022", "2B 41 44 77 2D 61 2B 41 44 30 41 49 67 2D"},
        {65000, "0020 0009 000D 000A 003F 0027", "20 09 0D 0A 3F 27"},
        {65000, "4E2D 0001", "2B 54 69 30 41 41 51 2D"},
        {65000, "D83D DE00", "2B 32 44 33 65 41 41 2D"},
    };
    for (const EncodeCase& c : kCases) {
        SCOPED_TRACE(std::string("cp ") + std::to_string(c.codePage) + " input " + c.input);
        const std::vector<char16_t> in = UnitsFromHex(c.input);
        const int length = static_cast<int>(in.size());
        char out[64];
        const int n = WideToMultiByte(c.codePage, in.data(), length, out, 64);
        EXPECT_EQ(c.expected, BytesHex(out, n));
        EXPECT_EQ(n, WideToMultiByte(c.codePage, in.data(), length, nullptr, 0)) << "measuring";
    }
}

TEST(CodePageTest, CapacityAndArgumentRules) {
    char16_t wide[4];
    char bytes[4];
    const char16_t zhong[] = {0x4E2D};
    // Output that does not fit fails as a whole; exact fit succeeds.
    EXPECT_EQ(0, MultiByteToWide(936, "ab", 2, wide, 1));
    EXPECT_EQ(2, MultiByteToWide(936, "ab", 2, wide, 2));
    EXPECT_EQ(0, WideToMultiByte(65001, zhong, 1, bytes, 2));
    EXPECT_EQ(3, WideToMultiByte(65001, zhong, 1, bytes, 3));
    // A length of 0 converts nothing and fails; -1 runs through the terminator.
    EXPECT_EQ(0, MultiByteToWide(936, "ab", 0, wide, 4));
    EXPECT_EQ(3, MultiByteToWide(936, "ab", -1, nullptr, 0));
    EXPECT_EQ(3, MultiByteToWide(65001, "ab", -1, wide, 4));
    EXPECT_EQ(0, wide[2]);
    const char16_t terminated[] = {0x4E2D, 0};
    EXPECT_EQ(3, WideToMultiByte(936, terminated, -1, bytes, 4));
    EXPECT_EQ(0, MultiByteToWide(936, nullptr, 2, wide, 4));
    EXPECT_EQ(0, WideToMultiByte(936, nullptr, 2, bytes, 4));
    // A UTF-7 run too short for one unit gives nothing at all.
    EXPECT_EQ(0, MultiByteToWide(65000, "+AA-", 4, wide, 4));
}

// FNV-1a over the conversion of every single byte and byte pair, and of every BMP unit.
uint32_t Fnv(uint32_t hash, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ p[i]) * 16777619u;
    }
    return hash;
}

uint32_t DecodeDigest(int codePage) {
    uint32_t hash = 2166136261u;
    char16_t out[4];
    for (int a = 0; a < 256; ++a) {
        const char in[1] = {static_cast<char>(a)};
        const int n = MultiByteToWide(codePage, in, 1, out, 4);
        hash = Fnv(hash, &n, 1);
        for (int k = 0; k < n; ++k)
            hash = Fnv(hash, &out[k], 2);
    }
    for (int a = 0x80; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
            const int n = MultiByteToWide(codePage, in, 2, out, 4);
            hash = Fnv(hash, &n, 1);
            for (int k = 0; k < n; ++k)
                hash = Fnv(hash, &out[k], 2);
        }
    }
    return hash;
}

uint32_t EncodeDigest(int codePage) {
    uint32_t hash = 2166136261u;
    char out[8];
    for (int u = 0; u < 0x10000; ++u) {
        const char16_t in[1] = {static_cast<char16_t>(u)};
        const int n = WideToMultiByte(codePage, in, 1, out, 8);
        hash = Fnv(hash, &n, 1);
        hash = Fnv(hash, out, static_cast<size_t>(n));
    }
    return hash;
}

// Every one- and two-byte text of the double-byte pages, and every BMP unit, converts as on
// Windows: the digests were taken from the Windows functions.
TEST(CodePageTest, WholeDoubleBytePagesMatchWindows) {
    EXPECT_EQ(2152323736u, DecodeDigest(936)) << "cp 936 decoding";
    EXPECT_EQ(1259935020u, EncodeDigest(936)) << "cp 936 encoding";
    EXPECT_EQ(2681689664u, DecodeDigest(950)) << "cp 950 decoding";
    EXPECT_EQ(3143256719u, EncodeDigest(950)) << "cp 950 encoding";
}

TEST(CodePageTest, ConvertsOnManyThreadsAtOnce) {
    std::vector<unsigned char> text;
    for (int i = 0; i < 2000; ++i) {
        const unsigned char piece[] = {0xD6, 0xD0, 'a', 0xCE, 0xC4, 0x81};
        text.insert(text.end(), piece, piece + sizeof(piece));
    }
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const int length = static_cast<int>(text.size());
    std::vector<char16_t> expected(text.size());
    const int units = MultiByteToWide(936, bytes, length, expected.data(), length);
    ASSERT_GT(units, 0);
    int failures[4] = {0, 0, 0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<char16_t> wide(text.size());
            std::vector<char> back(text.size() * 2);
            for (int round = 0; round < 50; ++round) {
                const int n = MultiByteToWide(936, bytes, length, wide.data(), length);
                if (n != units || wide != expected)
                    ++failures[t];
                if (WideToMultiByte(936, wide.data(), n, back.data(), length * 2) <= 0) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(0, failures[t]) << "thread " << t;
}

}  // namespace
}  // namespace platform
}  // namespace velmora
