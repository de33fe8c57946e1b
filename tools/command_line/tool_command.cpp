/*
 * Prints a failure on the standard error and returns the matching exit code, flushing the standard
 * output first so that buffered results come out ahead of the message.
 */
#include "tools/command_line/tool_command.h"

#include <cstdio>

namespace velmora {
namespace tool {

int Fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "velmora: %s\n", message.c_str());
    return kExitFailure;
}

int UsageError(const std::string& command, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "velmora %s: %s\nTry 'velmora %s --help'.\n", command.c_str(),
                 message.c_str(), command.c_str());
    return kExitUsage;
}

}  // namespace tool
}  // namespace velmora
