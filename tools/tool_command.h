// The commands of the velmora tool and what they share: exit codes and the one-line
// messages on the standard error.
#ifndef VELMORA_TOOLS_TOOL_COMMAND_H
#define VELMORA_TOOLS_TOOL_COMMAND_H

#include <string>
#include <vector>

namespace velmora {
namespace tool {

enum ExitCode {
    kExitSuccess = 0,
    kExitFailure = 1,  // the operation failed (a file missing, broken, not matching, ...)
    kExitUsage = 2,    // the command line was wrong
};

// "velmora: <message>" on the standard error; gives kExitFailure.
int Fail(const std::string& message);
// "velmora <command>: <message>" and a hint to the command's help; gives kExitUsage.
int UsageError(const std::string& command, const std::string& message);

// Each command gets the arguments that follow its name.
int RunShow(const std::vector<std::string>& args);
int RunHosts(const std::vector<std::string>& args);
int RunDecrypt(const std::vector<std::string>& args);
int RunEncrypt(const std::vector<std::string>& args);
int RunWatermark(const std::vector<std::string>& args);
int RunFingerprint(const std::vector<std::string>& args);

}  // namespace tool
}  // namespace velmora

#endif
