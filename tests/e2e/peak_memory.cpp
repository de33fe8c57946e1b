/*
 * Runs the call in a forked child, which sends its peak resident size minus its starting size back
 * through a pipe. The parent turns a failed pipe or fork, a short read or an abnormal exit into
 * -1. Sanitized and non-Linux builds get a fallback without a measurement.
 */
#include "peak_memory.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_E2E_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORA_E2E_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(VELMORA_E2E_SANITIZED)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace velmora_e2e {

namespace {

long long ResidentBytes() {
    long long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

bool PeakMemoryAvailable() { return true; }

long long PeakExtraBytes(const std::function<void()>& fn) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        close(channel[0]);
        const long long before = ResidentBytes();
        fn();
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in KiB: 3000 with a start of 1000000 bytes gives 3072000 - 1000000
        // = 2072000.
        const long long extra = static_cast<long long>(usage.ru_maxrss) * 1024 - before;
        ssize_t ignored = write(channel[1], &extra, sizeof(extra));
        (void)ignored;
        // Skips exit handlers and the flush of stdio buffers copied from the parent, which would
        // print their text twice.
        _exit(0);
    }
    // With this end open, the read below would never see end of file if the child died before
    // writing.
    close(channel[1]);
    long long extra = -1;
    if (read(channel[0], &extra, sizeof(extra)) != static_cast<ssize_t>(sizeof(extra)))
        extra = -1;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return extra;
}

}  // namespace velmora_e2e

#else

namespace velmora_e2e {

bool PeakMemoryAvailable() { return false; }

long long PeakExtraBytes(const std::function<void()>& fn) {
    // Runs in the caller's own process, so its side effects remain.
    fn();
    return -1;
}

}  // namespace velmora_e2e

#endif
