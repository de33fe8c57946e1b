// The velmora program. Everything it does is the toolkit's ToolMain (tools/commands/tool_main.cpp),
// which the tests also run in their own process.
#include <cstdio>

#include "platform/console.h"
#include "platform/message_box.h"
#include "support/verify.h"
#include "tools/command_line/tool_command.h"

int main(int argc, char** argv) {
    // Verify reports of the command go to the platform's "CLIBVERIFY" message box.
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
    // The tool writes UTF-8; a console shows it as wide characters, a file or pipe gets the
    // bytes. Made before the command runs, so it goes after everything is written.
    const velmora::platform::ConsoleStreams console;
    // The arguments as UTF-8 (on Windows from the wide command line, whole in any code page).
    const velmora::platform::ProgramArguments args(argc, argv);
    if (!args.Read()) {
        std::fputs("velmora: the command line could not be read\n", stderr);
        return velmora::tool::kExitFailure;
    }
    return velmora::tool::ToolMain(args.Count(), args.Values());
}
