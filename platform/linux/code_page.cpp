// Our code-page layer for Linux: UTF-8 and UTF-7 by hand (unicode_forms.h), the double-byte
// pages 936 and 950 through iconv with the Windows answers where iconv fails
// (double_byte_pages.h), and UTF-8 to and from a double-byte page character by character
// where that gives the same (utf8_double_byte.h). The replacement rules were measured against
// the Windows functions.
#include "platform/code_page.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/linux/conversion_sink.h"
#include "platform/linux/double_byte_pages.h"
#include "platform/linux/unicode_forms.h"
#include "platform/linux/utf8_double_byte.h"

namespace velmora {
namespace platform {

using namespace conversion;

int MultiByteToWide(int codePage, const char* text, int length, char16_t* wide, int capacity) {
    if (text == nullptr || length == 0 || capacity < 0 || (capacity > 0 && wide == nullptr)) {
        return 0;
    }
    const int64_t n = length < 0 ? static_cast<int64_t>(std::strlen(text)) + 1 : length;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    WideSink sink(wide, capacity);
    if (codePage == kCodePageUtf8) {
        DecodeUtf8(in, n, sink);
    } else if (codePage == kCodePageUtf7) {
        DecodeUtf7(in, n, sink);
    } else if (const DoubleBytePage* page = FindDoubleBytePage(codePage)) {
        if (!DecodeDoubleByte(*page, in, n, sink))
            return 0;
    } else {
        return 0;
    }
    return sink.Result();
}

int WideToMultiByte(int codePage, const char16_t* wide, int length, char* text, int capacity) {
    if (wide == nullptr || length == 0 || capacity < 0 || (capacity > 0 && text == nullptr)) {
        return 0;
    }
    int64_t n = length;
    if (length < 0) {
        n = 0;
        while (wide[n] != 0)
            ++n;
        ++n;
    }
    ByteSink sink(text, capacity);
    if (codePage == kCodePageUtf8) {
        EncodeUtf8(wide, n, sink);
    } else if (codePage == kCodePageUtf7) {
        EncodeUtf7(wide, n, sink);
    } else if (const DoubleBytePage* page = FindDoubleBytePage(codePage)) {
        if (!EncodeDoubleByte(*page, wide, n, sink))
            return 0;
    } else {
        return 0;
    }
    return sink.Result();
}

int ConvertMultiByte(int fromCodePage, const char* text, int length, int toCodePage, char* out,
                     int capacity) {
    if (text == nullptr || length <= 0 || capacity < 0 || (capacity > 0 && out == nullptr)) {
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    FastResult fast = FastResult::kIrregular;
    ByteSink sink(out, capacity);
    if (fromCodePage == kCodePageUtf8) {
        if (const DoubleBytePage* page = FindDoubleBytePage(toCodePage))
            fast = Utf8ToDoubleByte(*page, in, length, sink);
    } else if (toCodePage == kCodePageUtf8) {
        if (const DoubleBytePage* page = FindDoubleBytePage(fromCodePage))
            fast = DoubleByteToUtf8(*page, in, length, sink);
    }
    if (fast == FastResult::kDone)
        return sink.Result();
    if (fast == FastResult::kNoConverter)
        return 0;

    // Through UTF-16: a text of n bytes never decodes to more than n units.
    char16_t* wide = new (std::nothrow) char16_t[static_cast<size_t>(length)];
    if (wide == nullptr)
        return -1;
    const int units = MultiByteToWide(fromCodePage, text, length, wide, length);
    const int n = units > 0 ? WideToMultiByte(toCodePage, wide, units, out, capacity) : 0;
    ClearMemo(wide, static_cast<size_t>(length) * sizeof(char16_t));
    delete[] wide;
    return n;
}

bool IsLeadByte(int codePage, unsigned char b) {
    return FindDoubleBytePage(codePage) != nullptr && b >= 0x81 && b <= 0xFE;
}

}  // namespace platform
}  // namespace velmora
