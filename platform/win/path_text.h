// Private to platform/win: paths as the ANSI file functions see them. A path is split by
// characters of the code page those functions use (the ANSI one, or the OEM one after
// SetFileApisToOEM), never by bytes: in code page 936 the second byte of many characters is
// 0x5C, the backslash (for instance 誠 is D5 5C).
#ifndef VELMORA_PLATFORM_WIN_PATH_TEXT_H
#define VELMORA_PLATFORM_WIN_PATH_TEXT_H

#include <cstddef>
#include <cstdint>

namespace velmora {
namespace platform {
namespace win {

// The code page of the ANSI file functions (CP_ACP, or CP_OEMCP after SetFileApisToOEM).
unsigned FileApiCodePage();

// Where the last name of path starts (after the last separator or a drive's colon).
size_t NamePartOffset(const char* path);

// True when path names a device rather than a file: a path in the device namespace
// ("\\.\" or "\\?\") that is no drive or UNC path, or a name that Windows reserves for a
// device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$; also with an
// extension, such as "nul.txt"). *pipe is set when it is a named pipe ("\\.\pipe\...").
bool NamesDevice(const char* path, bool* pipe);

// The long form of path in UTF-16 ("\\?\C:\...", "\\?\UNC\server\share\..."), for the
// wide file functions, which take such paths past MAX_PATH: converted from the file API's
// code page, made absolute, "/" turned into "\" (the long form takes neither relative paths
// nor "/"). A path already in the "\\?\" or "\\.\" form is only converted. False when it
// can't be converted or does not fit capacity units (with its terminator).
bool LongWidePath(const char* path, wchar_t* out, size_t capacity);

// FNV-1a over the last name of path, its ASCII letters folded to lower case (the names of
// one file differ only in case), trail bytes taken as they are.
uint32_t NameHash(const char* path);

}  // namespace win
}  // namespace platform
}  // namespace velmora

#endif
