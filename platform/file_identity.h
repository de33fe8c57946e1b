// Whether two paths name one file: the same file on the same device, whatever the names
// (".\a.xml" and "a.xml", a hard link, a symbolic link to it, another case of its name on
// Windows).
#ifndef VELMORA_PLATFORM_FILE_IDENTITY_H
#define VELMORA_PLATFORM_FILE_IDENTITY_H

namespace velmora {
namespace platform {

enum class FileIdentity {
    kSame,       // both paths lead to one file (links followed)
    kDifferent,  // both lead to files, and they are two
    kUnknown,    // one of them leads nowhere, or the system would not say
};

// Compares the files under a and b, following symbolic links. Opens nothing that could
// block: on Linux only their status is read, on Windows a device or pipe name is never
// opened. Paths are in the system's own form (the ANSI code page on Windows).
FileIdentity CompareFileIdentity(const char* a, const char* b);

}  // namespace platform
}  // namespace velmora

#endif
