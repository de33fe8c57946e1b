// The operating system's probes of a file before it is read or replaced (the probes of
// FileApi): can it be opened for reading, and is there anything at all under its name.
#ifndef VELMORA_PLATFORM_FILE_PROBE_H
#define VELMORA_PLATFORM_FILE_PROBE_H

#include "platform/readable_file.h"

namespace velmora {
namespace platform {

// What ReadableFile::Open would say of path; the file is closed again at once. Never blocks.
ReadOpenStatus ProbeFileForReading(const char* path);

// 1 when path names a regular file that can be opened for reading with no sharing
// restriction (other readers and writers allowed): ProbeFileForReading gives kOpened. 0
// otherwise: also for a folder, a FIFO, a device node or a socket. Never blocks.
int CanOpenFileForReading(const char* path);

// What stands under path. Used before a file is replaced: only kAbsent means that writing
// a new file cannot lose an old one.
PathPresence QueryPathPresence(const char* path);

// 1 when path itself is a symbolic link (on Windows any reparse point: a symbolic link or a
// junction), links not followed; 0 otherwise, also when nothing is there. A file written
// beside a document that must never be written through a link (its backup) is refused so.
int IsSymbolicLink(const char* path);

}  // namespace platform
}  // namespace velmora

#endif
