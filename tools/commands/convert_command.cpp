// velmora convert FILE OUT --encoding utf-8|gbk|utf-16|big5: the document written again in
// another encoding, with the same content. The text is read as the client reads it (a Big5
// text as the Big5 it is), written by the library's own save in the new encoding, and read
// back before anything is written: OUT is written only when it loads as the same tree. A
// character that the way would turn into "?" (no GBK form in FILE, no Big5 form for a Big5
// OUT) stops the command unless --allow-cut is given.
#include <cstdio>
#include <map>
#include <new>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "platform/code_page.h"
#include "platform/file_identity.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_file.h"
#include "tools/documents/document_text.h"
#include "tools/documents/standard_streams.h"
#include "tools/documents/tree_equality.h"
#include "tools/edit/edit_session.h"

namespace velmora {
namespace tool {

namespace {

struct TargetEncoding {
    const char* option;  // as --encoding names it
    int codePage;        // the document's file code page
    const char* shown;
};

constexpr TargetEncoding kTargets[] = {
    {"utf-8", kDeclaredUtf8, "UTF-8"},
    {"gbk", kDeclaredGbk, "GBK"},
    {"utf-16", kDeclaredUtf16, "UTF-16"},
    {"big5", kDeclaredBig5, "Big5"},
};

const TargetEncoding* FindTarget(const std::string& name) {
    for (const TargetEncoding& t : kTargets) {
        if (EqualsIgnoreAsciiCase(name.c_str(), t.option))
            return &t;
    }
    return nullptr;
}

const char* SourceEncoding(const DocumentText& text) {
    switch (text.Form()) {
    case TextForm::kUtf8:
    case TextForm::kUtf8Marked: return "UTF-8";
    case TextForm::kUtf7: return "UTF-7";
    case TextForm::kUtf16LeMarked:
    case TextForm::kUtf16BeMarked: return "UTF-16";
    case TextForm::kBytes: break;
    }
    if (text.Declared() == kDeclaredBig5)
        return "Big5";
    return text.Declared() == kDeclaredGbk ? "GBK" : "GBK, no encoding declared";
}

// One character that does not reach OUT as it stands in FILE.
struct Cut {
    TextPlace place;
    std::string what;
};

std::string CodeText(unsigned long code) {
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "U+%04lX", code);
    return buffer;
}

// The characters of FILE that its reading into GBK loses. Bytes that are no GBK character
// are lost only where they are converted: an OUT in GBK holds them as they stand.
void CutsOnTheWayIn(const DocumentText& text, const TargetEncoding& target,
                    std::vector<Cut>& cuts) {
    if (text.Form() == TextForm::kBytes && target.codePage == kDeclaredGbk &&
        text.Declared() != kDeclaredBig5)
        return;
    for (const LostCharacter& lost : text.Lost()) {
        Cut cut;
        cut.place = lost.place;
        if (lost.code != 0) {
            cut.what = "character \"" + lost.shown + "\" (" + CodeText(lost.code) +
                       ") has no GBK form, the form every document is read in";
        } else {
            cut.what = "bytes";
            for (size_t i = 0; i < lost.length; ++i) {
                char hex[8];
                std::snprintf(hex, sizeof(hex), " %02X",
                              static_cast<unsigned char>(text.Parsed()[lost.offset + i]));
                cut.what += hex;
            }
            cut.what += " are no GBK character";
        }
        cuts.push_back(cut);
    }
}

std::u16string GbkUnits(const char* bytes, int length) {
    char16_t units[4];
    const int n = platform::MultiByteToWide(platform::kCodePageGbk, bytes, length, units, 4);
    return std::u16string(units, n > 0 ? static_cast<size_t>(n) : 0);
}

// The characters of the GBK text that Big5 has no form for, each with its place in FILE.
void CutsOnTheWayToBig5(const DocumentText& text, std::vector<Cut>& cuts) {
    const std::string& s = text.Parsed();
    std::map<unsigned, bool> kept;  // by the GBK character's bytes
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t length =
            platform::IsLeadByte(platform::kCodePageGbk, lead) && i + 1 < s.size() ? 2 : 1;
        const unsigned key = length == 2
                                 ? (unsigned{lead} << 8) | static_cast<unsigned char>(s[i + 1])
                                 : unsigned{lead};
        auto found = kept.find(key);
        if (found == kept.end()) {
            const std::u16string units = GbkUnits(&s[i], static_cast<int>(length));
            char big5[8];
            const int n = units.empty() ? 0
                                        : platform::WideToMultiByte(
                                              platform::kCodePageBig5, units.data(),
                                              static_cast<int>(units.size()), big5, sizeof(big5));
            char16_t back[4];
            const int m =
                n > 0 ? platform::MultiByteToWide(platform::kCodePageBig5, big5, n, back, 4) : 0;
            const bool whole = m > 0 && std::u16string(back, static_cast<size_t>(m)) == units;
            found = kept.emplace(key, whole).first;
        }
        if (!found->second) {
            Cut cut;
            cut.place = text.PlaceOf(i);
            const std::u16string units = GbkUnits(&s[i], static_cast<int>(length));
            const std::string shown = GbkToUtf8(s.substr(i, length).c_str());
            cut.what = "character \"" + shown + "\"" +
                       (units.size() == 1 ? " (" + CodeText(units[0]) + ")" : std::string()) +
                       " has no Big5 form";
            cuts.push_back(cut);
        }
        i += length;
    }
}

// The text of doc as a save writes it, plain.
std::string StoredText(XmlDocument& doc) {
    int size = 0;
    if (doc.SaveToMemory(nullptr, 0, &size) == 0 || size <= 0)
        throw std::bad_alloc();
    std::string text(static_cast<size_t>(size), '\0');
    if (doc.SaveToMemory(&text[0], size, &size) == 0)
        return std::string();
    text.resize(static_cast<size_t>(size));
    return text;
}

// Loads a document text as convert reads it: a Big5 text as the Big5 characters it holds,
// in GBK like every other.
XmlLoadStatus LoadMeaning(XmlDocument& doc, const std::string& bytes, const DocumentText& text) {
    const std::string& load =
        text.Form() == TextForm::kBytes && text.Declared() == kDeclaredBig5 ? text.Parsed() : bytes;
    const XmlLoadStatus status =
        doc.LoadFromMemoryWithStatus(load.data(), static_cast<int>(load.size()));
    if (status == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();
    return status;
}

struct ConvertArguments {
    std::string input;
    std::string output;       // in the system's form
    std::string shownOutput;  // as given, for messages
    const TargetEncoding* target = nullptr;
    bool allowCut = false;
    bool twin = false;
    std::string password;  // zeroed when the arguments go

    ConvertArguments() = default;
    ~ConvertArguments() { ForgetPassword(password); }
    ConvertArguments(const ConvertArguments&) = delete;
    ConvertArguments& operator=(const ConvertArguments&) = delete;
};

// Gives -1 to go on, else the exit code.
int ParseConvert(const std::vector<std::string>& args, ConvertArguments& a) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(
            args, {kPasswordOption, kTwinOption, {"--encoding", true}, {"--allow-cut", false}},
            parsed, &error))
        return UsageError("convert", error);
    if (parsed.help) {
        std::fputs(ConvertHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 2)
        return UsageError("convert", parsed.positionals.size() < 2 ? "needs FILE and OUT"
                                                                   : "expects FILE and OUT only");
    const std::string* encoding = parsed.Value("--encoding");
    if (encoding == nullptr)
        return UsageError("convert", "needs --encoding utf-8|gbk|utf-16|big5");
    a.target = FindTarget(*encoding);
    if (a.target == nullptr)
        return UsageError("convert",
                          "unknown encoding \"" + *encoding + "\" (utf-8, gbk, utf-16 or big5)");
    a.input = parsed.positionals[0];
    a.output = parsed.positionals[1];
    a.shownOutput = a.output;
    a.allowCut = parsed.Has("--allow-cut");
    a.twin = parsed.Has("--twin");
    a.password = ChoosePassword(parsed);
    return -1;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
    ConvertArguments a;
    const int early = ParseConvert(args, a);
    if (early >= 0)
        return early;
    const DocumentName name = ResolveDocumentName(a.input, a.twin);
    if (!name.refused.empty())
        return Fail(name.refused);
    // OUT reaches the library in the system's form, as FILE does; messages show it as given.
    std::string refused;
    if (!ArgumentToPath(a.shownOutput, &a.output, &refused))
        return Fail(refused);
    // Compared as files: "a.xml" and "./a.xml", a link or another case of the name on Windows.
    // "-" for both is the standard input into the standard output.
    const bool streams = IsStandardStream(name.path) || IsStandardStream(a.output);
    if (!streams && (name.path == a.output || a.input == a.shownOutput ||
                     platform::CompareFileIdentity(name.path.c_str(), a.output.c_str()) ==
                         platform::FileIdentity::kSame))
        return UsageError("convert", "OUT must not be FILE itself");

    std::string contents;
    const XmlLoadStatus read = ReadDocumentFile(name.path, contents);
    if (read != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(name.path, read));
    SecretText deciphered;
    const std::string* bytes = &contents;
    if (name.encrypted != 0) {
        const XmlLoadStatus opened = DecipherDocument(contents, a.password.c_str(), deciphered);
        if (opened != XmlLoadStatus::kLoaded)
            return Fail(LoadFailureMessage(name.path, opened));
        bytes = &deciphered.Get();
    }
    const DocumentText text = DocumentText::Decode(*bytes, true);
    if (text.Form() == TextForm::kBytes && text.BytesAreUtf8() && text.Declared() == kDeclaredNone)
        return Fail(InputName(name.path) +
                    ": its text is UTF-8 but it declares no encoding the client reads, so the "
                    "client reads it as GBK; declare encoding=\"UTF-8\" first ('velmora check " +
                    a.input + "' says where); nothing was written");
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadMeaning(doc, *bytes, text);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(name.path, load) + " ('velmora check " + a.input +
                    "' says where)");
    if (doc.HasUnreadTail())
        return Fail(UnreadTailMessage(name.path, doc) + "; nothing was written");

