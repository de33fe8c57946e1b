// velmora check, the form of the text: the declaration as the client reads it, why a text did
// not load and where its parse stopped, and the characters that do not arrive as written.
#include <cstdio>
#include <cstring>
#include <map>

#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/check/document_check.h"

namespace velmora {
namespace tool {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- The declaration, read leniently: single quotes too, which the client does not read ----

struct PseudoAttribute {
    std::string name;
    std::string value;
    char quote;
    size_t offset;  // of its name
};

struct Declaration {
    bool present = false;
    size_t offset = 0;
    std::vector<PseudoAttribute> attributes;

    const PseudoAttribute* Find(const char* name) const {
        for (const PseudoAttribute& a : attributes) {
            if (EqualsIgnoreAsciiCase(a.name.c_str(), name))
                return &a;
        }
        return nullptr;
    }
};

Declaration ScanDeclaration(const std::string& text) {
    Declaration d;
    size_t i = 0;
    while (i < text.size() && IsWhite(text[i]))
        ++i;
    if (!StartsWithIgnoreAsciiCase(text.c_str() + i, "<?xml") || i + 5 >= text.size() ||
        !IsWhite(text[i + 5]))
        return d;
    d.present = true;
    d.offset = i;
    i += 5;
    for (;;) {
        while (i < text.size() && IsWhite(text[i]))
            ++i;
        if (i >= text.size() || std::strchr("?<>", text[i]) != nullptr || text[i] == '\0')
            return d;
        PseudoAttribute a;
        a.offset = i;
        while (i < text.size() && !IsWhite(text[i]) && text[i] != '=' && text[i] != '\0' &&
               std::strchr("?<>", text[i]) == nullptr)
            a.name += text[i++];
        while (i < text.size() && IsWhite(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            return d;
        ++i;
        while (i < text.size() && IsWhite(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return d;
        a.quote = text[i++];
        const size_t close = text.find(a.quote, i);
        if (close == std::string::npos)
            return d;
        a.value = text.substr(i, close - i);
        d.attributes.push_back(a);
        i = close + 1;
    }
}

// Whether the declared name is one of GBK's, which the client reads as it is meant.
bool NamesGbk(const std::string& name) {
    return EqualsIgnoreAsciiCase(name.c_str(), "GBK") ||
           EqualsIgnoreAsciiCase(name.c_str(), "GB2312") ||
           EqualsIgnoreAsciiCase(name.c_str(), "GB18030");
}

// Text read as GBK although its declaration, or its bytes, say otherwise: an error when the
// text holds characters beyond ASCII (they arrive as others), else a warning.
Severity GbkReadSeverity(const DocumentText& text) {
    return text.HasNonAscii() ? Severity::kError : Severity::kWarning;
}

const char* GbkReadConsequence(const DocumentText& text) {
    if (!text.HasNonAscii())
        return "; it holds ASCII only, so nothing changes yet";
    if (text.BytesAreUtf8())
        return ", but its text is UTF-8: every character beyond ASCII arrives as others";
    return "";
}

void CheckDeclaration(const DocumentText& text, ProblemList& problems) {
    if (text.Form() != TextForm::kBytes || !text.Decodes())
        return;  // a Unicode form the client converts, or one that does not load
    const Declaration d = ScanDeclaration(text.Parsed());
    if (!d.present) {
        problems.Add(text.BytesAreUtf8() ? Severity::kError : Severity::kWarning, "no-declaration",
                     0,
                     std::string("no XML declaration: the client reads the text as GBK") +
                         GbkReadConsequence(text));
        return;
    }
    const PseudoAttribute* encoding = d.Find("encoding");
    if (encoding == nullptr) {
        problems.Add(text.BytesAreUtf8() ? Severity::kError : Severity::kWarning, "no-encoding",
                     d.offset,
                     std::string("the declaration names no encoding: the client reads the text "
                                 "as GBK") +
                         GbkReadConsequence(text));
        return;
    }
    const int declared = text.Declared();
    if (declared == kDeclaredNone) {
        // The client reads only double quotes, and stops at the first value in single ones.
        const PseudoAttribute* stop = nullptr;
        for (const PseudoAttribute& a : d.attributes) {
            if (a.quote == '\'') {
                stop = &a;
                break;
            }
            if (&a == encoding)
                break;
        }
        if (stop != nullptr) {
            const std::string what =
                stop == encoding ? "encoding='" + encoding->value + "' is in single quotes"
                                 : stop->name + "='" + stop->value +
                                       "' is in single quotes, where the client stops reading "
                                       "the declaration";
            problems.Add(NamesGbk(encoding->value) ? Severity::kWarning : GbkReadSeverity(text),
                         "single-quoted-encoding", stop->offset,
                         what + ": the client ignores the encoding and reads the text as GBK" +
                             (NamesGbk(encoding->value) ? "" : GbkReadConsequence(text)));
        } else {
            problems.Add(GbkReadSeverity(text), "unknown-encoding", encoding->offset,
                         "encoding " + Quoted(encoding->value) +
                             " is not one the client knows (UTF-8, UTF-7, UNICODE, GBK, GB2312, "
                             "GB18030, BIG5): it reads the text as GBK" +
                             GbkReadConsequence(text));
        }
        return;
    }
    if (declared == kDeclaredBig5 && text.HasNonAscii()) {
        problems.Add(Severity::kError, "big5-read-as-gbk", encoding->offset,
                     "declared BIG5: the client takes the bytes unconverted into its GBK text, so "
                     "every character beyond ASCII arrives as another");
        return;
    }
    if (declared == kDeclaredGbk && text.BytesAreUtf8()) {
        problems.Add(Severity::kWarning, "gbk-looks-utf8", encoding->offset,
                     "declared " + encoding->value +
                         ", but the text reads as UTF-8: if it is UTF-8, declare "
                         "encoding=\"UTF-8\"");
    }
}

// ---- Why a text did not load, and where ----

// The byte sequence of the character at offset, as UTF-8.
std::string CharacterAt(const DocumentText& text, size_t offset) {
    const std::string& s = text.Parsed();
    if (offset >= s.size())
        return std::string();
    size_t length = 1;
    const auto b = static_cast<unsigned char>(s[offset]);
    if (b >= 0x80) {
        if (text.ShownCodePage() == kDeclaredUtf8)
            length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        else
            length = 2;
    }
    return ShownText(text, s.substr(offset, length).c_str());
}

const char* NameOfByte(char c) {
    switch (c) {
    case '\r':
    case '\n': return "a line break";
    case '\0': return "the end of the text";
    default: return nullptr;
    }
}

std::string Showing(const DocumentText& text, size_t offset) {
    const char* name = NameOfByte(offset < text.Parsed().size() ? text.Parsed()[offset] : '\0');
    return name != nullptr ? name : Quoted(CharacterAt(text, offset));
}

std::string PlaceText(const DocumentText& text, size_t offset) {
    const TextPlace place = text.PlaceOf(offset);
    return place.line > 0 ? "line " + std::to_string(place.line) : "earlier";
}

// The last non-white byte before offset, or npos.
size_t BeforeWhite(const std::string& s, size_t offset) {
    while (offset > 0) {
        --offset;
        if (!IsWhite(s[offset]))
            return offset;
    }
    return std::string::npos;
}

// Why the parse stopped at offset, in the words of the markup found there. *place is where
// the finding belongs: offset, or the "<!--" of a comment, which the client does not read, so
// that the user is sent to the start of the comment rather than to where the parse gave up.
std::string DescribeParseStop(const DocumentText& text, const std::vector<PlacedTag>& open,
                              size_t offset, size_t* place) {
    *place = offset;
    const std::string& s = text.Parsed();
    const std::string openName = open.empty()
                                     ? std::string()
                                     : Quoted(ShownText(text, open.back().name.c_str())) + " (" +
                                           PlaceText(text, open.back().offset) + ")";
    // "<!" opens no element the client knows: what it took for one is the cause.
    for (const PlacedTag& element : open) {
        if (element.name.compare(0, 8, "![CDATA[") == 0)
            return "a CDATA section (" + PlaceText(text, element.offset) +
                   "): the client reads none, so the document does not load";
        if (element.name.compare(0, 1, "!") == 0)
            return "a \"<!\" declaration (" + PlaceText(text, element.offset) +
                   "): the client reads none, so the document does not load";
    }
    const char at = offset < s.size() ? s[offset] : '\0';
    if (at == '\0') {
        if (offset < s.size())
            return "a NUL byte while element " + openName + " is open";
        return "the text ends while element " + openName + " is still open";
    }
    const size_t before = BeforeWhite(s, offset);
    if (at != '<' && (before == std::string::npos || s[before] == '>')) {
        if (open.empty())
            return "text outside the root element: the client reads no text at the top level";
        return "text that no tag follows";
    }
    const size_t markup = at == '<' ? offset : s.rfind('<', offset);
    if (markup == std::string::npos)
        return "unexpected " + Showing(text, offset);
    if (s.compare(markup, 4, "<!--") == 0) {
        *place = markup;
        return "a comment: the client reads no comments (nor CDATA or DOCTYPE), so the document "
               "does not load";
    }
    if (s.compare(markup, 9, "<![CDATA[") == 0)
        return "a CDATA section: the client reads none, so the document does not load";
    if (s.compare(markup, 2, "<!") == 0)
        return "a \"<!\" declaration (DOCTYPE): the client reads none, so the document does not "
               "load";
    if (s.compare(markup, 2, "</") == 0) {
        const size_t gt = s.find('>', markup);
        if (offset == markup)
            return gt == std::string::npos ? "an end tag without \">\""
                                           : "an end tag with no element open";
        if (at == '>')
            return "an end tag without a name";
        const std::string name = s.substr(offset, gt == std::string::npos ? 0 : gt - offset);
        return "end tag " + Quoted("</" + ShownText(text, name.c_str()) + ">") +
               " does not close the open element " + openName;
    }
    if (at == '\r' || at == '\n')
        return "a line break directly after a name: the client needs a space or a tab there";
    const char previous = before != std::string::npos ? s[before] : '\0';
    if (previous == '<' || (previous == '?' && before == markup + 1))
        return "a tag without a name";
    if ((at == '"' || at == '\'') && previous == '=')
        return "the value's closing quote is missing";
    if (previous == '=')
        return "a value that is not in quotes";
    const bool instruction = s.compare(markup, 2, "<?") == 0;
    if (at == '?' && !instruction)
        return "an element closed by \"?>\"";
    if ((at == '>' || at == '/') && instruction)
        return "an instruction not closed by \"?>\"";
    if (previous != '"' && previous != '\'' && std::strchr("<>/?=", previous) == nullptr)
        return "\"=\" and a value missing behind an attribute name, before " +
               Showing(text, offset);
    return "unexpected " + Showing(text, offset) + " in a tag";
}

void CheckDecodingFailure(const DocumentText& text, ProblemList& problems) {
    std::string message;
    switch (text.Form()) {
    case TextForm::kUtf8Marked:
        message = text.Parsed().empty()
                      ? "nothing behind the UTF-8 byte-order mark"
                      : "a UTF-8 byte-order mark, but the declaration does not say "
                        "encoding=\"UTF-8\": the client does not load the file";
        break;
    case TextForm::kUtf16LeMarked:
    case TextForm::kUtf16BeMarked:
        message = text.Parsed().empty()
                      ? "nothing behind the UTF-16 byte-order mark"
                      : "a UTF-16 byte-order mark, but the declaration does not say "
                        "encoding=\"UNICODE\": the client does not load the file";
        break;
    default:
        message =
            "declared UNICODE (UTF-16) without a byte-order mark: the client does not "
            "load the file";
        break;
    }
    problems.Add(Severity::kError, "encoding-mismatch", 0, message);
}

// "<" as the first UTF-16 unit of either order.
bool LooksLikeUtf16(const std::string& bytes) {
    return bytes.size() >= 2 &&
           ((bytes[0] == '<' && bytes[1] == '\0') || (bytes[0] == '\0' && bytes[1] == '<'));
}

void CheckLoadFailure(const XmlLoadResult& result, const std::vector<PlacedTag>& open,
                      int encrypted, const DocumentText& text, ProblemList& problems) {
    const XmlLoadStatus load = result.status;
    if (load == XmlLoadStatus::kNotDocumentText) {
        problems.Add(Severity::kError, "not-document-text", ProblemList::kNoPlace,
                     encrypted != 0 ? "the deciphered bytes are no document text: the file is "
                                      "encrypted under another password, or is not an encrypted "
                                      "document"
                     : LooksLikeUtf16(text.Parsed())
                         ? "the file holds no document text: it looks like "
                           "UTF-16 without its byte-order mark, which the client "
                           "does not read"
                         : "the file holds no document text");
        return;
    }
    if (!text.Decodes()) {
        CheckDecodingFailure(text, problems);
        return;
    }
    const std::string& parsed = text.Parsed();
    const size_t nul = parsed.find('\0');
    if (load == XmlLoadStatus::kNoRootElement) {
        problems.Add(Severity::kError, "no-root-element", nul == std::string::npos ? 0 : nul,
                     "a NUL byte before any element: the client reads no document");
        return;
    }
    // Where the library's parser stopped, in the text as it read it (the decoded text).
    if (result.stopOffset >= 0) {
        size_t place = 0;
        const std::string why =
            DescribeParseStop(text, open, static_cast<size_t>(result.stopOffset), &place);
        problems.Add(Severity::kError, "not-well-formed", place, "not well-formed: " + why);
        return;
    }
    problems.Add(Severity::kError, "not-loaded", ProblemList::kNoPlace,
                 std::string("the client does not load the document: ") + DescribeLoadStatus(load));
}

// ---- Characters that do not arrive as written, one problem for each line ----

void CheckLostCharacters(const DocumentText& text, ProblemList& problems) {
    if (text.BytesAreUtf8() || text.Declared() == kDeclaredBig5)
        return;  // the whole text is misread, said once by the declaration's problem
    const bool unicode = text.Form() != TextForm::kBytes;
    std::map<int, std::vector<const LostCharacter*>> byLine;
    for (const LostCharacter& lost : text.Lost())
        byLine[lost.place.line].push_back(&lost);
    for (const auto& line : byLine) {
        std::string list;
        for (const LostCharacter* lost : line.second) {
            if (!list.empty())
                list += ", ";
            if (lost->code == 0xFFFD) {
                list += "U+FFFD (or bytes that are no UTF-8)";
            } else if (lost->code != 0) {
                char code[24];
                std::snprintf(code, sizeof(code), "U+%04lX", lost->code);
                list += Quoted(lost->shown) + " " + code;
            } else {
                list += "bytes";
                for (size_t i = 0; i < lost->length; ++i) {
                    char hex[8];
                    std::snprintf(hex, sizeof(hex), " %02X",
                                  static_cast<unsigned char>(text.Parsed()[lost->offset + i]));
                    list += hex;
                }
            }
        }
        if (unicode)
            problems.Add(Severity::kError, "no-gbk-form", line.second.front()->offset,
                         "characters with no GBK form, which the client reads as \"?\": " + list);
        else
            problems.Add(Severity::kError, "not-gbk", line.second.front()->offset,
                         "bytes that are no GBK character, read as GBK by the client: " + list);
    }
}

// ---- What a write of the document changes in its form ----

// The offset of the first double-byte character of GBK text that GB2312 lacks (GB2312 uses
// lead and trail bytes from 0xA1 up), or npos.
size_t FirstBeyondGb2312(const std::string& gbk) {
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x81 || lead == 0xFF || i + 1 >= gbk.size())
            continue;
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            continue;  // no GBK character: told as such by itself
        if (lead < 0xA1 || trail < 0xA1)
            return i;
        ++i;
    }
    return std::string::npos;
}

// The load's mark and declared encoding against what a save of the document writes: the
// UTF-8 mark is dropped, UTF-16 is stored little-endian, and the GBK family is declared
// "GB2312". The client reads the file either way; a tool comparing files byte for byte sees
// the change, and another reader sees another declaration.
void CheckRewrittenForm(const XmlLoadResult& load, const DocumentText& text,
                        ProblemList& problems) {
    if (load.status != XmlLoadStatus::kLoaded)
        return;
    if (load.mark == XmlByteOrderMark::kUtf8)
        problems.Add(Severity::kWarning, "mark-dropped", 0,
                     "the file begins with a UTF-8 byte-order mark: the client reads it, and a "
                     "write of the document stores the text without it");
    if (load.mark == XmlByteOrderMark::kUtf16Be)
        problems.Add(Severity::kWarning, "byte-order-rewritten", 0,
                     "the file is UTF-16 big-endian (FE FF): the client reads it, and a write of "
                     "the document stores it little-endian (FF FE)");
    if (load.declaredCodePage != kDeclaredGbk)
        return;
    const Declaration d = ScanDeclaration(text.Parsed());
    const PseudoAttribute* encoding = d.Find("encoding");
    if (encoding == nullptr || EqualsIgnoreAsciiCase(encoding->value.c_str(), "GB2312"))
        return;
    // Only a character beyond GB2312 reads otherwise under the declaration a write gives.
    const size_t beyond = FirstBeyondGb2312(text.Parsed());
    if (beyond != std::string::npos)
        problems.Add(Severity::kWarning, "encoding-rewritten", beyond,
                     "encoding=\"" + encoding->value +
                         "\" is read as GBK, and a write of the document declares \"GB2312\", "
                         "which lacks this character: other readers then take it for another");
}

}  // namespace

void CheckTopLevel(const DocumentText& text, const std::vector<PlacedTag>& topLevel,
                   ProblemList& problems) {
    if (topLevel.size() < 2)
        return;
    const PlacedTag& first = topLevel[0];
    const PlacedTag& second = topLevel[1];
    problems.Add(Severity::kError, "several-root-elements", second.offset,
                 "a second top-level element " + Quoted(ShownText(text, second.name.c_str())) +
                     ": the client merges it into the root element " +
                     Quoted(ShownText(text, first.name.c_str())) + ", which then takes its name");
}

void CheckForm(const XmlLoadResult& result, const std::vector<PlacedTag>& open, int encrypted,
               const DocumentText& text, ProblemList& problems) {
    const XmlLoadStatus load = result.status;
    if (load == XmlLoadStatus::kNotDocumentText) {
        // Noise: nothing in it is worth a place.
        CheckLoadFailure(result, open, encrypted, text, problems);
        return;
    }
    CheckDeclaration(text, problems);
    CheckRewrittenForm(result, text, problems);
    if (load != XmlLoadStatus::kLoaded)
        CheckLoadFailure(result, open, encrypted, text, problems);
    if (text.Decodes())
        CheckLostCharacters(text, problems);
}

}  // namespace tool
}  // namespace velmora
