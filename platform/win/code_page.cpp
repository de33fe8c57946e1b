/*
 * Converts text between code pages and UTF-16 through the Win32 conversion calls. The two one-way
 * functions work directly on the caller's buffers, while ConvertMultiByte goes through a temporary
 * UTF-16 buffer of its own.
 */
#include "platform/code_page.h"

#include <windows.h>

#include <new>

namespace velmora {
namespace platform {

static_assert(sizeof(WCHAR) == sizeof(char16_t), "UTF-16 units are WCHARs");

int MultiByteToWide(int codePage, const char* text, int length, char16_t* wide, int capacity) {
    // A length of -1 passes this test and tells Windows the text is null-terminated; the count
    // returned then includes the terminator. Capacity 0 asks for the size needed and writes
    // nothing.
    if (text == nullptr || length == 0 || capacity < 0) {
        return 0;
    }
    return MultiByteToWideChar(static_cast<UINT>(codePage), 0, text, length,
                               reinterpret_cast<LPWSTR>(wide), capacity);
}

int WideToMultiByte(int codePage, const char16_t* wide, int length, char* text, int capacity) {
    if (wide == nullptr || length == 0 || capacity < 0) {
        return 0;
    }
    return WideCharToMultiByte(static_cast<UINT>(codePage), 0, reinterpret_cast<LPCWSTR>(wide),
                               length, text, capacity, nullptr, nullptr);
}

int ConvertMultiByte(int fromCodePage, const char* text, int length, int toCodePage, char* out,
                     int capacity) {
    // Negative lengths stop here, unlike above, because length also sizes the buffer.
    if (text == nullptr || length <= 0 || capacity < 0) {
        return 0;
    }
    // A text of n bytes never decodes to more than n units. The units may be deciphered
    // text: cleared before their memory goes back.
    WCHAR* wide = new (std::nothrow) WCHAR[static_cast<size_t>(length)];
    if (wide == nullptr) {
        // Sets lack of memory apart from 0, nothing converted.
        return -1;
    }
    const int units =
        MultiByteToWideChar(static_cast<UINT>(fromCodePage), 0, text, length, wide, length);
    const int n = units > 0 ? WideCharToMultiByte(static_cast<UINT>(toCodePage), 0, wide, units,
                                                  out, capacity, nullptr, nullptr)
                            : 0;
    // A plain memset just before delete[] could be optimized away; this call is not.
    SecureZeroMemory(wide, static_cast<size_t>(length) * sizeof(WCHAR));
    delete[] wide;
    return n;
}

bool IsLeadByte(int codePage, unsigned char b) {
    return IsDBCSLeadByteEx(static_cast<UINT>(codePage), b) != FALSE;
}

}  // namespace platform
}  // namespace velmora
