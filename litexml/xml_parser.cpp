// XmlDocument::Parse: reads the library's XML subset in place into the tree. Elements,
// empty-element tags, processing instructions, attributes in either quote, and text;
// no entities, comments, CDATA or document types. Iterative, so the nesting depth of a
// document costs no machine stack. Names and white space are read through a table of byte
// classes; values, texts and end tags are searched a machine word at a time, and the
// records below the top level are made and linked in place.
#include <cstring>
#include <new>

#include "litexml/xml_document.h"
#include "litexml/xml_scan.h"

namespace velmora {

namespace {

using xmlscan::ClassOf;
using xmlscan::FindByte;
using xmlscan::FindNameStop;
using xmlscan::IsDelimiterOrZero;
using xmlscan::IsWhite;
using xmlscan::kBadNameEnd;
using xmlscan::SkipWhite;
using xmlscan::TrimEnd;

// One parse into a tree: the element whose content is being read and the node behind
// which the next one goes. Each step reads one piece of markup at p and gives the position
// after it, or null with the cause in *status. The text is the tree's kept text: every name,
// value and text is terminated where it stands, and the tree keeps it there. Searches may
// read whole words up to limit, one past the text's terminating zero; none goes past a
// zero byte.
class Parser {
public:
    Parser(XmlTree& tree, char* text, char* limit, XmlPlaceHook* hook)
        : m_tree(tree),
          m_pText(text),
          m_pLimit(limit),
          m_pHook(hook),
          m_pOpen(nullptr),
          m_pInsertion(nullptr),
          m_pStop(nullptr),
          m_pTopLevelTag(nullptr),
          m_pTopLevelName(nullptr) {}

    // True when every element that was opened has been closed.
    bool Closed() const { return m_pOpen == nullptr; }
    // After a step gave null: the byte at which the markup could not be read on.
    char* Stop() const { return m_pStop; }

    // Text up to the next tag, without trailing white space; only inside an element. Gives
    // the position of the tag's "<", which the text's terminator may have taken: the tag
    // is read from the byte after it.
    char* Text(char* p, XmlLoadStatus* status) {
        char* lt = FindByte(p, m_pLimit, '<');
        if (lt == nullptr || m_pOpen == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, p);
        char* end = TrimEnd(p, lt);
        *end = '\0';
        XmlNode* node = m_tree.AppendParsedChild(m_pOpen, p, static_cast<int>(end - p), kXmlText);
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
        char* gt = FindByte(name, m_pLimit, '>');
        if (gt == nullptr || m_pOpen == nullptr)
            return Fail(status, XmlLoadStatus::kNotWellFormed, p);
        *TrimEnd(name, gt) = '\0';
        if (!NameEquals(name, m_tree.TextOf(m_pOpen->name)))
            return Fail(status, XmlLoadStatus::kNotWellFormed, name);
        m_pOpen = m_pOpen->pParent;
        m_pInsertion = m_tree.LastChildOf(m_pOpen);
        return gt + 1;
    }

    // "<name attributes>", "<name attributes/>" or "<?name attributes?>".
    char* StartTag(char* p, XmlLoadStatus* status) {
        char* q = p + 1;
        const bool instruction = *q == '?';
        if (instruction)
            ++q;
        char* nameStart = SkipWhite(q);
        if (IsDelimiterOrZero(*nameStart))
            return Fail(status, XmlLoadStatus::kNotWellFormed, nameStart);
        char* nameEnd = FindNameStop(nameStart, m_pLimit);
        if ((ClassOf(*nameEnd) & kBadNameEnd) != 0)
            return Fail(status, XmlLoadStatus::kNotWellFormed, nameEnd);
        // The name is terminated in place; the byte it ends at is read from stop.
        const char stop = *nameEnd;
        *nameEnd = '\0';
        const int nameLength = static_cast<int>(nameEnd - nameStart);
        const int type = instruction ? kXmlInstruction : kXmlOpenElement;
        if (m_pOpen == nullptr && !instruction && m_pHook != nullptr)
            TellTopLevel(p, nameStart);
        // Below the top level a node goes behind the open element's last child; a top-level
        // one follows the root element's rules of InsertNode.
        XmlNode* node = m_pOpen != nullptr
                            ? m_tree.AppendParsedChild(m_pOpen, nameStart, nameLength, type)
                            : m_tree.InsertNode(nullptr, m_pInsertion, nameStart, nameLength, type);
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

        if (first == '/' && c[1] == '>') {
            if (instruction)
                return Fail(status, XmlLoadStatus::kNotWellFormed, c);
            // A later top-level element is merged into the root element: when that already
            // holds children it stays an element with children, and what follows at the top
            // level goes behind the last top-level node, in document order.
            if (node->pFirstChild == nullptr)
                m_tree.SetParsedType(node, kXmlEmptyElement);
            m_pInsertion = m_pOpen != nullptr ? node : m_tree.LastChildOf(nullptr);
            return c + 2;
        }
        if (first == '>' && !instruction) {
            m_tree.SetParsedType(node, kXmlElement);
            m_pOpen = node;
            m_pInsertion = node->pLastChild;
            return c + 1;
        }
        if (first == '?' && c[1] == '>') {
            if (!instruction)
                return Fail(status, XmlLoadStatus::kNotWellFormed, c);
            m_pInsertion = node;
            return c + 2;
        }
        return Fail(status, XmlLoadStatus::kNotWellFormed, c);
    }

