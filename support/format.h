// Bounded printf-style formatting: never writes past the buffer, always terminates it.
#ifndef VELMORA_SUPPORT_FORMAT_H
#define VELMORA_SUPPORT_FORMAT_H

#include <cstdarg>

#if defined(__MINGW32__)
#define VELMORA_PRINTF_LIKE(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define VELMORA_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VELMORA_PRINTF_LIKE(fmt, args)
#endif

namespace velmora {

// Formats into buffer (size bytes, terminator included). Returns the number of characters
// stored. A text that needs size characters or more is cut to size - 1 characters and the
// result is size - 1; size <= 0 leaves the buffer untouched and gives 0.
int BoundedFormat(char* buffer, int size, const char* format, ...) VELMORA_PRINTF_LIKE(3, 4);
int BoundedFormatV(char* buffer, int size, const char* format, va_list args);

// Copies at most size - 1 bytes of text (null counts as empty) into out and terminates it.
// The rest of the buffer is left as it was. Does nothing when size <= 0. Returns out.
char* BoundedCopy(char* out, int size, const char* text);

}  // namespace velmora

#endif
