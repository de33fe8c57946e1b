// XmlTree::WriteNode: a node and its subtree as text, one tag per line, indented with
// tabs, lines ended by CR LF. An element whose only child is a text is one line; in an
// element with other children too, each text child is a line of its own. Double quotes in
// names, values and texts become single quotes; nothing else is escaped. Every line is
// written whole and every child of a written element is written, so what is written reads
// back as the same tree. The walk follows the parent, first-child and next-sibling links,
// so the depth of the tree costs no machine stack.
#include <climits>
#include <cstdint>
#include <cstring>

#include "litexml/xml_tree.h"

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

// Appends to one output buffer. Bytes are written only while the count lies in
// [0, capacity), as AppendText does; the count grows by every byte, written or not, and
// stops at the largest int rather than wrapping. Finish stores it.
class Output {
public:
    Output(char* buffer, int capacity, int* count)
        : m_pPos(nullptr), m_pEnd(nullptr), m_pStart(nullptr), m_nBase(*count), m_nUnwritten(0), m_pCount(count) {
        if (buffer != nullptr && *count >= 0 && *count < capacity) {
            m_pStart = m_pPos = buffer + *count;
            m_pEnd = buffer + capacity;
        }
    }

    void Finish() {
        const int64_t total = static_cast<int64_t>(m_nBase) + (m_pPos - m_pStart) + m_nUnwritten;
        *m_pCount = total > INT_MAX ? INT_MAX : static_cast<int>(total);
    }

    void Raw(const char* text, size_t length) {
        const size_t room = static_cast<size_t>(m_pEnd - m_pPos);
        const size_t n = length < room ? length : room;
        if (n > 0) {
            std::memcpy(m_pPos, text, n);
            m_pPos += n;
        }
        m_nUnwritten += static_cast<int64_t>(length - n);
    }

    // A piece of markup: a fixed-size copy when it fits whole.
    template <size_t N>
    void Literal(const char (&text)[N]) {
        if (static_cast<size_t>(m_pEnd - m_pPos) >= N - 1) {
            std::memcpy(m_pPos, text, N - 1);
            m_pPos += N - 1;
        } else {
            Raw(text, N - 1);
        }
    }

    void Indent(int depth) {
        int tabs = depth < 0 ? 0 : (depth > kMaxIndent ? kMaxIndent : depth);
        Raw(kTabs, static_cast<size_t>(tabs));
    }

    // The text with each double quote written as a single quote; null counts as empty.
    // What does not fit (everything, when only measuring) is only counted.
    void QuoteSafe(const char* text) {
        if (text == nullptr)
            return;
        const size_t length = std::strlen(text);
        const size_t room = static_cast<size_t>(m_pEnd - m_pPos);
        const size_t n = length < room ? length : room;
        char* out = m_pPos;
        if (n < 16) {
            for (size_t i = 0; i < n; ++i)
                out[i] = text[i] == '"' ? '\'' : text[i];
        } else {
            std::memcpy(out, text, n);
            char* const end = out + n;
            for (char* q = out; (q = static_cast<char*>(std::memchr(q, '"', static_cast<size_t>(end - q)))) != nullptr; ++q)
                *q = '\'';
        }
        m_pPos = out + n;
        m_nUnwritten += static_cast<int64_t>(length - n);
    }

private:
    char* m_pPos;   // next byte to write; equal to m_pEnd when nothing more may be written
    char* m_pEnd;
    char* m_pStart;
    int m_nBase;    // the count on entry
    int64_t m_nUnwritten;  // bytes counted but not written
    int* m_pCount;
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
    auto openTag = [&](XmlNode* n, bool instruction) {
        if (instruction)
            out.Literal("<?");
        else
            out.Literal("<");
        out.QuoteSafe(GetNodeName(n));
        for (XmlAttribute* a = GetFirstAttribute(n); a != nullptr; a = GetNextAttribute(a)) {
            out.Literal(" ");
            out.QuoteSafe(GetAttributeName(a));
            out.Literal("=\"");
            out.QuoteSafe(GetAttributeValue(a));
            out.Literal("\"");
        }
    };

    XmlNode* cur = node;
    int level = depth;
    for (;;) {
        XmlNode* descend = nullptr;
        switch (GetNodeType(cur)) {
        case kXmlInstruction:
            out.Indent(level);
            openTag(cur, true);
            out.Literal("?>\r\n");
            break;
        case kXmlEmptyElement:
            out.Indent(level);
            openTag(cur, false);
            out.Literal("/>\r\n");
            break;
        case kXmlElement: {
            XmlNode* first = GetFirstChild(cur);
            out.Indent(level);
            openTag(cur, false);
            if (first == nullptr || (GetNodeType(first) == kXmlText && GetNextSibling(first) == nullptr)) {
                const char* text = first != nullptr ? GetNodeName(first) : nullptr;
                if (text == nullptr || *text == '\0') {
                    out.Literal("/>\r\n");
                } else {
                    out.Literal(">");
                    out.QuoteSafe(text);
                    out.Literal("</");
                    out.QuoteSafe(GetNodeName(cur));
                    out.Literal(">\r\n");
                }
            } else {
                out.Literal(">\r\n");
                descend = first;
            }
            break;
        }
        case kXmlText:
            // A text among other children of an element written over several lines: a line
            // of its own. A text handed to WriteNode itself is not written.
            if (cur != node) {
                out.Indent(level);
                out.QuoteSafe(GetNodeName(cur));
                out.Literal("\r\n");
            }
            break;
        default:
            break;
        }

        if (descend != nullptr) {
            cur = descend;
            ++level;
            continue;
        }
        // Done with cur: go to its next sibling, closing each element whose last child
        // has been written on the way up. Never leave the subtree of node.
        for (;;) {
            if (cur == node) {
                out.Finish();
                return;
            }
            XmlNode* next = GetNextSibling(cur);
            if (next != nullptr) {
                cur = next;
                break;
            }
            cur = GetParent(cur);
            --level;
            out.Indent(level);
            out.Literal("</");
            out.QuoteSafe(GetNodeName(cur));
            out.Literal(">\r\n");
        }
    }
}

}  // namespace velmora