    // Tells the hook the elements open at the stop, innermost first. The name of the top-level
    // one is the root element's in the tree, so its own is taken from where it was read.
    void TellOpen() {
        if (m_pHook == nullptr)
            return;
        for (XmlNode* node = m_pOpen; node != nullptr; node = node->pParent) {
            size_t offset = 0;
            if (node->pParent == nullptr)
                m_pHook->OpenAtStop(static_cast<size_t>(m_pTopLevelTag - m_pText), m_pTopLevelName);
            else if (m_tree.GetNodeSourceOffset(node, &offset))
                m_pHook->OpenAtStop(offset, m_tree.TextOf(node->name));
        }
    }

private:
    void TellTopLevel(char* tag, char* name) {
        m_pTopLevelTag = tag;
        m_pTopLevelName = name;
        m_pHook->TopLevelElement(static_cast<size_t>(tag - m_pText), name);
    }

    char* Fail(XmlLoadStatus* status, XmlLoadStatus cause, char* at) {
        *status = cause;
        m_pStop = at;
        return nullptr;
    }

    // The attributes name="value" (or in single quotes) from c on, each behind the one
    // before; the position after the last one.
    char* Attributes(XmlNode* node, char* c, XmlLoadStatus* status) {
        XmlAttribute* last = nullptr;
        for (;;) {
            char* attrName = SkipWhite(c);
            if (IsDelimiterOrZero(*attrName))
                return c;
            char* attrNameEnd = FindNameStop(attrName, m_pLimit);
            if ((ClassOf(*attrNameEnd) & kBadNameEnd) != 0)
                return Fail(status, XmlLoadStatus::kNotWellFormed, attrNameEnd);
            char* equals = SkipWhite(attrNameEnd);
            if (*equals != '=')
                return Fail(status, XmlLoadStatus::kNotWellFormed, equals);
            char* quote = SkipWhite(equals + 1);
            if (*quote != '"' && *quote != '\'')
                return Fail(status, XmlLoadStatus::kNotWellFormed, quote);
            char* value = quote + 1;
            char* valueEnd = FindByte(value, m_pLimit, static_cast<unsigned char>(*quote));
            if (valueEnd == nullptr)
                return Fail(status, XmlLoadStatus::kNotWellFormed, quote);
            *attrNameEnd = '\0';
            *valueEnd = '\0';
            XmlAttribute* attr = m_tree.AppendParsedAttribute(
                node, last, attrName, static_cast<int>(attrNameEnd - attrName), value,
                static_cast<int>(valueEnd - value));
            if (attr == nullptr)
                return Fail(status, XmlLoadStatus::kOutOfMemory, attrName);
            last = attr;
            c = valueEnd + 1;
        }
    }

    XmlTree& m_tree;
    char* const m_pText;
    char* const m_pLimit;         // searches read no word that reaches past this
    XmlPlaceHook* const m_pHook;  // null for an ordinary load
    XmlNode* m_pOpen;             // element whose content is being read, null at the top level
    XmlNode* m_pInsertion;        // the next top-level node goes behind this one
    char* m_pStop;                // where a failed step stopped
    char* m_pTopLevelTag;         // with a hook: the "<" of the last top-level element
    char* m_pTopLevelName;        // and its name as read
};

}  // namespace

int XmlDocument::Parse(char* text, int codePage, float version) {
    return ParseWithStatus(text, codePage, version) == XmlLoadStatus::kLoaded ? 1 : 0;
}

// The text is copied into a block that the tree keeps, so that the tree's names, values and
// texts can stay where they stand in it.
XmlLoadStatus XmlDocument::ParseWithStatus(char* text, int codePage, float version,
                                           int* stopOffset) {
    return ParseCopy(text, codePage, version, stopOffset, &XmlDocument::ParseInPlace);
}

XmlLoadStatus XmlDocument::ParseCopy(char* text, int codePage, float version, int* stopOffset,
                                     InPlaceParse parse) {
    if (stopOffset != nullptr)
        *stopOffset = 0;
    unsigned char* block = nullptr;
    size_t length = 0;
    if (text != nullptr) {
        length = std::strlen(text);
        block = new (std::nothrow) unsigned char[length + 1];
        if (block == nullptr) {
            RemoveNode(kWholeTree);
            m_nUnreadTailOffset = -1;
            m_nFileCodePage = codePage;
            m_fVersion = version;
            return XmlLoadStatus::kOutOfMemory;
        }
        std::memcpy(block, text, length + 1);
    }
    // The copy has the text's own offsets, so a stop in it is a stop in text.
    return ParseKeptText(block, length + 1, reinterpret_cast<char*>(block), length, false, codePage,
                         version, stopOffset, parse);
}

XmlLoadStatus XmlDocument::ParseKeptText(unsigned char* block, size_t blockSize, char* text,
                                         size_t textLength, bool secret, int codePage,
                                         float version, int* stopOffset, InPlaceParse parse) {
    PoolBatch batch(this);
    RemoveNode(kWholeTree);
    m_nUnreadTailOffset = -1;
    m_nFileCodePage = codePage;
    m_fVersion = version;
    KeepText(block, blockSize, text, textLength, secret);
    if (block == nullptr)
        return XmlLoadStatus::kNotWellFormed;
    // A tree without one of its pools could hold the parsed records but make no text of
    // its own later (a new name or value): it does not load.
    if (!HasPools())
        return XmlLoadStatus::kOutOfMemory;
    return (this->*parse)(text, textLength, stopOffset);
}

XmlLoadStatus XmlDocument::ParseInPlace(char* text, size_t length, int* stopOffset) {
    Parser parser(*this, text, text + length + 1, m_pPlaceHook);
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
            if (status == XmlLoadStatus::kNotWellFormed)
                parser.TellOpen();
            return status;
        }
    }
    if (parser.Closed())
        return XmlLoadStatus::kLoaded;
    if (stopOffset != nullptr)
        *stopOffset = static_cast<int>(p - text);  // the terminating zero
    parser.TellOpen();
    return XmlLoadStatus::kNotWellFormed;
}

}  // namespace velmora
