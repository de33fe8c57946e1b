#include "platform/code_page.h"

#include <windows.h>

namespace velmora {
namespace platform {

static_assert(sizeof(WCHAR) == sizeof(char16_t), "UTF-16 units are WCHARs");

int MultiByteToWide(int codePage, const char* text, int length, char16_t* wide, int capacity) {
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

bool IsLeadByte(int codePage, unsigned char b) {
    return IsDBCSLeadByteEx(static_cast<UINT>(codePage), b) != FALSE;
}

}  // namespace platform
}  // namespace velmora
