// A pipe given where an input file is read: a FIFO, or what a shell's process substitution
// names ("<(cmd)", /dev/fd/63 on Linux). Its content can be read only once and its size is
// not known beforehand, so it is read whole into memory. The read never waits forever: it
// gives up when the pipe stays silent for the idle time given (a FIFO that nobody opens for
// writing, or a writer that neither writes nor closes), and it stops at a size limit.
#ifndef VELMORA_PLATFORM_PIPE_INPUT_H
#define VELMORA_PLATFORM_PIPE_INPUT_H

#include <cstddef>
#include <string>

namespace velmora {
namespace platform {

enum class PipeReadStatus {
    kRead,      // the whole content, up to the writer's end
    kNotAPipe,  // path names no pipe (nothing, a regular file, a folder, a device, ...)
    kSilent,    // nothing came for the idle time: nobody writes to it
    kTooLarge,  // more than the limit came
    kError,     // it could not be opened or read
};

// Reads the pipe under path (links followed) to its end into *content, at most maxBytes
// bytes, giving up after idleMilliseconds without any byte or end. On anything but kRead
// *content is empty. Windows: named pipes are not taken as input files (kNotAPipe).
PipeReadStatus ReadWholePipe(const char* path, size_t maxBytes, unsigned idleMilliseconds,
                             std::string* content);

}  // namespace platform
}  // namespace velmora

#endif
