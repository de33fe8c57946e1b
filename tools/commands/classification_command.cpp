// velmora classification add|rename|remove FILE --tag TAG ...: adds, renames or removes a
// whole classification through an edit session (dry run, backup, lock, refusals).
#include <cstdio>
#include <cstring>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "platform/services.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_open.h"
#include "tools/edit/edit_session.h"
#include "tools/input/value_check.h"

namespace velmora {
namespace tool {

namespace {

constexpr char kCommand[] = "classification";
// The bytes of a tag or name the classification's record holds (its terminator not counted).
constexpr size_t kNameBytes = sizeof(ClassificationBlock::szQsTag) - 1;

std::string NotFound(XmlDocument& doc, const std::string& path, const std::string& tag) {
    return ClassificationNotFoundMessage(doc, path, tag) + "; the file was left unchanged";
}

XmlNode* Find(XmlDocument& doc, const std::string& tagGbk) {
    int outOfMemory = 0;
    XmlNode* node = FindClassification(doc, tagGbk.c_str(), &outOfMemory);
    if (outOfMemory != 0)
        throw std::bad_alloc();
    return node;
}

const char* StoredTag(XmlDocument& doc, XmlNode* node) {
    const char* tag = doc.GetAttribute(node, kQsTagKey);
    return tag != nullptr ? tag : "";
}

// What a new tag would lose, beside the session's own refusal of an empty one: what a text
// loses, and a length the record cannot hold. The document keeps a long tag whole, but the
// client's own writes cut it to its record and would no longer find the classification.
void CheckTag(const std::string& utf8, std::vector<InputLoss>& losses) {
    InputPlace place;
    place.file = "the command line";
    // Legal, and kept, but most likely a slip of the shell's quoting.
    if (!utf8.empty() && (utf8.front() == ' ' || utf8.front() == '\t' || utf8.back() == ' ' ||
                          utf8.back() == '\t')) {
        const size_t from = utf8.find_first_not_of(" \t");
        const std::string trimmed =
            from == std::string::npos ? std::string()
                                      : utf8.substr(from, utf8.find_last_not_of(" \t") - from + 1);
        std::fprintf(stderr,
                     "velmora: warning: QsTag \"%s\" begins or ends with a blank: the client "
                     "compares tags whole, so \"%s\" does not find it\n",
                     utf8.c_str(), trimmed.c_str());
    }
    const size_t first = losses.size();
    CheckTextValue(utf8, kQsTagKey, 0, place, losses);
    // A tag goes into the document as the command line gives it (ArgumentToGbk), so a
    // character GBK lacks keeps its bytes: no client can type that tag.
    for (size_t i = first; i < losses.size(); ++i) {
        if (losses[i].what.find("which GBK lacks") != std::string::npos)
            losses[i].stored = "written as the bytes given, a tag no client can type";
    }
    const size_t bytes = Utf8ToGbk(utf8).size();
    if (bytes > kNameBytes) {
        InputLoss loss;
        loss.place = place;
        loss.what = "QsTag is " + std::to_string(bytes) + " bytes in GBK; a classification's " +
                    "record holds " + std::to_string(kNameBytes) +
                    ", so the client's own writes would cut it and then no longer find it";
        loss.stored = "kept whole in the document";
        losses.push_back(loss);
    }
}

void CheckName(const std::string& utf8, std::vector<InputLoss>& losses) {
    InputPlace place;
    place.file = "the command line";
    CheckTextValue(utf8, kClassificationNameKey, kNameBytes, place, losses);
}

int EmptyTag(const char* option) {
    return Fail(std::string(option) +
                " is empty: a classification without a tag is found by no client; nothing was "
                "written (give --allow-cut to write it anyway)");
}

int Add(const ParsedArguments& parsed, const std::string& file, const std::string& tag,
        EditOptions options, const std::string& password) {
    std::vector<InputLoss> losses;
    const ArgumentText tagText = ReadArgumentText(tag);
    CheckTag(tagText.utf8, losses);
    const std::string* name = parsed.Value("--name");
    ArgumentText nameText;
    if (name != nullptr) {
        nameText = ReadArgumentText(*name);
        CheckName(nameText.utf8, losses);
    }
    // The classification is always made; the file only with --create.
    // The name as the edit resolves it, in the system's form (GBK on a Chinese Windows).
    const DocumentName resolved = ResolveDocumentName(file, options.twin, false);
    if (!resolved.refused.empty())
        return Fail(resolved.refused);
    if (!options.create && platform::DefaultServices().files.QueryPresence(resolved.path.c_str()) ==
                               platform::PathPresence::kAbsent)
        return Fail(PathToUtf8(resolved.path) + ": file not found (give --create to make it)");
    options.create = true;

    EditSession session("classification add", options);
    const int opened = session.Open(file, password, &tag);
    if (opened != kExitSuccess)
        return opened;
    if (!session.CreatesClassification())
        return Fail(PathToUtf8(session.Path()) + ": classification \"" +
                    GbkToUtf8(StoredTag(session.Document(), session.Classification())) +
                    "\" already exists; the file was left unchanged");
    for (const InputLoss& loss : losses)
        session.AddLoss(loss);
    ClassificationBlock& block = session.Block();
    if (name != nullptr) {
        std::memset(block.szClassificationName, 0, sizeof(block.szClassificationName));
        nameText.gbk.copy(block.szClassificationName, kNameBytes);
    }
    // The form the exports' first write gives a classification: every option at its
    // default and the six sections, empty.
    const int stored = session.StoreBlock();
    if (stored != kExitSuccess)
        return stored;
    return session.Finish("the classification " + tagText.utf8);
}

int Rename(const ParsedArguments& parsed, const std::string& file, const std::string& tag,
           const EditOptions& options, const std::string& password) {
    const std::string* to = parsed.Value("--to");
    const std::string* name = parsed.Value("--name");
    if (to == nullptr && name == nullptr)
        return UsageError("classification rename", "missing --to NEWTAG (or --name NAME)");
    if (to != nullptr && to->empty() && !options.allowCut)
        return EmptyTag("--to");
    std::vector<InputLoss> losses;
    ArgumentText toText;
    if (to != nullptr) {
        toText = ReadArgumentText(*to);
        CheckTag(toText.utf8, losses);
    }
    ArgumentText nameText;
    if (name != nullptr) {
        nameText = ReadArgumentText(*name);
        CheckName(nameText.utf8, losses);
    }

    EditSession session("classification rename", options);
    const int opened = session.Open(file, password, nullptr);
    if (opened != kExitSuccess)
        return opened;
    XmlDocument& doc = session.Document();
    XmlNode* node = Find(doc, ArgumentToGbk(tag.c_str()));
    if (node == nullptr)
        return Fail(NotFound(doc, session.Path(), tag));
    const std::string from = StoredTag(doc, node);
    // Without --to the tag stays: the classification is "renamed" to itself.
    const std::string toGbk = to != nullptr ? ArgumentToGbk(to->c_str()) : from;
    XmlNode* other = Find(doc, toGbk);
    if (other != nullptr && other != node)
        return Fail(PathToUtf8(session.Path()) + ": classification \"" +
                    GbkToUtf8(StoredTag(doc, other)) +
                    "\" already exists (tags are matched ignoring ASCII case); the file was "
                    "left unchanged");
    for (const InputLoss& loss : losses)
        session.AddLoss(loss);

    std::vector<std::string> keys;
    if (to != nullptr) {
        keys.push_back(kQsTagKey);
        doc.SetAttribute(node, kQsTagKey, toGbk.c_str());
    }
    if (name != nullptr) {
        keys.push_back(kClassificationNameKey);
        doc.SetAttribute(node, kClassificationNameKey, nameText.gbk.substr(0, kNameBytes).c_str());
    }
    session.Scope().SetRename(from, toGbk);
    session.Scope().SetKeys(kPartClassification, keys);
    const std::string was = GbkToUtf8(from.c_str());
    return session.Finish(to != nullptr ? "the classification " + was + " renamed " + toText.utf8
                                        : "the name of the classification " + was);
}

int Remove(const std::string& file, const std::string& tag, const EditOptions& options,
           const std::string& password) {
    EditSession session("classification remove", options);
    const int opened = session.Open(file, password, nullptr);
    if (opened != kExitSuccess)
        return opened;
    XmlDocument& doc = session.Document();
    XmlNode* node = Find(doc, ArgumentToGbk(tag.c_str()));
    if (node == nullptr)
        return Fail(NotFound(doc, session.Path(), tag));
    const std::string stored = GbkToUtf8(StoredTag(doc, node));
    if (node == doc.GetRootElement())
        return Fail(PathToUtf8(session.Path()) + ": classification \"" + stored +
                    "\" is the document's root element: removing it would leave no document; "
                    "the file was left unchanged");
    doc.RemoveNode(node);
    return session.Finish("the document without the classification " + stored);
}

}  // namespace

int RunClassification(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    const std::string action = args.empty() ? std::string() : args[0];
    const bool add = action == "add";
    const bool rename = action == "rename";
    const bool remove = action == "remove";
    const std::string command = std::string(kCommand) + (action.empty() ? "" : " " + action);
    std::vector<OptionDef> known;
    for (const OptionDef& option : kEditOptions) {
        // Only add makes anything: rename and remove work on what is there.
        if (add || std::string(option.name) != "--create")
            known.push_back(option);
    }
    known.push_back({"--tag", true});
    known.push_back(kPasswordOption);
    if (add || rename)
        known.push_back({"--name", true});
    if (rename)
        known.push_back({"--to", true});
    if (!ParseArguments(args, known, parsed, &error))
        return UsageError(command, error);
    if (parsed.help) {
        std::fputs(ClassificationHelp(), stdout);
        return kExitSuccess;
    }
    if (!add && !rename && !remove)
        return UsageError(kCommand, action.empty() ? "missing add, rename or remove"
                                                   : "unknown command \"classification " + action +
                                                         "\" (expects add, rename or remove)");
    if (parsed.positionals.size() < 2)
        return UsageError(command, "missing FILE");
    if (parsed.positionals.size() > 2)
        return UsageError(command, "expects one FILE");
    const std::string* tag = parsed.Value("--tag");
    if (tag == nullptr)
        return UsageError(command, "missing --tag TAG");
    EditOptions options;
    if (!ReadEditOptions(parsed, options, &error))
        return UsageError(command, error);
    const std::string& file = parsed.positionals[1];
    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    if (add)
        return Add(parsed, file, *tag, options, password);
    if (rename)
        return Rename(parsed, file, *tag, options, password);
    return Remove(file, *tag, options, password);
}

}  // namespace tool
}  // namespace velmora
