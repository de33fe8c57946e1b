// velmora hosts FILE --tag TAG [--list L] [--json|--csv]: one host list as the document
// holds it, every host with every value its record keeps (the client reads the first 150);
// velmora hosts set FILE --tag TAG --list L --from CSV|JSON: replaces that list through the
// exports' exchange, in an edit session: refused input, dry run, backup, lock and the
// difference it makes. Hosts given back unchanged stay as they were.
#include <cstdio>

#include "tools/command_line/command_line.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/commands/section_command.h"
#include "tools/documents/document_args.h"
#include "tools/documents/host_lists.h"
#include "tools/documents/input_text.h"
#include "tools/edit/edit_session.h"

namespace velmora {
namespace tool {

int RunHosts(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    std::vector<OptionDef> known = {{"--tag", true},    {"--list", true},
                                    {"--json", false},  {"--csv", false},
                                    {"--from", true},   {kEncodingOptionName, true},
                                    {"--force", false}, kPasswordOption};
    known.insert(known.end(), kEditOptions.begin(), kEditOptions.end());
    if (!ParseArguments(args, known, parsed, &error))
        return UsageError("hosts", error);
    const bool writing = !parsed.positionals.empty() && parsed.positionals[0] == "set";
    const char* command = writing ? "hosts set" : "hosts";
    if (parsed.help) {
        std::fputs(writing ? HostsSetHelp() : HostsHelp(), stdout);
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
    const std::string* listName = parsed.Value("--list");
    const HostList* list = &kHostLists[0];
    if (listName != nullptr) {
        list = FindHostList(*listName);
        if (list == nullptr)
            return UsageError(command, "--list takes site, vip or vip2, not \"" + *listName + "\"");
    }
    const std::string& file = parsed.positionals[fileIndex];
    if (!writing)
        return ListSection(parsed, command, file, *tag,
                           kRecordSections[static_cast<int>(list->siteType)]);
    if (parsed.Has("--json") || parsed.Has("--csv"))
        return UsageError(command, "--json and --csv belong to reading a list");
    if (listName == nullptr)
        return UsageError(command, "missing --list site|vip|vip2");
    const std::string* from = parsed.Value("--from");
    if (from == nullptr)
        return UsageError(command, "missing --from FILE (a CSV or JSON host list, - for stdin)");
    std::string fromPath;
    if (!ArgumentToPath(*from, &fromPath, &error))
        return Fail(error);
    return SetSection(parsed, command, file, *tag,
                      kRecordSections[static_cast<int>(list->siteType)], fromPath);
}

}  // namespace tool
}  // namespace velmora
