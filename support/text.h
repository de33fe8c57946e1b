// Small text routines used across the library: trimming, ASCII case, integer and YES/NO
// texts, and wildcard matching.
#ifndef VELMORA_SUPPORT_TEXT_H
#define VELMORA_SUPPORT_TEXT_H

#include <cstdint>

namespace velmora {

// Removes blanks (0x20 only) at both ends, in place. Returns text.
char* TrimSpaces(char* text);

// The library's one case fold: a..z as A..Z, every other byte (also from 0x80 up) as it is.
// Names, keys and markers that ignore case compare through it.
inline char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-cases the ASCII letters a..z in place; every other byte stays.
void UpperCaseAscii(char* text);

// Reads a trimmed, upper-cased copy of text: "0X..." as hexadecimal (no character is
// rejected, wrapping modulo 2^32), anything else as a decimal integer. The text itself is
// not changed.
int32_t ParseInteger(const char* text);

// Leading white space, an optional sign, then digits up to the first other character;
// 0 when there are none. Values outside 32 bits wrap.
int32_t ParseDecimal(const char* text);

// 1 for "YES", "TRUE" or "1" in any case, 0 for every other text and for null.
int ParseBool(const char* text);

// "YES" for non-zero, "NO" for zero, bounded by size. Returns buffer.
char* FormatBool(int value, char* buffer, int size);

// ASCII case-insensitive equality (A..Z against a..z; every other byte exactly). Two nulls
// are equal; a null and a text are not.
bool EqualsIgnoreAsciiCase(const char* a, const char* b);

// Whether text begins with prefix, ASCII case ignored as above; false when either is null.
bool StartsWithIgnoreAsciiCase(const char* text, const char* prefix);

// Case-sensitive wildcard match of the whole text: "*" any run, "?" one character.
// 1 on a match, 0 otherwise and for null.
int WildcardMatch(const char* text, const char* pattern);

}  // namespace velmora

#endif
