// Hexadecimal helpers for the crypto tests.
#ifndef VELMORA_TESTS_CRYPTO_HEX_H
#define VELMORA_TESTS_CRYPTO_HEX_H

#include <cstdio>
#include <string>
#include <vector>

namespace velmora_test {

// Converts between bytes and hex text and produces repeatable pseudo-random bytes. FromHex reads
// digits of either case while ToHex writes lower case, so only lower-case text survives a round
// trip unchanged. TestRandom draws everything from one state word, so the order and number of
// calls decide which bytes a test sees.
inline std::vector<unsigned char> FromHex(const char* hex) {
    std::vector<unsigned char> bytes;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Takes whole pairs only and stops before a single last digit: "abc" gives the one byte 0xab.
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
        bytes.push_back(static_cast<unsigned char>(nibble(p[0]) * 16 + nibble(p[1])));
    }
    return bytes;
}

inline std::string ToHex(const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // High half first: 0x3f becomes '3', then 'f'.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

inline std::string ToHex(const std::vector<unsigned char>& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

// A small deterministic generator, the same on every platform.
class TestRandom {
public:
    // Adding 1 keeps seed 0 from giving state 0, which the shifts in Next could never leave.
    explicit TestRandom(unsigned int seed) : m_state(seed * 2654435761u + 1u) {}
    unsigned int Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    unsigned char Byte() { return static_cast<unsigned char>(Next() >> 24); }
    void Fill(unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            data[i] = Byte();
    }
    std::vector<unsigned char> Bytes(size_t size) {
        std::vector<unsigned char> v(size);
        Fill(v.data(), size);
        return v;
    }

private:
    unsigned int m_state;
};

}  // namespace velmora_test

#endif
