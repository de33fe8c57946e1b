#include "platform/win/path_text.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace velmora {
namespace platform {
namespace win {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The byte after the character at p: two bytes for a lead byte that has its trail byte.
const char* NextChar(unsigned codePage, const char* p) {
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p)) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

// NameHash's own fold, to lower case, unlike the library's ToUpperAscii: the hash names the
// temporary files of a save, and a later save finds the ones a killed save left by it, so a
// different fold would leave those of earlier builds behind for good.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "\\.\" or "\\?\" (either slash) at the start of path.
bool InDeviceNamespace(const char* path) {
    return IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
           IsSeparator(path[3]);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

unsigned FileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

size_t NamePartOffset(const char* path) {
    const unsigned codePage = FileApiCodePage();
    size_t offset = 0;
    for (const char* p = path; *p != '\0'; p = NextChar(codePage, p)) {
        if (IsSeparator(*p) || (p == path + 1 && *p == ':' && IsLetter(path[0])))
            offset = static_cast<size_t>(p - path) + 1;
    }
    return offset;
}

bool NamesDevice(const char* path, bool* pipe) {
    *pipe = false;
    if (InDeviceNamespace(path)) {
        const char* rest = path + 4;
        // "\\.\C:\..." and "\\?\UNC\..." are paths of files; "\\.\C:" alone is the volume.
        if (IsLetter(rest[0]) && rest[1] == ':' && IsSeparator(rest[2]) && rest[3] != '\0')
            return false;
        if (path[2] == '?' && _strnicmp(rest, "UNC", 3) == 0 && IsSeparator(rest[3]))
            return false;
        *pipe = _strnicmp(rest, "pipe", 4) == 0 && IsSeparator(rest[4]);
        return true;
    }
    // The reserved names count in any folder, before any extension, trailing spaces ignored.
    const char* name = path + NamePartOffset(path);
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '.' && name[n] != ':')
        ++n;
    while (n > 0 && name[n - 1] == ' ')
        --n;
    static const char* const kReserved[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* reserved : kReserved) {
        if (n == std::strlen(reserved) && _strnicmp(name, reserved, n) == 0)
            return true;
    }
    if (n == 4 && (_strnicmp(name, "COM", 3) == 0 || _strnicmp(name, "LPT", 3) == 0) &&
        name[3] >= '1' && name[3] <= '9')
        return true;
    return false;
}

bool LongWidePath(const char* path, wchar_t* out, size_t capacity) {
    if (capacity < 8)
        return false;
    if (InDeviceNamespace(path)) {
        const int n =
            MultiByteToWideChar(FileApiCodePage(), 0, path, -1, out, static_cast<int>(capacity));
        return n > 0;
    }
    // The converted path, then its full form behind the prefix in out.
    const size_t room = capacity - 8;
    wchar_t* given = new (std::nothrow) wchar_t[capacity];
    if (given == nullptr)
        return false;
    bool ok =
        MultiByteToWideChar(FileApiCodePage(), 0, path, -1, given, static_cast<int>(capacity)) > 0;
    wchar_t* full = out + 8;
    DWORD n = 0;
    if (ok) {
        n = GetFullPathNameW(given, static_cast<DWORD>(room), full, nullptr);
        ok = n > 0 && n < room;
    }
    delete[] given;
    if (!ok)
        return false;
    // "\\server\share\..." becomes "\\?\UNC\server\share\...", "C:\..." "\\?\C:\...".
    const bool unc = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    const size_t prefixLength = unc ? 7 : 4;
    const wchar_t* rest = unc ? full + 1 : full;
    const size_t restLength = unc ? n - 1 : n;
    std::memmove(out + prefixLength, rest, (restLength + 1) * sizeof(wchar_t));
    std::memcpy(out, prefix, prefixLength * sizeof(wchar_t));
    return true;
}

uint32_t NameHash(const char* path) {
    const unsigned codePage = FileApiCodePage();
    uint32_t hash = 2166136261u;
    const char* name = path + NamePartOffset(path);
    for (const char* p = name; *p != '\0';) {
        const char* next = NextChar(codePage, p);
        for (const char* q = p; q < next; ++q) {
            const char c = next - p == 1 ? FoldAscii(*q) : *q;
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        p = next;
    }
    return hash;
}

}  // namespace win
}  // namespace platform
}  // namespace velmora
