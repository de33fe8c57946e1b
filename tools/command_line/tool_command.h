// The commands of the velmora tool and what they share: exit codes, the one-line messages on
// the standard error, and the one model of errors.
//
// Errors are statuses. Every failure a command foresees (a usage mistake; a file missing,
// broken, unreadable or not written) comes up as a status: the toolkit's functions, and the
// library's below them, give a status enum or false with a message, and the command prints
// one line through Fail or UsageError and returns its exit code.
//
// The one exception is running out of memory. The tool holds its texts and lists in std::string
// and the standard containers, whose allocation throws std::bad_alloc; ToolMain catches it once,
// at the top, says "velmora: out of memory" and exits with kExitFailure. On the way there the
// stack unwinds, and every text that may hold a password has an owner that zeroes it as it goes
// (the command line's copies, ParsedArguments, PasswordGuard). A document being written is left
// as it was or replaced whole: the library saves with statuses. Nothing else is caught: any
// other exception is a fault of the tool, and it ends the program (std::terminate) rather than
// passing for a failed operation.
#ifndef VELMORA_TOOLS_COMMAND_LINE_TOOL_COMMAND_H
#define VELMORA_TOOLS_COMMAND_LINE_TOOL_COMMAND_H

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

// The whole tool: argv[1] names the command, the rest are its arguments. Gives the exit code.
int ToolMain(int argc, const char* const* argv);

// Each command gets the arguments that follow its name.
int RunShow(const std::vector<std::string>& args);
int RunHosts(const std::vector<std::string>& args);
int RunOptions(const std::vector<std::string>& args);
int RunClassification(const std::vector<std::string>& args);
int RunRecords(const std::vector<std::string>& args);
int RunDecrypt(const std::vector<std::string>& args);
int RunEncrypt(const std::vector<std::string>& args);
int RunWatermark(const std::vector<std::string>& args);
int RunFingerprint(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunDiff(const std::vector<std::string>& args);
int RunServe(const std::vector<std::string>& args);
// The help of "velmora serve", beside its command.
const char* ServeHelp();

}  // namespace tool
}  // namespace velmora

#endif
