// velmora hosts FILE --tag TAG [--list L] [--json|--csv]: one host list as
// ProcessJYHostFromXML reads it; velmora hosts set FILE --tag TAG --list L --from CSV|JSON:
// replaces that list as the export's write does (its host table and its exchange), in an
// edit session: refused input, dry run, backup, lock and the difference it makes.
#include <cstdio>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/document_args.h"
#include "tools/document_open.h"
#include "tools/edit_session.h"
#include "tools/help_text.h"
#include "tools/host_csv.h"
#include "tools/host_input.h"
#include "tools/host_json.h"
#include "tools/host_lists.h"
#include "tools/host_rows.h"
#include "tools/input_text.h"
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
    if (!name.refused.empty())
        return Fail(name.refused);
    const std::string& path = name.path;
    const int encrypted = name.encrypted;
    const std::string tag = ArgumentToGbk(tagArgument.c_str());
    // ReadHostTable's steps on the file named, keeping the block for the tag as stored.
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadNamedDocument(doc, name, password);
    ForgetPassword(password);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(path, load));
    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const ClassificationRead read = ReadClassification(doc, tag.c_str(), *block);
    if (read == ClassificationRead::kOutOfMemory)
        return Fail(LoadFailureMessage(path, XmlLoadStatus::kOutOfMemory));
    if (read == ClassificationRead::kNotFound)
        return Fail(ClassificationNotFoundMessage(doc, path, tagArgument));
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

// The part of the difference that a host list is.
int HostListPart(const HostList& list) {
    // 2 gives the second VIP part and 1 the first; every other site type counts as the plain site
    // list.
    return list.siteType == 2 ? kPartVipSite2 : list.siteType == 1 ? kPartVipSite : kPartSite;
}

// The extension decides first, in any case: "hosts.JSON" is JSON and "hosts.csv" is CSV whatever
// they contain. Any other name, such as "-", is judged by the first character that is not blank:
// '{' or '[' means JSON. Empty or blank text counts as CSV.
bool IsJsonInput(const std::string& path, const std::string& text) {
    if (path.size() >= 5 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 5, ".json"))
        return true;
    if (path.size() >= 4 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 4, ".csv"))
        return false;
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

// The host list of a CSV or JSON file (or the standard input), in UTF-8.
int ReadHostInput(const ParsedArguments& parsed, const std::string& from, HostInput& input) {
    // Without --encoding the bytes themselves decide between UTF-8 and marked UTF-16; GBK has to
    // be asked for by name.
    InputEncoding encoding = InputEncoding::kDetect;
    if (const std::string* name = parsed.Value(kEncodingOptionName)) {
        if (!ParseInputEncoding(*name, encoding))
            return UsageError("hosts set",
                              "--encoding takes gbk, utf-8 or utf-16, not \"" + *name + "\"");
    }
    const std::string shown = InputName(from);
    std::string bytes;
    const TextFileStatus status = ReadWholeFile(from, bytes);
    if (status != TextFileStatus::kRead)
        return Fail(shown + ": " + DescribeTextFileStatus(status));
    std::string text;
    std::string error;
    InputPlace place;
    place.file = shown;
    // On failure the place holds the line and column of the bad character, or 0 and 0 when the
    // fault has no place, as with UTF-16 of an odd length.
    if (!DecodeInputText(bytes, encoding, text, &error, &place.line, &place.column))
        return Fail(DescribePlace(place) + ": " + error + "; nothing was written");
    // Judged on the decoded text, not on the raw bytes, so that a UTF-16 list without a telling
    // name is recognised by its first character too.
    const bool json = IsJsonInput(from, text);
    // With the file "a.txt", a reader's message "3:5: ..." becomes "a.txt:3:5: ...", while one
    // without a place becomes "a.txt: ...".
    if (!(json ? ReadHostJson(text, shown, input, &error)
               : ReadHostCsv(text, shown, input, &error)))
        // The readers' messages start with "line:column: " where they have a place.
        return Fail(shown + (!error.empty() && error[0] >= '0' && error[0] <= '9' ? ":" : ": ") +
                    error);
    return kExitSuccess;
}

// Replaces one list in an edit session. The options and the whole input are read before a password
// is chosen or the document is opened, so a mistake in either ends the command with the document
// untouched. The result is an exit code, from the first step that fails or from Finish.
int WriteList(const ParsedArguments& parsed, const std::string& file,
              const std::string& tagArgument, const HostList& list, const std::string& from) {
    EditOptions options;
    std::string error;
    if (!ReadEditOptions(parsed, options, &error))
        return UsageError("hosts set", error);
    HostInput input;
    const int read = ReadHostInput(parsed, from, input);
    if (read != kExitSuccess)
        return read;

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    EditSession session("hosts set", options);
    const int opened = session.Open(file, password, &tagArgument);
    ForgetPassword(password);
    if (opened != kExitSuccess)
        return opened;
    // What the document cannot hold whole is found in the input itself, because the table built
    // below has already lost it. The session must know of it before Finish.
    for (const InputLoss& loss : FindHostLosses(input))
        session.AddLoss(loss);

    // The rows go through a host table and from there into the session's block, so they meet the
    // same limits as rows that a caller of the export passes in.
    std::unique_ptr<JyHostTable> table(new JyHostTable());
    int skipped = 0;
    BuildInputHostTable(input, *table, &skipped);
    // A negative count means the rows could not be loaded. It leaves as an exception ahead of
    // StoreBlock, so a partly loaded list is never stored. Zero is a valid result and gives "0
    // rows".
    const int rows = LoadHostRows(*table, ChooseHostList(session.Block(), list.siteType));
    if (rows < 0)
        throw std::bad_alloc();
    // Ties the session's scope to this one list and the keys of the given hosts; this has to be
    // set before Finish ends the session.
    session.Scope().SetKeys(HostListPart(list), GivenHostKeys(input));
    // The block is only a copy in memory until it is stored, so this must come after LoadHostRows
    // and before Finish.
    session.StoreBlock();
    return session.Finish(std::to_string(rows) + (rows == 1 ? " row" : " rows") + " to " +
                          list.element + " of " + tagArgument);
}

}  // namespace

int RunHosts(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    std::vector<OptionDef> known = {{"--tag", true},  {"--list", true}, {"--json", false},
                                    {"--csv", false}, {"--from", true}, {kEncodingOptionName, true},
                                    kPasswordOption};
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
    if (!writing) {
        for (const char* option : {"--from", kEncodingOptionName, "--dry-run", "--backup",
                                   "--create", "--allow-cut", "--wait"}) {
            if (parsed.Has(option))
                return UsageError(command, std::string(option) + " belongs to 'hosts set'");
        }
        return ReadList(parsed, file, *tag, *list);
    }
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
    return WriteList(parsed, file, *tag, *list, fromPath);
}

}  // namespace tool
}  // namespace velmora
