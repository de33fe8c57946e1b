// velmora check FILE [--json]: reads the file as the client would (the exports' name rule, the
// encrypted form deciphered, the library's own load) and lists every problem found, each with
// its line and column where it has one. Exit status 1 when any of them is an error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "platform/code_page.h"
#include "tools/check/document_check.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_file.h"
#include "tools/documents/standard_streams.h"
#include "tools/output/json_writer.h"

namespace velmora {
namespace tool {

namespace {

const char* SeverityName(Severity severity) {
    return severity == Severity::kError ? "error" : "warning";
}

std::string PlaceText(const Problem& p) {
    if (p.place.line == 0)
        return std::string();
    return ":" + std::to_string(p.place.line) + ":" + std::to_string(p.place.column);
}

}  // namespace

// The offset is turned into a line and column now, not when the list is read. A problem added
// before SetText therefore stays without a place, even if it was given an offset.
void ProblemList::Add(Severity severity, const char* kind, size_t offset,
                      const std::string& message) {
    Problem p;
    p.severity = severity;
    p.kind = kind;
    if (offset != kNoPlace && m_pText != nullptr)
        p.place = m_pText->PlaceOf(offset);
    p.message = message;
    m_problems.push_back(p);
}

// Looks for the closest place it can name: the attribute first, then the element that carries it.
// With a null node the problem is added without a place.
void ProblemList::AddAt(const NodePlaces& places, const XmlNode* node, const char* attribute,
                        Severity severity, const char* kind, const std::string& message) {
    size_t offset = kNoPlace;
    if (node != nullptr && !places.OffsetOf(node, attribute, &offset))
        places.OffsetOf(node, nullptr, &offset);
    Add(severity, kind, offset, message);
}

std::vector<Problem> ProblemList::Sorted() const {
    std::vector<Problem> sorted = m_problems;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Problem& a, const Problem& b) {
        if (a.place.line != b.place.line)
            return a.place.line < b.place.line;
        return a.place.column < b.place.column;
    });
    return sorted;
}

// Gives a document's bytes as UTF-8 for a message. UTF-8 is passed on as it is, GBK takes the
// shared conversion, and other code pages are converted below in two calls. bytes must be a
// terminated string, not null.
std::string ShownText(const DocumentText& text, const char* bytes) {
    switch (text.ShownCodePage()) {
    case platform::kCodePageUtf8: return bytes;
    case platform::kCodePageGbk: return GbkToUtf8(bytes);
    default: break;
    }
    const size_t length = std::strlen(bytes);
    if (length == 0 || length > 0x3FFFFFFF)
        return std::string();
    const int n = static_cast<int>(length);
    // The first call has no output buffer and only asks for the size; the second fills a string of
    // that size. A negative result from either is treated as running out of memory, while a size
    // of 0 gives an empty text.
    const int need = platform::ConvertMultiByte(text.ShownCodePage(), bytes, n,
                                                platform::kCodePageUtf8, nullptr, 0);
    if (need < 0)
        throw std::bad_alloc();
    if (need == 0)
        return std::string();
    std::string out(static_cast<size_t>(need), '\0');
    const int got = platform::ConvertMultiByte(text.ShownCodePage(), bytes, n,
                                               platform::kCodePageUtf8, &out[0], need);
    if (got < 0)
        throw std::bad_alloc();
    out.resize(static_cast<size_t>(got));
    return out;
}

