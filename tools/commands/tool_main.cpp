// The tool's main: finds the command named by the first argument and runs it, and is the one
// place where an exception is caught. In the toolkit, so that tests run it in their own process.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tools/command_line/command_line.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"

namespace velmora {
namespace tool {

namespace {

// Zeroes the copies of the command line that it guards when it goes, also on the way out of
// an exception: an argument may be a password.
class ArgumentsGuard {
public:
    explicit ArgumentsGuard(std::vector<std::string>& args) : m_args(args) {}
    ~ArgumentsGuard() { ForgetArguments(m_args); }
    ArgumentsGuard(const ArgumentsGuard&) = delete;
    ArgumentsGuard& operator=(const ArgumentsGuard&) = delete;

private:
    std::vector<std::string>& m_args;
};

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
    const char* (*help)();
};

const Command kCommands[] = {
    {"show", RunShow, ShowHelp},
    {"hosts", RunHosts, HostsHelp},
    {"options", RunOptions, OptionsSetHelp},
    {"classification", RunClassification, ClassificationHelp},
    {"records", RunRecords, RecordsHelp},
    {"decrypt", RunDecrypt, DecryptHelp},
    {"encrypt", RunEncrypt, EncryptHelp},
    {"watermark", RunWatermark, WatermarkHelp},
    {"fingerprint", RunFingerprint, FingerprintHelp},
    {"check", RunCheck, CheckHelp},
    {"convert", RunConvert, ConvertHelp},
    {"diff", RunDiff, DiffHelp},
    {"serve", RunServe, ServeHelp},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

// "velmora help [COMMAND]": COMMAND may be two words ("hosts set").
int RunHelp(const std::vector<std::string>& args) {
    if (args.size() == 1) {
        std::fputs(ToolHelp(), stdout);
        return kExitSuccess;
    }
    const std::string& first = args[1];
    if (args.size() == 2 && (first == "--help" || first == "-h" || first == "help")) {
        std::fputs(HelpHelp(), stdout);
        return kExitSuccess;
    }
    if (args.size() == 3 && first == "hosts" && args[2] == "set") {
        std::fputs(HostsSetHelp(), stdout);
        return kExitSuccess;
    }
    if (args.size() == 3 && first == "records" && args[2] == "set") {
        std::fputs(RecordsSetHelp(), stdout);
        return kExitSuccess;
    }
    if (args.size() == 3 && ((first == "options" && args[2] == "set") ||
                             (first == "classification" &&
                              (args[2] == "add" || args[2] == "rename" || args[2] == "remove")))) {
        std::fputs(FindCommand(first)->help(), stdout);
        return kExitSuccess;
    }
    const Command* command = args.size() == 2 ? FindCommand(first) : nullptr;
    if (command == nullptr) {
        std::string name = first;
        for (size_t i = 2; i < args.size(); ++i)
            name += " " + args[i];
        std::fprintf(stderr, "velmora: unknown command \"%s\"\nTry 'velmora --help'.\n",
                     name.c_str());
        return kExitUsage;
    }
    std::fputs(command->help(), stdout);
    return kExitSuccess;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(ToolHelp(), stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h") {
        std::fputs(ToolHelp(), stdout);
        return kExitSuccess;
    }
    if (name == "--version") {
        std::fputs(ToolVersion(), stdout);
        return kExitSuccess;
    }
    if (name == "help")
        return RunHelp(args);
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        std::fprintf(stderr, "velmora: unknown command \"%s\"\nTry 'velmora --help'.\n",
                     name.c_str());
        return kExitUsage;
    }
    // Guarded before the copies are made, so that a copy made before one that fails is
    // zeroed too.
    std::vector<std::string> commandArgs;
    const ArgumentsGuard guard(commandArgs);
    commandArgs.reserve(args.size() - 1);
    for (size_t i = 1; i < args.size(); ++i)
        commandArgs.push_back(args[i]);
    return command->run(commandArgs);
}

}  // namespace

int ToolMain(int argc, const char* const* argv) {
    try {
        // Room for every argument first, so that no copy is left behind when the vector grows.
        std::vector<std::string> args;
        const ArgumentsGuard guard(args);
        args.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i] != nullptr ? argv[i] : "");
        const int code = Run(args);
        if (std::fflush(stdout) != 0 && code == kExitSuccess) {
            std::fputs("velmora: the output could not be written\n", stderr);
            return kExitFailure;
        }
        return code;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fputs("velmora: out of memory\n", stderr);
        return kExitFailure;
    }
}

}  // namespace tool
}  // namespace velmora
