// The byte-at-a-time parse that the word-at-a-time parse of xml_parser.cpp replaced, kept as
// the reference that the tests hold it to: the same tree, status and stop offset on every
// text. Nothing of the library calls it, so it is linked only into the programs that do.
#include <cstring>

#include "litexml/xml_document.h"
#include "litexml/xml_scan.h"

namespace velmora {

namespace {

using xmlscan::IsDelimiterOrZero;
using xmlscan::IsWhite;
using xmlscan::kBadNameEnd;
using xmlscan::kClasses;
using xmlscan::SkipWhite;
using xmlscan::TrimEnd;

// Skips white space; the position of a name there, or null at the end or a delimiter.
inline char* SkipToName(char* p) {
    p = SkipWhite(p);
    return IsDelimiterOrZero(*p) ? nullptr : p;
}

// The end of the name at p: the first delimiter or zero byte. Null for an empty name or
// one that ends at a line break or the end of the text.
inline char* ScanName(char* p) {
    char* q = p;
    while (!IsDelimiterOrZero(*q))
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
inline char* CloseQuote(char* p, bool single) { return std::strchr(p, single ? '\'' : '"'); }

// One parse into a tree: the element whose content is being read and the node behind
// which the next one goes. Each step reads one piece of markup at p and gives the position
// after it, or null with the cause in *status. The text is the tree's kept text: every name,
// value and text is terminated where it stands, and the tree keeps it there.
class Parser {
public:
    explicit Parser(XmlTree& tree)
        : m_tree(tree), m_pOpen(nullptr), m_pInsertion(nullptr), m_pStop(nullptr) {}

    // True when every element that was opened has been closed.
    bool Closed() const { return m_pOpen == nullptr; }
    // After a step gave null: the byte at which the markup could not be read on.
    char* Stop() const { return m_pStop; }

    // Text up to the next tag, without trailing white space; only inside an element. Gives
    // the position of the tag's "<", which the text's terminator may have taken: the tag
    // is read from the byte after it.
    char* Text(char* p, XmlLoadStatus* status) {
        char* lt = std::strchr(p, '<');
        if (lt == nullptr || m_pOpen == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, p);
        char* end = TrimEnd(p, lt);
        *end = '\0';
        XmlNode* node =
            m_tree.InsertNode(m_pOpen, m_pInsertion, p, static_cast<int>(end - p), kXmlText);
        if (node == nullptr)
            return Fail(status, XmlLoadStatus::kOutOfMemory, p);
        m_pInsertion = node;
        return lt;
    }

    // "</name>", which must close the open element.
    char* EndTag(char* p, XmlLoadStatus* status) {
        char* name = SkipWhite(p + 2);
        if (*name == '\0' || *name == '>')
            return Fail(status, XmlLoadStatus::kNotWellFormed, name);
        char* gt = std::strchr(name, '>');
        if (gt == nullptr || m_pOpen == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, p);
        *TrimEnd(name, gt) = '\0';
        if (!NameEquals(name, m_tree.GetNodeName(m_pOpen)))
            return Fail(status, XmlLoadStatus::kNotWellFormed, name);
        m_pOpen = m_tree.GetParent(m_pOpen);
        m_pInsertion = m_tree.LastChildOf(m_pOpen);
        return gt + 1;
    }

    // "<name attributes>", "<name attributes/>" or "<?name attributes?>".
    char* StartTag(char* p, XmlLoadStatus* status) {
        char* q = p + 1;
        const bool instruction = *q == '?';
        if (instruction)
            ++q;
        char* nameStart = SkipToName(q);
        if (nameStart == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, SkipWhite(q));
        char* nameEnd = ScanName(nameStart);
        if (nameEnd == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, NameStop(nameStart));
        // The name is terminated in place; the byte it ends at is read from stop.
        const char stop = *nameEnd;
        *nameEnd = '\0';
        XmlNode* node = m_tree.InsertNode(m_pOpen, m_pInsertion, nameStart,
                                          static_cast<int>(nameEnd - nameStart),
                                          instruction ? kXmlInstruction : kXmlOpenElement);
        if (node == nullptr)
            return Fail(status, XmlLoadStatus::kOutOfMemory, p);
        // c points at the end of the tag, whose first byte is first.
        char* c = nameEnd;
        char first = stop;
        if (IsWhite(stop)) {
            c = Attributes(node, nameEnd + 1, status);
            if (c == nullptr)
                return nullptr;
            c = SkipWhite(c);
            first = *c;
        }

        if (first == '?' && c[1] == '>') {
            if (!instruction)
                return Fail(status, XmlLoadStatus::kNotWellFormed, c);
            m_pInsertion = node;
            return c + 2;
        }
        if (first == '/' && c[1] == '>') {
            if (instruction)
                return Fail(status, XmlLoadStatus::kNotWellFormed, c);
            // A later top-level element is merged into the root element: when that already
            // holds children it stays an element with children, and what follows at the top
            // level goes behind the last top-level node, in document order.
            if (m_tree.GetFirstChild(node) == nullptr)
                m_tree.SetNodeType(node, kXmlEmptyElement);
            m_pInsertion = m_pOpen != nullptr ? node : m_tree.LastChildOf(nullptr);
            return c + 2;
        }
        if (first == '>' && !instruction) {
            m_tree.SetNodeType(node, kXmlElement);
            m_pOpen = node;
            m_pInsertion = m_tree.LastChildOf(node);
            return c + 1;
        }
        return Fail(status, XmlLoadStatus::kNotWellFormed, c);
    }

private:
    char* Fail(XmlLoadStatus* status, XmlLoadStatus cause, char* at) {
        *status = cause;
        m_pStop = at;
        return nullptr;
    }

    // Where ScanName stopped at p: the line break or the end of the text that ends the name,
    // or p itself for an empty name.
    static char* NameStop(char* p) {
        while (!IsDelimiterOrZero(*p))
            ++p;
        return p;
    }

    // The attributes name="value" (or in single quotes) from c on, each behind the one
    // before; the position after the last one.
    char* Attributes(XmlNode* node, char* c, XmlLoadStatus* status) {
        XmlAttribute* last = nullptr;
        for (;;) {
            char* attrName = SkipToName(c);
            if (attrName == nullptr)
                return c;
            char* attrNameEnd = ScanName(attrName);
            if (attrNameEnd == nullptr)
                return Fail(status, XmlLoadStatus::kNotWellFormed, NameStop(attrName));
            char* equals = ExpectEquals(attrNameEnd);
            if (equals == nullptr)
                return Fail(status, XmlLoadStatus::kNotWellFormed, SkipWhite(attrNameEnd));
            bool single = false;
            char* value = OpenQuote(equals + 1, &single);
            if (value == nullptr)
                return Fail(status, XmlLoadStatus::kNotWellFormed, SkipWhite(equals + 1));
            char* valueEnd = CloseQuote(value, single);
            if (valueEnd == nullptr)
                return Fail(status, XmlLoadStatus::kNotWellFormed, value - 1);
            *attrNameEnd = '\0';
            *valueEnd = '\0';
            XmlAttribute* attr = m_tree.InsertAttribute(node, last);
            if (attr == nullptr)
                return Fail(status, XmlLoadStatus::kOutOfMemory, attrName);
            m_tree.FillAttribute(attr, attrName, value);
            last = attr;
            c = valueEnd + 1;
        }
    }

    XmlTree& m_tree;
    XmlNode* m_pOpen;       // element whose content is being read, null at the top level
    XmlNode* m_pInsertion;  // the next node of m_pOpen goes behind this one
    char* m_pStop;          // where a failed step stopped
};

}  // namespace

XmlLoadStatus XmlDocument::ParseWithStatusByteAtATime(char* text, int codePage, float version,
                                                      int* stopOffset) {
    return ParseCopy(text, codePage, version, stopOffset, &XmlDocument::ParseInPlaceByteAtATime);
}

XmlLoadStatus XmlDocument::ParseInPlaceByteAtATime(char* text, size_t length, int* stopOffset) {
    Parser parser(*this);
    XmlLoadStatus status = XmlLoadStatus::kLoaded;
    char* p = SkipWhite(text);
    for (; *p != '\0'; p = SkipWhite(p)) {
        // After a text, p is at the "<" of the tag that follows it.
        if (*p != '<')
            p = parser.Text(p, &status);
        if (p != nullptr)
            p = p[1] == '/' ? parser.EndTag(p, &status) : parser.StartTag(p, &status);
        if (p == nullptr) {
            if (stopOffset != nullptr)
                *stopOffset = static_cast<int>(parser.Stop() - text);
            return status;
        }
    }
    if (parser.Closed())
        return XmlLoadStatus::kLoaded;
    if (stopOffset != nullptr)
        *stopOffset = static_cast<int>(p - text);  // the terminating zero
    return XmlLoadStatus::kNotWellFormed;
}

}  // namespace velmora
