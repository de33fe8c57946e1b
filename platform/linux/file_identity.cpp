/*
 * Decides whether two paths reach the same file from what stat reports, not from their spelling.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace velmora {
namespace platform {

FileIdentity CompareFileIdentity(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return FileIdentity::kUnknown;
    struct stat first;
    struct stat second;
    if (::stat(a, &first) != 0 || ::stat(b, &second) != 0)
        return FileIdentity::kUnknown;
    // Inode numbers repeat across devices, so both fields must match; two hard links compare as
    // kSame.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino
               ? FileIdentity::kSame
               : FileIdentity::kDifferent;
}

}  // namespace platform
}  // namespace velmora
