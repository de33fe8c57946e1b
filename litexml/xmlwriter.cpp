// XmlTree::WriteNode: a node and its subtree as text, one tag per line, indented with
// tabs, lines ended by CR LF. Double quotes in names, values and texts become single
// quotes; nothing else is escaped. Every line is written whole, so what is written always
// reads back as the same tree. The walk follows the parent, first-child and next-sibling
// links, so the depth of the tree costs no machine stack.
#include <climits>
#include <cstring>

#include "litexml/xmltree.h"

namespace velmora {

namespace {

const int kMaxIndent = 259;

const char kTabs[kMaxIndent + 1] =
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// Appends to one output buffer; the count always grows by the full length.
class Output {
public:
    Output(char* buffer, int capacity, int* count)
        : m_buffer(buffer), m_capacity(capacity), m_count(count) {}

    void Raw(const char* text, int length) {
        XmlTree::AppendText(m_buffer, m_capacity, m_count, text, length);
    }
    void Literal(const char* text) { Raw(text, static_cast<int>(std::strlen(text))); }

    void Indent(int depth) {
        int tabs = depth < 0 ? 0 : (depth > kMaxIndent ? kMaxIndent : depth);
        Raw(kTabs, tabs);
    }

    // The text with each double quote written as a single quote; null counts as empty.
    // The replacement keeps the length, so the text is copied whole and then mended.
    void QuoteSafe(const char* text) {
        if (text == nullptr)
            return;
        const int length = static_cast<int>(std::strlen(text));
        const int at = *m_count;
        Raw(text, length);
        if (m_buffer == nullptr || at < 0 || at >= m_capacity)
            return;
        char* start = m_buffer + at;
        const int written = (length < m_capacity - at) ? length : m_capacity - at;
        char* end = start + written;
        for (char* q = start; (q = static_cast<char*>(std::memchr(q, '"', static_cast<size_t>(end - q)))) != nullptr; ++q)
            *q = '\'';
    }

private:
    char* m_buffer;
    int m_capacity;
    int* m_count;
};

}  // namespace

void XmlTree::AppendText(char* buffer, int capacity, int* count, const char* text, int length) {
    if (count == nullptr || length <= 0)
        return;
    if (buffer != nullptr && text != nullptr && *count >= 0 && *count < capacity) {
        const int room = capacity - *count;
        std::memcpy(buffer + *count, text, static_cast<size_t>(length < room ? length : room));
    }
    // The count saturates rather than wrapping past the largest int.
    *count = (*count > INT_MAX - length) ? INT_MAX : *count + length;
}

char* XmlTree::QuoteSafeCopy(char* out, int size, const char* text) {
    if (out == nullptr || size <= 0)
        return out;
    int n = 0;
    if (text != nullptr) {
        for (; n < size - 1 && text[n] != '\0'; ++n)
            out[n] = text[n] == '"' ? '\'' : text[n];
    }
    out[n] = '\0';
    return out;
}

void XmlTree::WriteNode(XmlNode* node, char* buffer, int capacity, int* count, int depth) {
    if (node == nullptr || count == nullptr)
        return;
    Output out(buffer, capacity, count);

    // "<" or "<?", the name and the attributes of a tag.
    auto openTag = [&](XmlNode* n, const char* opener) {
        out.Literal(opener);
        out.QuoteSafe(GetNodeName(n));
        for (XmlAttribute* a = GetFirstAttribute(n); a != nullptr; a = GetNextAttribute(a)) {
            out.Raw(" ", 1);
            out.QuoteSafe(GetAttributeName(a));
            out.Raw("=\"", 2);
            out.QuoteSafe(GetAttributeValue(a));
            out.Raw("\"", 1);
        }
    };

    XmlNode* cur = node;
    int level = depth;
    for (;;) {
        XmlNode* descend = nullptr;
        switch (GetNodeType(cur)) {
        case kXmlInstruction:
            out.Indent(level);
            openTag(cur, "<?");
            out.Raw("?>\r\n", 4);
            break;
        case kXmlEmptyElement:
            out.Indent(level);
            openTag(cur, "<");
            out.Raw("/>\r\n", 4);
            break;
        case kXmlElement: {
            XmlNode* first = GetFirstChild(cur);
            out.Indent(level);
            openTag(cur, "<");
            if (first == nullptr || GetNodeType(first) == kXmlText) {
                const char* text = first != nullptr ? GetNodeName(first) : nullptr;
                if (text == nullptr || *text == '\0') {
                    out.Raw("/>\r\n", 4);
                } else {
                    out.Raw(">", 1);
                    out.QuoteSafe(text);
                    out.Raw("</", 2);
                    out.QuoteSafe(GetNodeName(cur));
                    out.Raw(">\r\n", 3);
                }
            } else {
                out.Raw(">\r\n", 3);
                descend = first;
            }
            break;
        }
        default:
            break;  // text is written only as its element's first child
        }

        if (descend != nullptr) {
            cur = descend;
            ++level;
            continue;
        }
        // Done with cur: go to its next sibling, closing each element whose last child
        // has been written on the way up. Never leave the subtree of node.
        for (;;) {
            if (cur == node)
                return;
            XmlNode* next = GetNextSibling(cur);
            if (next != nullptr) {
                cur = next;
                break;
            }
            cur = GetParent(cur);
            --level;
            out.Indent(level);
            out.Raw("</", 2);
            out.QuoteSafe(GetNodeName(cur));
            out.Raw(">\r\n", 3);
        }
    }
}

}  // namespace velmora
