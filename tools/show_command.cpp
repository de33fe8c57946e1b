// velmora show FILE [--tag TAG] [--json]: the classifications of a document, or everything
// the two configuration exports hand over for one of them.
#include <cstdio>
#include <memory>

#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "litexml/xml_document.h"
#include "tools/classification_list.h"
#include "tools/document_args.h"
#include "tools/document_open.h"
#include "tools/help_text.h"
#include "tools/host_lists.h"
#include "tools/json_writer.h"
#include "tools/record_view.h"
#include "tools/terminal_text.h"
#include "tools/tool_command.h"

namespace velmora {
namespace tool {

namespace {

// Lists each classification's name and tag, turned from GBK to UTF-8. A document with no
// classification still counts as success: JSON gets an empty array, while the text form prints a
// count of 0 and "(none)" and leaves the table out.
int ShowClassifications(XmlDocument& doc, const std::string& path, int encrypted, bool json) {
    const std::vector<ClassificationInfo> list = ListClassifications(doc);
    if (json) {
        JsonWriter w;
        w.BeginObject();
        WriteDocumentMembers(w, path, encrypted);
        w.Key("classifications");
        w.BeginArray();
        for (const ClassificationInfo& c : list) {
            w.BeginObject();
            w.StringMember("name", GbkToUtf8(c.name.c_str()));
            w.StringMember("tag", GbkToUtf8(c.tag.c_str()));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        std::fputs(w.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintDocumentLine(path, encrypted);
    std::printf("classifications: %u\n", static_cast<unsigned>(list.size()));
    if (list.empty()) {
        std::fputs("  (none)\n", stdout);
        return kExitSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    // The column titles go in as the first row of the same table, so one PrintColumns call lays
    // out titles and values together.
    rows.push_back({"ClassificationName", "QsTag"});
    for (const ClassificationInfo& c : list)
        rows.push_back({GbkToUtf8(c.name.c_str()), GbkToUtf8(c.tag.c_str())});
    PrintColumns(stdout, rows, "  ");
    return kExitSuccess;
}

// Everything the two configuration exports hand over for one classification, as shown.
struct ClassificationRecords {
    std::string name;                // ClassificationName, in UTF-8
    std::string tag;                 // QsTag, in UTF-8
    std::vector<HostView> hosts[3];  // in the order of kHostLists
    EntrustView entrust;
};

// Reads the classification's records through the exports' own bodies, each of which loads the
// document again: a load that fails now (memory run out, the file changed since it was opened)
// gives its cause, and found is 0 when the classification is no longer there.
ConfigLoadResult ReadClassificationRecords(const ClassificationBlock& block, const std::string& tag,
                                           const ExportFileName& name, const std::string& password,
                                           ClassificationRecords& records, int& found) {
    std::unique_ptr<WtDefInfo> info(new WtDefInfo());
    ConfigLoadResult load = ReadWtDefInfoRecord(tag.c_str(), name.fileName.c_str(), *info,
                                                name.bUseXmb, password.c_str(), &found);
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    for (int i = 0; i < 3 && load == ConfigLoadResult::kLoaded && found != 0; ++i) {
        load = ReadHostTable(tag.c_str(), name.fileName.c_str(), kHostLists[i].siteType, *table,
                             name.bUseXmb, password.c_str(), &found);
        records.hosts[i] = ViewHosts(*table);
    }
    records.entrust = ViewEntrust(*info);
    records.name = GbkToUtf8(block.szClassificationName);
    records.tag = GbkToUtf8(block.szQsTag);
    return load;
}

// Writes one root object: the document members, then "classification", "hosts" with one member per
// host list, and the entrust records. Nothing reaches standard output until the object is closed
// and the text complete.
void PrintClassificationJson(const std::string& path, int encrypted,
                             const ClassificationRecords& records) {
    JsonWriter w;
    w.BeginObject();
    WriteDocumentMembers(w, path, encrypted);
    w.Key("classification");
    w.BeginObject();
    w.StringMember("name", records.name);
    w.StringMember("tag", records.tag);
    w.EndObject();
    w.Key("hosts");
    w.BeginObject();
    for (int i = 0; i < 3; ++i) {
        w.Key(kHostLists[i].key);
        WriteHostsJson(w, records.hosts[i]);
    }
    w.EndObject();
    // Called with the root object open and no Key before it, so WriteEntrustJson has to name what
    // it writes, beside "classification" and "hosts".
    WriteEntrustJson(w, records.entrust);
    w.EndObject();
    std::fputs(w.Text().c_str(), stdout);
}

void PrintClassificationText(const std::string& path, int encrypted,
                             const ClassificationRecords& records) {
    PrintDocumentLine(path, encrypted);
    // Name and tag come from the document, so control characters are escaped to keep this heading
    // on one line: a line feed inside a name shows as the two characters \n.
    std::printf("classification: %s (QsTag %s)\n", EscapeControls(records.name).c_str(),
                EscapeControls(records.tag).c_str());
    for (int i = 0; i < 3; ++i) {
        std::printf("hosts (%s): %u\n", kHostLists[i].element,
                    static_cast<unsigned>(records.hosts[i].size()));
        PrintHosts(stdout, records.hosts[i], "  ");
    }
    PrintEntrust(stdout, records.entrust);
}

}  // namespace

int RunShow(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {{"--tag", true}, {"--json", false}, kPasswordOption}, parsed,
                        &error))
        return UsageError("show", error);
    if (parsed.help) {
        std::fputs(ShowHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("show", parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    const bool json = parsed.Has("--json");
    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    const ExportFileName name = ToExportFileName(parsed.positionals[0]);

    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    std::string path;
    int encrypted = 0;
    const ConfigLoadResult load = OpenConfigDocument(doc, name.fileName.c_str(), name.bUseXmb,
                                                     password.c_str(), path, encrypted);
    if (load != ConfigLoadResult::kLoaded) {
        ForgetPassword(password);
        return Fail(LoadFailureMessage(path, load));
    }
    const std::string* tagArgument = parsed.Value("--tag");
    if (tagArgument == nullptr) {
        ForgetPassword(password);
        return ShowClassifications(doc, path, encrypted, json);
    }

    const std::string tag = ArgumentToGbk(tagArgument->c_str());
    ClassificationBlock block;
    if (ReadClassificationBlock(doc, tag.c_str(), block) == 0) {
        ForgetPassword(password);
        return Fail(path + ": classification \"" + *tagArgument + "\" not found");
    }
    ClassificationRecords records;
    int found = 0;
    const ConfigLoadResult reread =
        ReadClassificationRecords(block, tag, name, password, records, found);
    ForgetPassword(password);
    if (reread != ConfigLoadResult::kLoaded)
        return Fail(LoadFailureMessage(path, reread));
    if (found == 0)
        return Fail(path + ": classification \"" + *tagArgument + "\" not found");
    if (json)
        PrintClassificationJson(path, encrypted, records);
    else
        PrintClassificationText(path, encrypted, records);
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
