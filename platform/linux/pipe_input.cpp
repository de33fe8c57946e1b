#include "platform/pipe_input.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

PipeReadStatus ReadWholePipe(const char* path, size_t maxBytes, unsigned idleMilliseconds,
                             std::string* content) {
    content->clear();
    struct stat info;
    if (path == nullptr || ::stat(path, &info) != 0 || !S_ISFIFO(info.st_mode))
        return PipeReadStatus::kNotAPipe;
    // Without O_NONBLOCK the open of a FIFO waits for a writer; with it, the open returns at
    // once and poll below does the waiting, bounded.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return PipeReadStatus::kError;
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        return PipeReadStatus::kNotAPipe;
    }
    PipeReadStatus status = PipeReadStatus::kRead;
    char buffer[65536];
    for (;;) {
        struct pollfd wait = {fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(idleMilliseconds));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            status = PipeReadStatus::kSilent;
            break;
        }
        if (ready < 0) {
            status = PipeReadStatus::kError;
            break;
        }
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            status = PipeReadStatus::kError;
            break;
        }
        if (got == 0)
            break;  // the writer closed its end
        if (content->size() + static_cast<size_t>(got) > maxBytes) {
            status = PipeReadStatus::kTooLarge;
            break;
        }
        content->append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (status != PipeReadStatus::kRead)
        content->clear();
    return status;
}

}  // namespace platform
}  // namespace velmora
