/*
 * Formats and copies text into buffers of a fixed size, cutting what does not fit and ending the
 * result with a zero.
 */
#include "support/format.h"

#include <cstdio>
#include <cstring>

namespace velmora {

int BoundedFormatV(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0 || buffer == nullptr)
        return 0;
    int needed = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    // With size 5, "hell" needs 4 and is returned here. "hello" needs 5, is cut to "hell" and
    // gives 4 as well, so the result alone does not show a cut.
    if (needed >= 0 && needed < size)
        return needed;
    // Cut (or failed): the buffer holds the first size - 1 characters.
    buffer[size - 1] = '\0';
    return size - 1;
}

int BoundedFormat(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = BoundedFormatV(buffer, size, format, args);
    va_end(args);
    return n;
}

char* BoundedCopy(char* out, int size, const char* text) {
    if (out == nullptr || size <= 0)
        return out;
    size_t n = 0;
    if (text != nullptr) {
        const size_t limit = static_cast<size_t>(size) - 1;
        while (n < limit && text[n] != '\0')
            ++n;
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
    return out;
}

}  // namespace velmora
