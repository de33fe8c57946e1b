#include "platform/browser_launch.h"

#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace velmora {
namespace platform {

bool OpenInBrowser(const char* url) {
    if (url == nullptr)
        return false;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}

}  // namespace platform
}  // namespace velmora
