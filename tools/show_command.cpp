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
    rows.push_back({"ClassificationName", "QsTag"});
    for (const ClassificationInfo& c : list)
        rows.push_back({GbkToUtf8(c.name.c_str()), GbkToUtf8(c.tag.c_str())});
    PrintColumns(stdout, rows, "  ");
    return kExitSuccess;
}

}  // namespace

int RunShow(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {{"--tag", true}, {"--json", false}, kPasswordOption}, parsed, &error))
        return UsageError("show", error);
    if (parsed.help) {
        std::fputs(ShowHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("show", parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    const bool json = parsed.Has("--json");
    std::string password = ChoosePassword(parsed);
    const ExportFileName name = ToExportFileName(parsed.positionals[0]);

    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    std::string path;
    int encrypted = 0;
    const ConfigLoadResult load =
        OpenConfigDocument(doc, name.fileName.c_str(), name.bUseXmb, password.c_str(), path, encrypted);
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

    // What the exports hand over, through their own bodies.
    std::unique_ptr<WtDefInfo> info(new WtDefInfo());
    ReadWtDefInfoRecord(tag.c_str(), name.fileName.c_str(), *info, name.bUseXmb, password.c_str(), nullptr);
    std::vector<HostView> hosts[3];
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    for (int i = 0; i < 3; ++i) {
        ReadHostTable(tag.c_str(), name.fileName.c_str(), kHostLists[i].siteType, *table, name.bUseXmb,
                      password.c_str(), nullptr);
        hosts[i] = ViewHosts(*table);
    }
    ForgetPassword(password);
    const EntrustView entrust = ViewEntrust(*info);
    const std::string className = GbkToUtf8(block.szClassificationName);
    const std::string classTag = GbkToUtf8(block.szQsTag);

    if (json) {
        JsonWriter w;
        w.BeginObject();
        WriteDocumentMembers(w, path, encrypted);
        w.Key("classification");
        w.BeginObject();
        w.StringMember("name", className);
        w.StringMember("tag", classTag);
        w.EndObject();
        w.Key("hosts");
        w.BeginObject();
        for (int i = 0; i < 3; ++i) {
            w.Key(kHostLists[i].key);
            WriteHostsJson(w, hosts[i]);
        }
        w.EndObject();
        WriteEntrustJson(w, entrust);
        w.EndObject();
        std::fputs(w.Text().c_str(), stdout);
        return kExitSuccess;
    }

    PrintDocumentLine(path, encrypted);
    std::printf("classification: %s (QsTag %s)\n", className.c_str(), classTag.c_str());
    for (int i = 0; i < 3; ++i) {
        std::printf("hosts (%s): %u\n", kHostLists[i].element, static_cast<unsigned>(hosts[i].size()));
        PrintHosts(stdout, hosts[i], "  ");
    }
    PrintEntrust(stdout, entrust);
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
