// Conversions between UTF-8 and a double-byte page without UTF-16 in between.
//
// Each character of these conversions gives its bytes whatever stands around it: ASCII
// stands for itself, a UTF-8 sequence decodes to the same units anywhere, a double-byte
// page encodes each unit on its own, and a lead byte with the byte after it decodes as one
// pair. So a conversion may go character by character, with each character's answer
// remembered for the rest of the text: iconv is asked once for each character not seen
// before, through one descriptor for the whole call. What does not go character by
// character (a double-byte text with a single byte 0x80 or 0xFF, a lead byte at the end or
// before a zero byte, a pair that decodes to a surrogate) takes the way through UTF-16.
#ifndef VELMORA_PLATFORM_LINUX_UTF8_DOUBLE_BYTE_H
#define VELMORA_PLATFORM_LINUX_UTF8_DOUBLE_BYTE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/linux/conversion_sink.h"
#include "platform/linux/double_byte_pages.h"

namespace velmora {
namespace platform {
namespace conversion {

// kIrregular: the text does not go character by character (take the way through UTF-16);
// kNoConverter: iconv has none for the page.
enum class FastResult { kDone, kIrregular, kNoConverter };

// Clears a memo that may hold characters of deciphered text.
inline void ClearMemo(void* memo, size_t size) { explicit_bzero(memo, size); }

FastResult Utf8ToDoubleByte(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                            ByteSink& sink);
FastResult DoubleByteToUtf8(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                            ByteSink& sink);

}  // namespace conversion
}  // namespace platform
}  // namespace velmora

#endif
