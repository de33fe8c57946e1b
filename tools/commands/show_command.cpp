// velmora show FILE [--tag TAG] [--json]: the classifications of a document, or everything
// the two configuration exports hand over for one of them.
#include <cstdio>
#include <memory>
#include <new>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "litexml/xml_document.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/classification_list.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_open.h"
#include "tools/documents/host_lists.h"
#include "tools/input/section_records.h"
#include "tools/output/json_writer.h"
#include "tools/output/record_view.h"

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
    rows.push_back({kClassificationNameKey, kQsTagKey});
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
    size_t hostsInDocument[3] = {};  // all the hosts of each list, also those past 150
    EntrustView entrust;
    unsigned vipXmbInDocument = 0;  // VipXMB as the document holds it (the caller's low 8 bits)
    int bUseXmb = 0;
};

// The records of a classification read from the document, filled by the exports' own rules:
// what ReadHostTable and ReadWtDefInfoRecord hand over for it (bUseXmb as a caller passes it).
void FillClassificationRecords(ClassificationBlock& block, int bUseXmb,
                               ClassificationRecords& records) {
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    for (int i = 0; i < 3; ++i) {
        RecordList<HostRecord>& list = ChooseHostList(block, kHostLists[i].siteType);
        FillHostTable(list, *table);
        records.hosts[i] = ViewHosts(*table);
        records.hostsInDocument[i] = static_cast<size_t>(list.GetCount());
    }
    records.vipXmbInDocument = block.options.wVipXMB & 0xFFu;
    records.bUseXmb = bUseXmb;
    std::unique_ptr<WtDefInfo> info(new WtDefInfo());
    FillWtDefInfo(block, *info, bUseXmb);
    records.entrust = ViewEntrust(*info);
    records.name = GbkToUtf8(block.szClassificationName);
    records.tag = GbkToUtf8(block.szQsTag);
}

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
    WriteEntrustJson(w, records.entrust);
    if (records.bUseXmb == 0 && records.vipXmbInDocument != 0)
        w.IntegerMember("vipXmbInDocument", records.vipXmbInDocument);
    w.EndObject();
    std::fputs(w.Text().c_str(), stdout);
}

void PrintClassificationText(const std::string& path, int encrypted,
                             const ClassificationRecords& records) {
    PrintDocumentLine(path, encrypted);
    std::printf("classification: %s (QsTag %s)\n", EscapeControls(records.name).c_str(),
                EscapeControls(records.tag).c_str());
    for (int i = 0; i < 3; ++i) {
        std::printf("hosts (%s): %s\n", kHostLists[i].element,
                    DescribeRowCount(kRecordSections[i], records.hostsInDocument[i]).c_str());
        PrintHosts(stdout, records.hosts[i], "  ");
    }
    PrintEntrust(stdout, records.entrust);
    // GetWtDefInfoFromXML hands VipXMB over only to a caller that sets bUseXmb.
    if (records.bUseXmb == 0 && records.vipXmbInDocument != 0)
        std::printf(
            "note: VipXMB is %u in the document; a caller without bUseXmb (a \".xml\" "
            "name) receives 0, as shown\n",
            records.vipXmbInDocument);
}

}  // namespace

int RunShow(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {{"--tag", true}, {"--json", false}, kPasswordOption, kTwinOption},
                        parsed, &error))
        return UsageError("show", error);
    if (parsed.help) {
        std::fputs(ShowHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("show", parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    const bool json = parsed.Has("--json");
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    DocumentName name;
    const int loaded = LoadDocumentArgument(parsed, parsed.positionals[0], doc, name);
    if (loaded != kExitSuccess)
        return loaded;
    const std::string* tagArgument = parsed.Value("--tag");
    if (tagArgument == nullptr)
        return ShowClassifications(doc, name.path, name.encrypted, json);

    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const int read = ReadClassificationArgument(doc, name, *tagArgument, *block);
    if (read != kExitSuccess)
        return read;
    ClassificationRecords records;
    FillClassificationRecords(*block, name.bUseXmb, records);
    if (json)
        PrintClassificationJson(name.path, name.encrypted, records);
    else
        PrintClassificationText(name.path, name.encrypted, records);
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
