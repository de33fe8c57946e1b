// The velmora program. Everything it does is the toolkit's ToolMain (tools/tool_main.cpp),
// which the tests also run in their own process.
#include "platform/message_box.h"
#include "support/verify.h"
#include "tools/tool_command.h"

int main(int argc, char** argv) {
    // Verify reports of the command go to the platform's "CLIBVERIFY" message box.
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
    return velmora::tool::ToolMain(argc, argv);
}
