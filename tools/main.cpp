// The velmora tool: finds the command named by the first argument and runs it.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "support/verify.h"
#include "tools/command_line.h"
#include "tools/help_text.h"
#include "tools/tool_command.h"

namespace {

using velmora::tool::kExitFailure;
using velmora::tool::kExitSuccess;
using velmora::tool::kExitUsage;

// Zeroes the copies of the command line that it guards when it goes, also on the way out of
// an exception: an argument may be a password.
class ArgumentsGuard {
public:
    explicit ArgumentsGuard(std::vector<std::string>& args) : m_args(args) {}
    ~ArgumentsGuard() { velmora::tool::ForgetArguments(m_args); }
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
    {"show", velmora::tool::RunShow, velmora::tool::ShowHelp},
    {"hosts", velmora::tool::RunHosts, velmora::tool::HostsHelp},
    {"decrypt", velmora::tool::RunDecrypt, velmora::tool::DecryptHelp},
    {"encrypt", velmora::tool::RunEncrypt, velmora::tool::EncryptHelp},
    {"watermark", velmora::tool::RunWatermark, velmora::tool::WatermarkHelp},
    {"fingerprint", velmora::tool::RunFingerprint, velmora::tool::FingerprintHelp},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(velmora::tool::ToolHelp(), stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h") {
        std::fputs(velmora::tool::ToolHelp(), stdout);
        return kExitSuccess;
    }
    if (name == "help") {
        if (args.size() == 1) {
            std::fputs(velmora::tool::ToolHelp(), stdout);
            return kExitSuccess;
        }
        if (args.size() == 3 && args[1] == "hosts" && args[2] == "set") {
            std::fputs(velmora::tool::HostsSetHelp(), stdout);
            return kExitSuccess;
        }
        const Command* command = args.size() == 2 ? FindCommand(args[1]) : nullptr;
        if (command == nullptr) {
            std::fprintf(stderr, "velmora: no such command \"%s\"\nTry 'velmora --help'.\n", args[1].c_str());
            return kExitUsage;
        }
        std::fputs(command->help(), stdout);
        return kExitSuccess;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        std::fprintf(stderr, "velmora: unknown command \"%s\"\nTry 'velmora --help'.\n", name.c_str());
        return kExitUsage;
    }
    std::vector<std::string> commandArgs(args.begin() + 1, args.end());
    const ArgumentsGuard guard(commandArgs);
    return command->run(commandArgs);
}

}  // namespace

int main(int argc, char** argv) {
    // Verify reports of the command go to the platform's "CLIBVERIFY" message box.
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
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
        std::fputs("velmora: out of memory\n", stderr);
        return kExitFailure;
    } catch (...) {
        std::fputs("velmora: internal error\n", stderr);
        return kExitFailure;
    }
}
