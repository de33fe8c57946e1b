// The parser's byte classes and scanners: one table lookup per byte for names and white
// space, and a machine word at a time for the runs of ordinary bytes in values, texts and
// end tags.
#ifndef VELMORA_LITEXML_XML_SCAN_H
#define VELMORA_LITEXML_XML_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace velmora {
namespace xmlscan {

// Bit 1: white space (space, tab, carriage return, line feed). Bit 2: delimiter (white
// space and < > / ? = "). Bit 4: ends a name badly (zero, carriage return, line feed).
// Bit 8: stops a name (a delimiter or the zero byte). Bytes from 0x80 up are name bytes,
// so the second byte of a double-byte character never ends a name.
const unsigned char kWhite = 1;
const unsigned char kDelimiter = 2;
const unsigned char kBadNameEnd = 4;
const unsigned char kNameStop = 8;

struct CharClasses {
    unsigned char bits[256];
    constexpr CharClasses() : bits() {
        const unsigned char delimiter = kDelimiter | kNameStop;
        bits[0] = kBadNameEnd | kNameStop;
        bits[static_cast<unsigned char>(' ')] = kWhite | delimiter;
        bits[static_cast<unsigned char>('\t')] = kWhite | delimiter;
        bits[static_cast<unsigned char>('\r')] = kWhite | delimiter | kBadNameEnd;
        bits[static_cast<unsigned char>('\n')] = kWhite | delimiter | kBadNameEnd;
        bits[static_cast<unsigned char>('<')] = delimiter;
        bits[static_cast<unsigned char>('>')] = delimiter;
        bits[static_cast<unsigned char>('/')] = delimiter;
        bits[static_cast<unsigned char>('?')] = delimiter;
        bits[static_cast<unsigned char>('=')] = delimiter;
        bits[static_cast<unsigned char>('"')] = delimiter;
    }
};

inline constexpr CharClasses kClasses;

inline unsigned char ClassOf(char c) { return kClasses.bits[static_cast<unsigned char>(c)]; }

inline bool IsWhite(char c) { return (ClassOf(c) & kWhite) != 0; }

inline bool IsDelimiterOrZero(char c) { return (ClassOf(c) & kNameStop) != 0; }

inline char* SkipWhite(char* p) {
    while (IsWhite(*p))
        ++p;
    return p;
}

// The first delimiter or zero byte from p on.
inline char* NameStop(char* p) {
    while (!IsDelimiterOrZero(*p))
        ++p;
    return p;
}

// The end of the run before limit once trailing white space is dropped.
inline char* TrimEnd(char* start, char* limit) {
    while (limit > start && IsWhite(limit[-1]))
        --limit;
    return limit;
}

// ---- A word at a time ----

typedef size_t Word;

// 0x0101...01 and 0x8080...80 of a word type.
template <typename W>
constexpr W OnesOf() {
    return static_cast<W>(~static_cast<W>(0)) / 0xFF;
}
template <typename W>
constexpr W HighsOf() {
    return OnesOf<W>() * 0x80;
}
const Word kOnes = OnesOf<Word>();
const Word kHighs = HighsOf<Word>();

// The bytes of w that are zero have their high bit set, the others not; bits above the
// lowest zero byte may be set wrongly, so only the lowest set bit is to be trusted.
template <typename W>
inline W ZeroBytes(W w) {
    return static_cast<W>((w - OnesOf<W>()) & ~w & HighsOf<W>());
}

// Exactly the bytes of w that equal b, each as its high bit.
template <typename W>
inline W BytesEqual(W w, unsigned char b) {
    const W highs = HighsOf<W>();
    const W x = w ^ static_cast<W>(OnesOf<W>() * b);
    return static_cast<W>(~(((x & ~highs) + ~highs) | x) & highs);
}

template <typename W = Word>
inline W LoadWord(const char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The index of the byte whose high bit is the lowest set bit of mask (not zero), for a word
// loaded from memory on a little-endian machine (every machine the library is built for).
inline unsigned FirstMarkedByte(uint64_t mask) {
#if defined(_MSC_VER)
    unsigned long bit;
    const uint32_t low = static_cast<uint32_t>(mask);
    if (low != 0) {
        _BitScanForward(&bit, low);
        return static_cast<unsigned>(bit) / 8;
    }
    _BitScanForward(&bit, static_cast<uint32_t>(mask >> 32));
    return 4 + static_cast<unsigned>(bit) / 8;
#else
    return static_cast<unsigned>(__builtin_ctzll(mask)) / 8;
#endif
}

// The first byte from p on that is b or zero, as strchr finds it, where reads may go up to
// limit (one past the last readable byte, a zero byte at or before it).
inline char* FindByteOrZero(char* p, char* limit, unsigned char b) {
    while (static_cast<size_t>(limit - p) >= sizeof(Word)) {
        const Word w = LoadWord(p);
        const Word found = BytesEqual(w, b) | ZeroBytes(w);
        if (found != 0)
            return p + FirstMarkedByte(found);
        p += sizeof(Word);
    }
    while (*p != '\0' && static_cast<unsigned char>(*p) != b)
        ++p;
    return p;
}

// The next b from p on, or null when the zero byte comes first.
inline char* FindByte(char* p, char* limit, unsigned char b) {
    char* q = FindByteOrZero(p, limit, b);
    return *q != '\0' ? q : nullptr;
}

// NameStop a word at a time where reads may go up to limit. Every delimiter and the zero
// byte lie below 0x40, so only the bytes with both top bits clear (digits and a few signs
// besides) are looked up in the table; names are mostly letters and bytes from 0x80 up.
inline char* FindNameStop(char* p, char* limit) {
    while (static_cast<size_t>(limit - p) >= sizeof(Word)) {
        const Word w = LoadWord(p);
        Word low = ~(w | (w << 1)) & kHighs;
        while (low != 0) {
            char* at = p + FirstMarkedByte(low);
            if (IsDelimiterOrZero(*at))
                return at;
            low &= low - 1;
        }
        p += sizeof(Word);
    }
    return NameStop(p);
}

}  // namespace xmlscan
}  // namespace velmora

#endif