// Runs the checks in stages: decipher if needed, load, check the form, then check the content.
// Each stage needs what the one before it produced, so a text that can't be deciphered ends the
// check with that single error, and a load that failed gets no content checks.
CheckResult CheckDocumentFile(const std::string& contents, int encrypted, const char* password) {
    SecretText deciphered;
    // Points at the text to be parsed, either the caller's contents or the deciphered copy, so
    // that the stages below needn't know which one it is.
    const std::string* plain = &contents;
    ProblemList problems(nullptr);
    CheckResult result;
    if (encrypted != 0) {
        if (DecipherDocument(contents, password, deciphered) != XmlLoadStatus::kLoaded) {
            problems.Add(Severity::kError, "wrong-encrypted-length", ProblemList::kNoPlace,
                         "the file is not in the encrypted form: its length (" +
                             std::to_string(contents.size()) +
                             " bytes) does not fit the length stored in its first four bytes");
            result.problems = problems.Sorted();
            // Set by hand because this return skips the counting loop at the end.
            result.errors = 1;
            return result;
        }
        plain = &deciphered.Get();
    }

    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    LoadPlaces loadPlaces;
    const XmlLoadResult load =
        doc.LoadFromMemoryWithResult(plain->data(), static_cast<int>(plain->size()), &loadPlaces);
    // Running out of memory says nothing about the document, so it is thrown for ToolMain to
    // report and not listed as a problem.
    if (load.status == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();
    // Has to come before Open() and TopLevel() are read: until then the open elements stand
    // innermost first, and a list cut short by lack of memory would go unnoticed.
    loadPlaces.Collect();
    const DocumentText text = DocumentText::Decode(*plain);
    // From here on, offsets given to the list become lines and columns. The list keeps a pointer,
    // so text has to stay alive while problems are added.
    problems.SetText(&text);
    // Called whatever the load's status, since the form of a text that failed to load has to be
    // described too.
    CheckForm(load, loadPlaces.Open(), encrypted, text, problems);
    if (load.status == XmlLoadStatus::kLoaded && doc.HasUnreadTail())
        problems.Add(Severity::kError, "nul-byte", text.Parsed().find('\0'),
                     "the text ends at a NUL byte (offset " +
                         std::to_string(doc.GetUnreadTailOffset()) +
                         ") with more bytes behind it: the client reads only up to it, and a "
                         "write of the file is refused, as it would lose them");
    // These checks walk the tree and the top-level tags, which are complete only after a full
    // load.
    if (load.status == XmlLoadStatus::kLoaded) {
        CheckTopLevel(text, loadPlaces.TopLevel(), problems);
        const NodePlaces places(doc);
        CheckContent(doc, encrypted, text, places, problems);
        CheckCharacters(doc, text, places, problems);
    }
    result.problems = problems.Sorted();
    // The conditional picks the counter itself, and the increment then applies to that one.
    for (const Problem& p : result.problems)
        ++(p.severity == Severity::kError ? result.errors : result.warnings);
    return result;
}

void WriteProblemsJson(JsonWriter& json, const std::vector<Problem>& problems) {
    json.BeginArray();
    for (const Problem& p : problems) {
        json.BeginObject();
        json.StringMember("severity", SeverityName(p.severity));
        json.StringMember("kind", p.kind);
        // A problem without a place has neither member, so a reader of the JSON must treat both as
        // optional.
        if (p.place.line > 0) {
            json.IntegerMember("line", p.place.line);
            json.IntegerMember("column", p.place.column);
        }
        json.StringMember("message", p.message);
        json.EndObject();
    }
    json.EndArray();
}

// Returns kExitUsage for a wrong command line and kExitFailure when the file is refused, can't be
// read or has errors. Warnings alone still give kExitSuccess.
int RunCheck(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {kPasswordOption, kTwinOption, {"--json", false}}, parsed, &error))
        return UsageError("check", error);
    // Tested before the FILE count, so "check --help" works without a file. A mistake in the
    // options is still reported ahead of the help.
    if (parsed.help) {
        std::fputs(CheckHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("check",
                          parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    const DocumentName name = ResolveDocumentName(parsed.positionals[0], parsed.Has("--twin"));
    if (!name.refused.empty())
        return Fail(name.refused);
    std::string contents;
    const XmlLoadStatus read = ReadDocumentFile(name.path, contents);
    if (read != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(name.path, read));
    std::string password = ChoosePassword(parsed);
    // The guard covers the case where the check throws std::bad_alloc. On the normal way
    // ForgetPassword is called right after the check, as nothing later needs the password.
    const PasswordGuard forget(password);
    const CheckResult result = CheckDocumentFile(contents, name.encrypted, password.c_str());
    ForgetPassword(password);

    if (parsed.Has("--json")) {
        JsonWriter json;
        json.BeginObject();
        // The path once in UTF-8 (it is in the system's form); the standard input by its name.
        WriteDocumentMembers(json, IsStandardStream(name.path) ? InputName(name.path) : name.path,
                             name.encrypted);
        json.IntegerMember("errors", result.errors);
        json.IntegerMember("warnings", result.warnings);
        json.Key("problems");
        WriteProblemsJson(json, result.problems);
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        // The file name and the messages can carry control characters from outside, so both are
        // escaped to keep each problem on one line of the terminal.
        const std::string file = EscapeControls(InputName(name.path));
        for (const Problem& p : result.problems)
            std::printf("%s%s: %s: %s [%s]\n", file.c_str(), PlaceText(p).c_str(),
                        SeverityName(p.severity), EscapeControls(p.message).c_str(), p.kind);
        if (result.problems.empty())
            std::printf("%s (%s): no problems found\n", file.c_str(),
                        DescribeDocumentForm(name.encrypted));
        else
            std::printf("%s (%s): %d error%s, %d warning%s\n", file.c_str(),
                        DescribeDocumentForm(name.encrypted), result.errors,
                        result.errors == 1 ? "" : "s", result.warnings,
                        result.warnings == 1 ? "" : "s");
    }
    return result.errors > 0 ? kExitFailure : kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
