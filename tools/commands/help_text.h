// The help texts of the tool and of each command.
#ifndef VELMORA_TOOLS_COMMANDS_HELP_TEXT_H
#define VELMORA_TOOLS_COMMANDS_HELP_TEXT_H

namespace velmora {
namespace tool {

const char* ToolHelp();
// "velmora <version>\n", the version of the library it is built with.
const char* ToolVersion();
const char* ShowHelp();
const char* HostsHelp();
const char* HostsSetHelp();
const char* OptionsSetHelp();
const char* ClassificationHelp();
const char* RecordsHelp();
const char* RecordsSetHelp();
const char* DecryptHelp();
const char* EncryptHelp();
const char* WatermarkHelp();
const char* FingerprintHelp();
const char* CheckHelp();
const char* ConvertHelp();
const char* DiffHelp();
const char* HelpHelp();

}  // namespace tool
}  // namespace velmora

#endif
