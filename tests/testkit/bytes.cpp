/*
 * Converts byte strings to and from hexadecimal text, little-endian 32-bit fields and UTF-16
 * bytes. The functions keep no state between calls. The string and vector forms of ToHex pass
 * their range to the pointer form, and FromHex leans on DigitValue to tell digits from separators.
 */
#include "testkit/bytes.h"

namespace velmora {
namespace testkit {

namespace {

// The value of a hexadecimal digit, -1 for any other character.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    // Read as unsigned, so that a byte such as 0xb0 gives the index 11 and not a negative one.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string ToHex(const std::string& bytes) { return ToHex(bytes.data(), bytes.size()); }

std::string ToHex(const std::vector<unsigned char>& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

std::vector<unsigned char> FromHex(const char* hex) {
    std::vector<unsigned char> bytes;
    // The first digit of an open pair, or -1 between pairs. A separator leaves it alone, so "0 a"
    // still gives the byte 0 * 16 + 10 = 10.
    int high = -1;
    for (const char* p = hex; *p != '\0'; ++p) {
        const int digit = DigitValue(*p);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<unsigned char>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

std::string LengthField(int64_t value) {
    // Keeps the value modulo 2^32, so -2 becomes fe ff ff ff.
    const uint32_t field = static_cast<uint32_t>(value);
    std::string out(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        out[i] = static_cast<char>((field >> (8 * i)) & 0xFF);
    return out;
}

uint32_t Le32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // at() throws std::out_of_range on a string that is too short; the unsigned char step stops
    // bytes from 0x80 up from spreading sign bits over the higher ones.
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return value;
}

std::string Utf16LeBytes(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    }
    return out;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

bool AllZero(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

}  // namespace testkit
}  // namespace velmora
