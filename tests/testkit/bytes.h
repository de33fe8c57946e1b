// Byte strings in and out of their written forms: hexadecimal digits, little-endian fields,
// UTF-16 units and zeroed records.
#ifndef VELMORA_TESTS_TESTKIT_BYTES_H
#define VELMORA_TESTS_TESTKIT_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace testkit {

// The bytes as hexadecimal digit pairs in lower case ("0a1b"), for expectations and messages.
std::string ToHex(const void* data, size_t size);
std::string ToHex(const std::string& bytes);
std::string ToHex(const std::vector<unsigned char>& bytes);

// The bytes that hexadecimal digit pairs stand for, in either case; every other character
// (blanks between pairs) is passed over, and a digit left over at the end is dropped.
std::vector<unsigned char> FromHex(const char* hex);

// The low 32 bits of value as four bytes, least significant first (a negative value in two's
// complement): the length field in front of the encrypted file form.
std::string LengthField(int64_t value);

// The 32-bit little-endian value at offset at of bytes, which holds four bytes there.
uint32_t Le32At(const std::string& bytes, size_t at);

// A UTF-16 text as little-endian bytes, without a byte-order mark.
std::string Utf16LeBytes(const std::u16string& text);

// piece, times times over.
std::string Repeat(const std::string& piece, size_t times);

// Whether every byte of the record is zero.
bool AllZero(const void* data, size_t size);
template <typename T>
bool AllZero(const T& record) {
    return AllZero(&record, sizeof(record));
}

}  // namespace testkit
}  // namespace velmora

#endif
