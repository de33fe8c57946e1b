// UTF-8 and UTF-7, converted by hand to and from UTF-16 with the replacements Windows makes.
#ifndef VELMORA_PLATFORM_LINUX_UNICODE_FORMS_H
#define VELMORA_PLATFORM_LINUX_UNICODE_FORMS_H

#include <cstdint>

#include "platform/linux/conversion_sink.h"

namespace velmora {
namespace platform {
namespace conversion {

constexpr char16_t kReplacementUnit = 0xFFFD;

inline bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// One character of UTF-8 at in[*i] (*i < n) to UTF-16, moving *i past it: its units in
// units, their number the result (1 or 2). An invalid lead byte gives one U+FFFD; a valid
// lead followed by too few continuation bytes gives one U+FFFD for what was read; a second
// byte outside the range its lead allows (overlong forms, surrogates, beyond U+10FFFF) ends
// the sequence after itself.
inline int DecodeUtf8Char(const unsigned char* in, int64_t n, int64_t* i, char16_t* units) {
    const unsigned char lead = in[(*i)++];
    if (lead < 0x80) {
        units[0] = lead;
        return 1;
    }
    int need;
    uint32_t value;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        units[0] = kReplacementUnit;
        return 1;
    }
    for (int k = 0; k < need; ++k) {
        if (*i >= n || !IsContinuation(in[*i])) {
            units[0] = kReplacementUnit;
            return 1;
        }
        const unsigned char b = in[(*i)++];
        if (k == 0 && (b < low || b > high)) {
            units[0] = kReplacementUnit;
            return 1;
        }
        value = (value << 6) | (b & 0x3Fu);
    }
    if (value >= 0x10000) {
        value -= 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (value >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        return 2;
    }
    units[0] = static_cast<char16_t>(value);
    return 1;
}

// A unit below U+10000 that is no surrogate as UTF-8.
inline void PutUtf8(char16_t unit, ByteSink& sink) {
    char bytes[3];
    int length;
    if (unit < 0x80) {
        bytes[0] = static_cast<char>(unit);
        length = 1;
    } else if (unit < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (unit >> 6));
        bytes[1] = static_cast<char>(0x80 | (unit & 0x3F));
        length = 2;
    } else {
        bytes[0] = static_cast<char>(0xE0 | (unit >> 12));
        bytes[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (unit & 0x3F));
        length = 3;
    }
    sink.PutRun(bytes, length);
}

// UTF-8 to UTF-16, one character after the other.
void DecodeUtf8(const unsigned char* in, int64_t n, WideSink& sink);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
void EncodeUtf8(const char16_t* in, int64_t n, ByteSink& sink);
// UTF-7 to UTF-16. "+-" is a plus sign; "+" opens a base64 run that any other byte ends
// ("-" is then dropped); leftover bits of a run are dropped. Other bytes stand for
// themselves, those from 0x80 up as U+0080 to U+00FF.
void DecodeUtf7(const unsigned char* in, int64_t n, WideSink& sink);
// UTF-16 to UTF-7 as Windows writes it: "+" as "+-", a base64 run for every stretch of other
// characters, always closed by "-".
void EncodeUtf7(const char16_t* in, int64_t n, ByteSink& sink);

}  // namespace conversion
}  // namespace platform
}  // namespace velmora

#endif
