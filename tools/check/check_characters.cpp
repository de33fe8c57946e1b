// velmora check, the characters of every text that other XML readers reject although the
// client reads them as written: a raw "&" (one that begins no reference such as "&amp;"), a
// "<" in a value, and control characters. The client's parser takes every value and text as
// it stands, so a document that holds them loads in the client and fails everywhere else
// (an editor, a validator, the broker's own tools). Every value and text of the tree
// is looked at, not only the fields the client reads.
#include <cstdio>
#include <cstring>

#include "litexml/xml_document.h"
#include "tools/check/document_check.h"
#include "tools/command_line/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

bool IsHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether the "&" at text begins a reference: "&amp;", "&#38;", "&#x26;". Only the five
// predefined names are references: any other name is undeclared, which other readers reject
// as well.
bool BeginsReference(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text) + 1;
    if (*p == '#') {
        ++p;
        const bool hex = *p == 'x';
        if (hex)
            ++p;
        const unsigned char* digits = p;
        while (hex ? IsHex(*p) : (*p >= '0' && *p <= '9'))
            ++p;
        return p > digits && *p == ';';
    }
    static const char* const kNames[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (const char* name : kNames) {
        if (std::strncmp(text + 1, name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

struct Finding {
    const char* kind;
    size_t at;  // offset in the text
    std::string what;
};

// The first character of text that other readers reject; false when there is none. In a
// text node (value false) "<" cannot occur: it begins a tag.
bool FindRejected(const char* text, bool value, Finding* finding) {
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '&' && !BeginsReference(text + i)) {
            *finding = {"raw-ampersand", i,
                        "a raw \"&\" (write it as &amp;, which the client then shows as "
                        "\"&amp;\")"};
            return true;
        }
        if (c == '<' && value) {
            *finding = {"raw-less-than", i, "a raw \"<\""};
            return true;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char code[32];
            std::snprintf(code, sizeof(code), "a control character (U+%04X)", c);
            *finding = {"control-character", i, code};
            return true;
        }
    }
    return false;
}

}  // namespace

void CheckCharacters(XmlDocument& doc, const DocumentText& text, const NodePlaces& places,
                     ProblemList& problems) {
    auto report = [&](XmlNode* node, const char* attribute, const char* bytes, bool value) {
        Finding finding;
        if (bytes == nullptr || !FindRejected(bytes, value, &finding))
            return;
        const std::string where = attribute != nullptr
                                      ? "attribute " + ShownText(text, attribute) + " of element " +
                                            ShownText(text, doc.GetNodeName(node))
                                      : std::string("text");
        const std::string message = where + " holds " + finding.what +
                                    ": other XML readers reject the document, though the "
                                    "client reads it as written";
        size_t offset = 0;
        if (doc.KeptTextOffset(bytes, &offset))
            problems.Add(Severity::kError, finding.kind, offset + finding.at, message);
        else
            problems.AddAt(places, node, attribute, Severity::kError, finding.kind, message);
    };
    // Every node in document order, without recursion.
    XmlNode* node = doc.GetFirstChild(nullptr);
    while (node != nullptr) {
        if (doc.GetNodeType(node) == kXmlText) {
            report(node, nullptr, doc.GetNodeName(node), false);
        } else {
            for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr;
                 a = doc.GetNextAttribute(a))
                report(node, doc.GetAttributeName(a), doc.GetAttributeValue(a), true);
        }
        XmlNode* next = doc.GetFirstChild(node);
        while (next == nullptr && node != nullptr) {
            next = doc.GetNextSibling(node);
            if (next == nullptr)
                node = doc.GetParent(node);
        }
        node = next;
    }
}

}  // namespace tool
}  // namespace velmora
