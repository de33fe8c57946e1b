// XmlDocument::Parse: reads the library's XML subset in place into the tree. Elements,
// empty-element tags, processing instructions, attributes in either quote, and text;
// no entities, comments, CDATA or document types. Iterative, so the nesting depth of a
// document costs no machine stack.
#include <cstring>

#include "litexml/xml_document.h"

namespace velmora {

namespace {

// Bit 1: white space (space, tab, carriage return, line feed). Bit 2: delimiter (white
// space and < > / ? = "). Bit 4: ends a name badly (zero, carriage return, line feed).
// Bit 8: stops a name (a delimiter or the zero byte). Bytes from 0x80 up are name bytes,
// so the second byte of a double-byte character never ends a name.
const unsigned char kWhite = 1;
const unsigned char kDelimiter = 2;
const unsigned char kBadNameEnd = 4;
const unsigned char kNameStop = 8;

struct CharClasses {
    unsigned char bits[256];
    constexpr CharClasses() : bits() {
        const unsigned char delimiter = kDelimiter | kNameStop;
        bits[0] = kBadNameEnd | kNameStop;
        bits[static_cast<unsigned char>(' ')] = kWhite | delimiter;
        bits[static_cast<unsigned char>('\t')] = kWhite | delimiter;
        bits[static_cast<unsigned char>('\r')] = kWhite | delimiter | kBadNameEnd;
        bits[static_cast<unsigned char>('\n')] = kWhite | delimiter | kBadNameEnd;
        bits[static_cast<unsigned char>('<')] = delimiter;
        bits[static_cast<unsigned char>('>')] = delimiter;
        bits[static_cast<unsigned char>('/')] = delimiter;
        bits[static_cast<unsigned char>('?')] = delimiter;
        bits[static_cast<unsigned char>('=')] = delimiter;
        bits[static_cast<unsigned char>('"')] = delimiter;
    }
};

constexpr CharClasses kClasses;

inline bool IsWhite(unsigned char c) {
    return (kClasses.bits[c] & kWhite) != 0;
}

inline bool IsDelimiterOrZero(unsigned char c) {
    return (kClasses.bits[c] & kNameStop) != 0;
}

inline char* SkipWhite(char* p) {
    while (IsWhite(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Skips white space; the position of a name there, or null at the end or a delimiter.
inline char* SkipToName(char* p) {
    p = SkipWhite(p);
    return IsDelimiterOrZero(static_cast<unsigned char>(*p)) ? nullptr : p;
}

// The end of the name at p: the first delimiter or zero byte. Null for an empty name or
// one that ends at a line break or the end of the text.
inline char* ScanName(char* p) {
    char* q = p;
    while (!IsDelimiterOrZero(static_cast<unsigned char>(*q)))
        ++q;
    if (q == p || (kClasses.bits[static_cast<unsigned char>(*q)] & kBadNameEnd) != 0)
        return nullptr;
    return q;
}

// Skips white space; the position of "=" there, or null.
inline char* ExpectEquals(char* p) {
    p = SkipWhite(p);
    return *p == '=' ? p : nullptr;
}

// Skips white space; past an opening quote (noting which), or null.
inline char* OpenQuote(char* p, bool* single) {
    p = SkipWhite(p);
    if (*p == '"' || *p == '\'') {
        *single = *p == '\'';
        return p + 1;
    }
    return nullptr;
}

// The next quote of the given kind, or null before the end of the text.
inline char* CloseQuote(char* p, bool single) {
    return std::strchr(p, single ? '\'' : '"');
}

// The end of the run before limit once trailing white space is dropped.
inline char* TrimEnd(char* start, char* limit) {
    while (limit > start && IsWhite(static_cast<unsigned char>(limit[-1])))
        --limit;
    return limit;
}

}  // namespace

int XmlDocument::Parse(char* text, int codePage, float version) {
    return ParseWithStatus(text, codePage, version) == XmlLoadStatus::kLoaded ? 1 : 0;
}

XmlLoadStatus XmlDocument::ParseWithStatus(char* text, int codePage, float version) {
    const XmlLoadStatus kError = XmlLoadStatus::kNotWellFormed;
    const XmlLoadStatus kNoMemory = XmlLoadStatus::kOutOfMemory;
    PoolBatch batch(this);
    RemoveNode(kWholeTree);
    m_nFileCodePage = codePage;
    m_fVersion = version;
    if (text == nullptr)
        return kError;

    XmlNode* open = nullptr;       // element whose content is being read
    XmlNode* insertion = nullptr;  // the next node of open goes behind this one
    char* p = text;
    for (;;) {
        p = SkipWhite(p);
        if (*p == '\0')
            break;

        if (*p != '<') {
            // Text up to the next tag, without trailing white space.
            char* lt = std::strchr(p, '<');
            if (lt == nullptr || open == nullptr)
                return kError;
            char* end = TrimEnd(p, lt);
            XmlNode* node = InsertNode(open, insertion, p, static_cast<int>(end - p), kXmlText);
            if (node == nullptr)
                return kNoMemory;
            insertion = node;
            p = lt;
            continue;
        }

        if (p[1] == '/') {
            char* name = SkipWhite(p + 2);
            if (*name == '\0' || *name == '>')
                return kError;
            char* gt = std::strchr(name, '>');
            if (gt == nullptr || open == nullptr)
                return kError;
            *TrimEnd(name, gt) = '\0';
            if (!NameEquals(name, GetNodeName(open)))
                return kError;
            open = GetParent(open);
            insertion = LastChildOf(open);
            p = gt + 1;
            continue;
        }

        // Start tag or instruction.
        char* q = p + 1;
        const bool instruction = *q == '?';
        if (instruction)
            ++q;
        char* nameStart = SkipToName(q);
        if (nameStart == nullptr)
            return kError;
        char* nameEnd = ScanName(nameStart);
        if (nameEnd == nullptr)
            return kError;
        XmlNode* node = InsertNode(open, insertion, nameStart, static_cast<int>(nameEnd - nameStart),
                                   instruction ? kXmlInstruction : kXmlOpenElement);
        if (node == nullptr)
            return kNoMemory;

        XmlAttribute* last = nullptr;
        char* c = nameEnd;
        for (;;) {
            char* attrName = SkipToName(c);
            if (attrName == nullptr)
                break;
            char* attrNameEnd = ScanName(attrName);
            if (attrNameEnd == nullptr)
                return kError;
            char* equals = ExpectEquals(attrNameEnd);
            if (equals == nullptr)
                return kError;
            bool single = false;
            char* value = OpenQuote(equals + 1, &single);
            if (value == nullptr)
                return kError;
            char* valueEnd = CloseQuote(value, single);
            if (valueEnd == nullptr)
                return kError;
            *attrNameEnd = '\0';
            *valueEnd = '\0';
            XmlAttribute* attr = InsertAttribute(node, last);
            if (attr == nullptr)
                return kNoMemory;
            FillAttribute(attr, attrName, value);
            last = attr;
            c = valueEnd + 1;
        }

        c = SkipWhite(c);
        if (c[0] == '?' && c[1] == '>') {
            if (!instruction)
                return kError;
            insertion = node;
            p = c + 2;
        } else if (c[0] == '/' && c[1] == '>') {
            if (instruction)
                return kError;
            // A later top-level element is merged into the root element: when that already
            // holds children it stays an element with children, and what follows at the top
            // level goes behind the last top-level node, in document order.
            if (GetFirstChild(node) == nullptr)
                SetNodeType(node, kXmlEmptyElement);
            insertion = open != nullptr ? node : LastChildOf(nullptr);
            p = c + 2;
        } else if (c[0] == '>') {
            if (instruction)
                return kError;
            SetNodeType(node, kXmlElement);
            open = node;
            insertion = LastChildOf(node);
            p = c + 1;
        } else {
            return kError;
        }
    }
    return open == nullptr ? XmlLoadStatus::kLoaded : kError;
}

}  // namespace velmora
