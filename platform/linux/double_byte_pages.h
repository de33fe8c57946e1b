// The double-byte pages 936 (GBK) and 950 (Big5) to and from UTF-16 through iconv, one
// conversion descriptor per call (so any number of threads may convert at once), with the
// Windows answers filled in where iconv fails: the private-use pairs, the single bytes 0x80
// and 0xFF, best-fit look-alikes, and "?" for every invalid or cut sequence.
#ifndef VELMORA_PLATFORM_LINUX_DOUBLE_BYTE_PAGES_H
#define VELMORA_PLATFORM_LINUX_DOUBLE_BYTE_PAGES_H

#include <cstdint>

#include <iconv.h>

#include "platform/linux/code_page_tables.h"
#include "platform/linux/conversion_sink.h"

namespace velmora {
namespace platform {
namespace conversion {

// What a double-byte page gives where iconv has no answer.
struct DoubleBytePage {
    const char* iconvName;
    char16_t byte80;  // the single byte 0x80
    char16_t byteFF;  // the single byte 0xFF
    const PrivateUseTable* privateUse;
    const BestFitTable* bestFit;
};

// The page of codePage; null when it is none of the two.
const DoubleBytePage* FindDoubleBytePage(int codePage);

// Converts the characters in [begin, end) with iconv; at a byte it refuses, a lead byte
// 0x81..0xFE takes the byte after it (unless that is the end or a zero byte) and the pair
// becomes a private-use unit or "?".
void DecodeDoubleByteRun(const DoubleBytePage& page, iconv_t cd, const unsigned char* in,
                         int64_t begin, int64_t end, WideSink& sink);
// Double-byte page to UTF-16. ASCII bytes stand for themselves; each stretch of other
// characters (a lead byte always with the byte after it) goes through iconv.
// False when iconv has no converter for the page.
bool DecodeDoubleByte(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                      WideSink& sink);
// UTF-16 to a double-byte page, in stretches: ASCII, surrogates (which these pages cannot
// hold) and the units with a Windows preference are handled here, everything else by iconv.
void EncodeDoubleByteWith(const DoubleBytePage& page, iconv_t cd, const char16_t* in, int64_t n,
                          ByteSink& sink);
// The same with a descriptor of its own; false when iconv has no converter for the page.
bool EncodeDoubleByte(const DoubleBytePage& page, const char16_t* in, int64_t n, ByteSink& sink);

}  // namespace conversion
}  // namespace platform
}  // namespace velmora

#endif
