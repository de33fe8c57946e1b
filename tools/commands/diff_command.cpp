// velmora diff A B [--tag T] [--json]: what differs between two documents, classification by
// classification in the tool's terms (rows added, removed and changed, login options and
// names), each side plain or encrypted. Exit status as diff(1): 0 the same, 1 different,
// 2 trouble (a document that does not load, a tag in neither, a wrong command line).
#include <cstdio>
#include <new>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/standard_streams.h"
#include "tools/edit/classification_diff.h"
#include "tools/output/json_writer.h"

namespace velmora {
namespace tool {

namespace {

constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;

bool HasTag(const DocumentImage& image, const std::string& tag) {
    for (const ClassificationImage& c : image.classifications) {
        if (EqualsIgnoreAsciiCase(c.tag.c_str(), tag.c_str()))
            return true;
    }
    return false;
}

std::string KnownTags(const DocumentImage& a, const DocumentImage& b) {
    std::vector<std::string> tags;
    for (const DocumentImage* image : {&a, &b}) {
        for (const ClassificationImage& c : image->classifications) {
            bool seen = false;
            for (const std::string& t : tags)
                seen = seen || EqualsIgnoreAsciiCase(t.c_str(), c.tag.c_str());
            if (!seen)
                tags.push_back(c.tag);
        }
    }
    std::string known;
    for (const std::string& t : tags)
        known += (known.empty() ? "" : ", ") + GbkToUtf8(t.c_str(), t.size());
    return known.empty() ? std::string("none") : known;
}

void WriteSide(JsonWriter& json, const char* key, const DocumentName& name) {
    json.Key(key);
    json.BeginObject();
    // The path once in UTF-8 (it is in the system's form); the standard input by its name.
    WriteDocumentMembers(json, IsStandardStream(name.path) ? InputName(name.path) : name.path,
                         name.encrypted);
    json.EndObject();
}

}  // namespace

int RunDiff(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {kPasswordOption, kTwinOption, {"--tag", true}, {"--json", false}},
                        parsed, &error))
        return UsageError("diff", error);
    if (parsed.help) {
        std::fputs(DiffHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 2)
        return UsageError("diff", parsed.positionals.size() < 2 ? "needs two documents, A and B"
                                                                : "expects A and B only");
    const std::string* tagArgument = parsed.Value("--tag");
    if (tagArgument != nullptr && tagArgument->empty())
        return UsageError("diff", "--tag needs a tag");
    if (IsStandardStream(parsed.positionals[0]) && IsStandardStream(parsed.positionals[1]))
        return UsageError("diff", "only one of A and B can be the standard input");

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    DocumentName names[2];
    DocumentImage images[2];
    for (int side = 0; side < 2; ++side) {
        names[side] = ResolveDocumentName(parsed.positionals[static_cast<size_t>(side)],
                                          parsed.Has("--twin"));
        if (!names[side].refused.empty()) {
            Fail(names[side].refused);
            return kExitTrouble;
        }
        XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        const XmlLoadStatus load = LoadNamedDocument(doc, names[side], password);
        if (load == XmlLoadStatus::kOutOfMemory)
            throw std::bad_alloc();
        if (load != XmlLoadStatus::kLoaded) {
            Fail(LoadFailureMessage(names[side].path, load));
            return kExitTrouble;
        }
        images[side] = ImageOfDocument(doc);
    }
    ForgetPassword(password);

    std::string onlyTag;
    if (tagArgument != nullptr) {
        onlyTag = ArgumentToGbk(tagArgument->c_str());
        if (!HasTag(images[0], onlyTag) && !HasTag(images[1], onlyTag)) {
            Fail("classification \"" + *tagArgument +
                 "\" is in neither document (known: " + KnownTags(images[0], images[1]) + ")");
            return kExitTrouble;
        }
    }
    const DocumentDiff diff = DiffDocuments(images[0], images[1], nullptr, "", onlyTag);

    if (parsed.Has("--json")) {
        JsonWriter json;
        json.BeginObject();
        WriteSide(json, "a", names[0]);
        WriteSide(json, "b", names[1]);
        json.BoolMember("same", diff.Empty());
        json.Key("classifications");
        WriteDiffJson(json, diff);
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        std::printf("--- %s (%s)\n+++ %s (%s)\n", EscapeControls(InputName(names[0].path)).c_str(),
                    DescribeDocumentForm(names[0].encrypted),
                    EscapeControls(InputName(names[1].path)).c_str(),
                    DescribeDocumentForm(names[1].encrypted));
        if (diff.Empty())
            std::printf("no difference%s\n",
                        tagArgument != nullptr ? " in this classification" : "");
        else
            PrintDiff(stdout, diff, "");
    }
    return diff.Empty() ? kExitSuccess : kExitDifferent;
}

}  // namespace tool
}  // namespace velmora
