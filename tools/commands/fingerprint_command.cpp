// velmora fingerprint: the text GetXUserHardInfo gives the trading client.
#include <cstdio>
#include <cstring>

#include "tools/command_line/command_line.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {

namespace {
// Room for the three fields of the fingerprint and their separators.
constexpr int kFingerprintBuffer = 1024;
}  // namespace

int RunFingerprint(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {}, parsed, &error))
        return UsageError("fingerprint", error);
    if (parsed.help) {
        std::fputs(FingerprintHelp(), stdout);
        return kExitSuccess;
    }
    if (!parsed.positionals.empty())
        return UsageError("fingerprint", "takes no arguments");
    char buffer[kFingerprintBuffer];
    std::memset(buffer, 0, sizeof(buffer));
    const int length = ::GetXUserHardInfo(buffer, kFingerprintBuffer);
    if (length < 0 || length >= kFingerprintBuffer)
        return Fail("the fingerprint could not be read");
    std::printf("%s\n", GbkToUtf8(buffer, static_cast<size_t>(length)).c_str());
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
