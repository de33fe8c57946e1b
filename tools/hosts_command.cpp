// velmora hosts FILE --tag TAG [--list L] [--json|--csv]: one host list as
// ProcessJYHostFromXML reads it; velmora hosts set FILE --tag TAG --list L --from CSV:
// replaces that list through the export's writing path.
#include <cstdio>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "litexml/xml_document.h"
#include "tools/document_args.h"
#include "tools/document_open.h"
#include "tools/help_text.h"
#include "tools/host_csv.h"
#include "tools/host_lists.h"
#include "tools/host_rows.h"
#include "tools/host_write_report.h"
#include "tools/json_writer.h"
#include "tools/record_view.h"
#include "tools/terminal_text.h"
#include "tools/text_file.h"
#include "tools/tool_command.h"

namespace velmora {
namespace tool {

namespace {

int ReadList(const ParsedArguments& parsed, const std::string& file, const std::string& tagArgument,
             const HostList& list) {
    if (parsed.Has("--json") && parsed.Has("--csv"))
        return UsageError("hosts", "give --json or --csv, not both");
    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    const DocumentName name = ResolveDocumentName(file);
    const std::string& path = name.path;
    const int encrypted = name.encrypted;
    const std::string tag = ArgumentToGbk(tagArgument.c_str());
    // ReadHostTable's steps on the file named, keeping the block for the tag as stored.
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const ConfigLoadResult load = LoadNamedDocument(doc, name, password);
    ForgetPassword(password);
    if (load != ConfigLoadResult::kLoaded)
        return Fail(LoadFailureMessage(path, load));
    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const ClassificationRead read = ReadClassification(doc, tag.c_str(), *block);
    if (read == ClassificationRead::kOutOfMemory)
        return Fail(LoadFailureMessage(path, ConfigLoadResult::kOutOfMemory));
    if (read == ClassificationRead::kNotFound)
        return Fail(path + ": classification \"" + tagArgument + "\" not found");
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    FillHostTable(ChooseHostList(*block, list.siteType), *table);
    const std::vector<HostView> hosts = ViewHosts(*table);
    const std::string storedTag = GbkToUtf8(block->szQsTag);

    if (parsed.Has("--csv")) {
        std::fputs(WriteHostCsv(hosts).c_str(), stdout);
        return kExitSuccess;
    }
    if (parsed.Has("--json")) {
        JsonWriter w;
        w.BeginObject();
        WriteDocumentMembers(w, path, encrypted);
        w.StringMember("tag", storedTag);
        w.StringMember("list", list.key);
        w.Key("hosts");
        WriteHostsJson(w, hosts);
        w.EndObject();
        std::fputs(w.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintDocumentLine(path, encrypted);
    std::printf("hosts (%s) of %s: %u\n", list.element, EscapeControls(storedTag).c_str(),
                static_cast<unsigned>(hosts.size()));
    PrintHosts(stdout, hosts, "  ");
    return kExitSuccess;
}

void ReportCuts(const HostTableReport& report, const HostCsv& csv, const JyHostTable& table) {
    if (report.rowsDropped > 0) {
        std::printf("rows %d to %d dropped (lines %d to %d): a host list holds %d rows\n",
                    report.rowsTaken + 1, report.rowsGiven,
                    csv.lines[static_cast<size_t>(report.rowsTaken)], csv.lines.back(),
                    VELMORA_MAX_HOSTS);
    }
    for (const HostCut& cut : report.cuts) {
        const int line = csv.lines[static_cast<size_t>(cut.row)];
        const std::string column = cut.column;
        if (column == "Port" || column == "Weight") {
            std::printf("row %d (line %d): %s %lu stored as %lu (its low 16 bits)\n", cut.row + 1,
                        line, cut.column, static_cast<unsigned long>(cut.given),
                        static_cast<unsigned long>(cut.kept));
            continue;
        }
        const char* field = nullptr;
        if (column == "Name")
            field = table.szHostName[cut.row];
        else if (column == "Address")
            field = table.szHostAddress[cut.row];
        else if (column == "areas")
            field = table.szHostAreas[cut.row];
        else
            field = table.szHostYybids[cut.row];
        const bool split = EndsInsideGbkCharacter(field, cut.kept);
        std::printf("row %d (line %d): %s cut from %lu to %lu bytes%s\n", cut.row + 1, line,
                    cut.column, static_cast<unsigned long>(cut.given),
                    static_cast<unsigned long>(cut.kept), split ? " (a character was split)" : "");
    }
}

int WriteList(const ParsedArguments& parsed, const std::string& file,
              const std::string& tagArgument, const HostList& list, const std::string& csvPath) {
    std::string text;
    const TextFileStatus status = ReadWholeFile(csvPath, text);
    if (status != TextFileStatus::kRead)
        return Fail(csvPath + ": " + DescribeTextFileStatus(status));
    HostCsv csv;
    std::string error;
    if (!ReadHostCsv(text, csv, &error))
        return Fail(csvPath + ": " + error);

    std::unique_ptr<JyHostTable> table(new JyHostTable());
    HostTableReport report;
    BuildHostTable(csv.rows, *table, report);

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    const ExportFileName name = ToExportFileName(file);
    const std::string tag = ArgumentToGbk(tagArgument.c_str());
    const HostWriteResult result = WriteHostTable(tag.c_str(), name.fileName.c_str(), list.siteType,
                                                  *table, name.bUseXmb, password.c_str());
    ForgetPassword(password);
    switch (result.status) {
    case HostWriteStatus::kWritten: break;
    case HostWriteStatus::kNotLoaded:
        return Fail(LoadFailureMessage(result.path, result.load) + "; the file was left unchanged");
    case HostWriteStatus::kOutOfMemory:
        return Fail(result.path + ": out of memory; nothing was written");
    case HostWriteStatus::kSaveFailed: return Fail(SaveFailureMessage(result.path, result.save));
    case HostWriteStatus::kBadArguments: return Fail(result.path + ": nothing was written");
    }
    for (const std::string& warning : csv.warnings)
        std::printf("%s: %s\n", csvPath.c_str(), warning.c_str());
    std::printf("wrote %d row%s to %s of %s in %s (%s)\n", result.rowsWritten,
                result.rowsWritten == 1 ? "" : "s", list.element, tagArgument.c_str(),
                result.path.c_str(), DescribeDocumentForm(result.encrypted));
    if (result.createdFile != 0)
        std::printf("created the file %s\n", result.path.c_str());
    if (result.createdClassification != 0)
        std::printf("created the classification %s\n", tagArgument.c_str());
    ReportCuts(report, csv, *table);
    return kExitSuccess;
}

}  // namespace

int RunHosts(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    const std::vector<OptionDef> known = {{"--tag", true},  {"--list", true}, {"--json", false},
                                          {"--csv", false}, {"--from", true}, kPasswordOption};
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
    if (!writing) {
        if (parsed.Has("--from"))
            return UsageError(command, "--from belongs to 'hosts set'");
        return ReadList(parsed, file, *tag, *list);
    }
    if (parsed.Has("--json") || parsed.Has("--csv"))
        return UsageError(command, "--json and --csv belong to reading a list");
    if (listName == nullptr)
        return UsageError(command, "missing --list site|vip|vip2");
    const std::string* from = parsed.Value("--from");
    if (from == nullptr)
        return UsageError(command, "missing --from CSV");
    return WriteList(parsed, file, *tag, *list, *from);
}

}  // namespace tool
}  // namespace velmora
