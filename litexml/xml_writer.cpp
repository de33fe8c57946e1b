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

// Appends to one output buffer: the one place of the writer's count (AppendText and
// WriteNode both write through it). Bytes are written only while the count lies in
// [0, capacity); the count grows by every byte, written or not, and stops at the largest
// int rather than wrapping. Finish stores it.
class Output {
public:
    Output(char* buffer, int capacity, int* count)
        : m_pPos(nullptr),
          m_pEnd(nullptr),
          m_pStart(nullptr),
          m_nBase(*count),
          m_nUnwritten(0),
          m_pCount(count) {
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
            for (char* q = out;
                 (q = static_cast<char*>(std::memchr(q, '"', static_cast<size_t>(end - q)))) !=
                 nullptr;
                 ++q)
                *q = '\'';
        }
        m_pPos = out + n;
        m_nUnwritten += static_cast<int64_t>(length - n);
    }

private:
    char* m_pPos;  // next byte to write; equal to m_pEnd when nothing more may be written
    char* m_pEnd;
    char* m_pStart;
    int m_nBase;           // the count on entry
    int64_t m_nUnwritten;  // bytes counted but not written
    int* m_pCount;
};

// "<" or "<?", the name and the attributes of a tag.
void WriteOpenTag(XmlTree& tree, Output& out, XmlNode* node, bool instruction) {
    if (instruction)
        out.Literal("<?");
    else
        out.Literal("<");
    out.QuoteSafe(tree.GetNodeName(node));
    for (XmlAttribute* a = tree.GetFirstAttribute(node); a != nullptr;
         a = tree.GetNextAttribute(a)) {
        out.Literal(" ");
        out.QuoteSafe(tree.GetAttributeName(a));
        out.Literal("=\"");
        out.QuoteSafe(tree.GetAttributeValue(a));
        out.Literal("\"");
    }
}

void WriteEndTag(XmlTree& tree, Output& out, XmlNode* node) {
    out.Literal("</");
    out.QuoteSafe(tree.GetNodeName(node));
    out.Literal(">\r\n");
}

// Writes what comes of node before its children, at the given indentation: the whole line
// of an instruction, an empty element, an element with no child or only a text, or a text
// among other children (not the text that WriteNode was handed itself, which is top); the
// start tag line of an element with other children, whose first child it returns. Null
// when the node is written whole.
XmlNode* WriteNodeStart(XmlTree& tree, Output& out, XmlNode* node, XmlNode* top, int level) {
    switch (tree.GetNodeType(node)) {
    case kXmlInstruction:
        out.Indent(level);
        WriteOpenTag(tree, out, node, true);
        out.Literal("?>\r\n");
        return nullptr;
    case kXmlEmptyElement:
        out.Indent(level);
        WriteOpenTag(tree, out, node, false);
        out.Literal("/>\r\n");
        return nullptr;
    case kXmlElement: {
        XmlNode* first = tree.GetFirstChild(node);
        out.Indent(level);
        WriteOpenTag(tree, out, node, false);
        if (first != nullptr &&
            (tree.GetNodeType(first) != kXmlText || tree.GetNextSibling(first) != nullptr)) {
            out.Literal(">\r\n");
            return first;
        }
        const char* text = first != nullptr ? tree.GetNodeName(first) : nullptr;
        if (text == nullptr || *text == '\0') {
            out.Literal("/>\r\n");
        } else {
            out.Literal(">");
            out.QuoteSafe(text);
            WriteEndTag(tree, out, node);
        }
        return nullptr;
    }
    case kXmlText:
        if (node != top) {
            out.Indent(level);
            out.QuoteSafe(tree.GetNodeName(node));
            out.Literal("\r\n");
        }
        return nullptr;
    default: return nullptr;
    }
}

}  // namespace

void XmlTree::AppendText(char* buffer, int capacity, int* count, const char* text, int length) {
    if (count == nullptr || length <= 0)
        return;
    // Without a text only the count grows.
    Output out(text != nullptr ? buffer : nullptr, capacity, count);
    out.Raw(text, static_cast<size_t>(length));
    out.Finish();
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
    XmlNode* cur = node;
    int level = depth;
    for (;;) {
        if (XmlNode* first = WriteNodeStart(*this, out, cur, node, level)) {
            cur = first;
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
            WriteEndTag(*this, out, cur);
        }
    }
}

}  // namespace velmora