    std::vector<Cut> cuts;
    CutsOnTheWayIn(text, *a.target, cuts);
    if (a.target->codePage == kDeclaredBig5)
        CutsOnTheWayToBig5(text, cuts);
    if (!cuts.empty() && !a.allowCut) {
        for (size_t i = 0; i < cuts.size() && i < kMaxLossesShown; ++i) {
            const Cut& cut = cuts[i];
            const std::string place =
                cut.place.line > 0
                    ? ":" + std::to_string(cut.place.line) + ":" + std::to_string(cut.place.column)
                    : std::string();
            std::fprintf(stderr, "%s%s: %s: it would be \"?\" in %s\n",
                         InputName(name.path).c_str(), place.c_str(), cut.what.c_str(),
                         OutputName(a.output).c_str());
        }
        if (cuts.size() > kMaxLossesShown)
            std::fprintf(stderr, "velmora: ... and %u more\n",
                         static_cast<unsigned>(cuts.size() - kMaxLossesShown));
        return Fail(std::to_string(cuts.size()) + " character" + (cuts.size() == 1 ? "" : "s") +
                    " would be cut; nothing was written (give --allow-cut to write " +
                    a.shownOutput + " anyway)");
    }

    // The document to save: doc itself, or for Big5 the same text in Big5 bytes, which the
    // library stores as they stand under a BIG5 declaration.
    doc.SetFileCodePage(a.target->codePage);
    XmlDocument big5(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    XmlDocument* out = &doc;
    if (a.target->codePage == kDeclaredBig5) {
        const std::string gbk = StoredText(doc);
        const int n = static_cast<int>(gbk.size());
        const int need = platform::ConvertMultiByte(platform::kCodePageGbk, gbk.data(), n,
                                                    platform::kCodePageBig5, nullptr, 0);
        if (need < 0)
            throw std::bad_alloc();
        std::string converted(static_cast<size_t>(need), '\0');
        const int got =
            need > 0 ? platform::ConvertMultiByte(platform::kCodePageGbk, gbk.data(), n,
                                                  platform::kCodePageBig5, &converted[0], need)
                     : 0;
        if (got < 0)
            throw std::bad_alloc();
        converted.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (big5.LoadFromMemoryWithStatus(converted.data(), static_cast<int>(converted.size())) !=
            XmlLoadStatus::kLoaded)
            return Fail(a.shownOutput + ": the Big5 text would not load; nothing was written");
        out = &big5;
    }

    // Read back before anything is written: OUT must load as the tree FILE loads as.
    const std::string stored = StoredText(*out);
    const DocumentText back = DocumentText::Decode(stored, true);
    XmlDocument again(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    if (stored.empty() || LoadMeaning(again, stored, back) != XmlLoadStatus::kLoaded ||
        (cuts.empty() && !SameContent(doc, again)))
        return Fail(a.shownOutput + ": the " + a.target->shown +
                    " text would not load as the same document; nothing was written");

    const int encryptedOut = HasEncryptedEnding(a.output) ? 1 : 0;
    StandardStreamFiles files;  // "-": the standard output
    const XmlSaveStatus saved =
        SaveConfigDocument(*out, a.output.c_str(), encryptedOut,
                           encryptedOut != 0 ? a.password.c_str() : nullptr, files);
    ForgetPassword(a.password);
    if (!IsSaved(saved))
        return Fail(SaveFailureMessage(a.output, saved));
    ReportSavedInPlace(a.output, saved);
    const std::string cut =
        cuts.empty() ? std::string() : ", " + std::to_string(cuts.size()) + " cut to \"?\"";
    // The report goes to the standard error when the standard output holds the document.
    std::FILE* report = IsStandardStream(a.output) ? stderr : stdout;
    std::fprintf(report, "converted %s (%s, %s) into %s (%s, %s)%s\n", InputName(name.path).c_str(),
                 SourceEncoding(text), DescribeDocumentForm(name.encrypted),
                 OutputName(a.output).c_str(), a.target->shown, DescribeDocumentForm(encryptedOut),
                 cut.c_str());
    if (a.target->codePage == kDeclaredBig5 && back.HasNonAscii())
        std::fprintf(report,
                     "note: the client reads a BIG5 text unconverted, as GBK: it shows the "
                     "characters beyond ASCII as others ('velmora check %s')\n",
                     a.shownOutput.c_str());
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
