#include "platform/browser_launch.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace velmora {
namespace platform {

bool OpenInBrowser(const char* url) {
    if (url == nullptr)
        return false;
    std::wstring wide;
    for (const char* c = url; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
        wide.push_back(static_cast<wchar_t>(*c));
    }
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
}  // namespace velmora
