// velmora records FILE --tag TAG --section S [--json|--csv]: the account types, security
// types or branches of a classification as the library reads them; velmora records set
// FILE --tag TAG --section S --from FILE: replaces them from a CSV or JSON list in the form
// the listing writes, through an edit session (dry run, backup, lock, refusals).
#include <cstdio>

#include "tools/command_line/command_line.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/commands/section_command.h"
#include "tools/documents/document_args.h"
#include "tools/documents/input_text.h"
#include "tools/edit/edit_session.h"

namespace velmora {
namespace tool {

int RunRecords(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    std::vector<OptionDef> known = {
        {"--tag", true},  {"--section", true},         {"--json", false},  {"--csv", false},
        {"--from", true}, {kEncodingOptionName, true}, {"--force", false}, kPasswordOption};
    known.insert(known.end(), kEditOptions.begin(), kEditOptions.end());
    if (!ParseArguments(args, known, parsed, &error))
        return UsageError("records", error);
    const bool writing = !parsed.positionals.empty() && parsed.positionals[0] == "set";
    const char* command = writing ? "records set" : "records";
    if (parsed.help) {
        std::fputs(writing ? RecordsSetHelp() : RecordsHelp(), stdout);
        return kExitSuccess;
    }
    const size_t fileIndex = writing ? 1 : 0;
    if (parsed.positionals.size() <= fileIndex)
        return UsageError(command, "missing FILE");
    if (parsed.positionals.size() > fileIndex + 1)
        return UsageError(command, "expects one FILE");
    const std::string* tag = parsed.Value("--tag");
    if (tag == nullptr)
        return UsageError(command, "missing --tag TAG");
    const std::string* sectionName = parsed.Value("--section");
    if (sectionName == nullptr)
        return UsageError(command, "missing --section account-types|security-types|branches");
    const RecordSection* section = FindRecordSection(*sectionName);
    if (section == nullptr)
        return UsageError(command,
                          "--section takes account-types, security-types or branches, "
                          "not \"" +
                              *sectionName + "\"");
    const std::string& file = parsed.positionals[fileIndex];
    if (!writing)
        return ListSection(parsed, command, file, *tag, *section);
    if (parsed.Has("--json") || parsed.Has("--csv"))
        return UsageError(command, "--json and --csv belong to listing records");
    const std::string* from = parsed.Value("--from");
    if (from == nullptr)
        return UsageError(command, "missing --from FILE (a CSV or JSON list, - for stdin)");
    std::string fromPath;
    if (!ArgumentToPath(*from, &fromPath, &error))
        return Fail(error);
    return SetSection(parsed, command, file, *tag, *section, fromPath);
}

}  // namespace tool
}  // namespace velmora
