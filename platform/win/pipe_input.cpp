#include "platform/pipe_input.h"

namespace velmora {
namespace platform {

// A Windows program gets no process substitution, and a named pipe (\\.\pipe\...) is a
// device path that is never opened as an input file.
PipeReadStatus ReadWholePipe(const char* path, size_t maxBytes, unsigned idleMilliseconds,
                             std::string* content) {
    (void)path;
    (void)maxBytes;
    (void)idleMilliseconds;
    content->clear();
    return PipeReadStatus::kNotAPipe;
}

}  // namespace platform
}  // namespace velmora
