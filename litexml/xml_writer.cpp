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

#include "litexml/xml_scan.h"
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

// A word of text with each double quote turned into a single quote: the two differ in one
// bit pattern (0x22 ^ 0x27), which is flipped in exactly the bytes that are quotes.
template <typename W>
inline W QuoteSafeWord(W w) {
    return w ^ static_cast<W>((xmlscan::BytesEqual(w, '"') >> 7) * ('"' ^ '\''));
}

template <typename W>
inline void CopyQuoteSafeWord(char* out, const char* text) {
    W w;
    std::memcpy(&w, text, sizeof w);
    w = QuoteSafeWord(w);
    std::memcpy(out, &w, sizeof w);
}

// Stores the first k (at most eight) bytes of the word w at out, as they stood in memory.
inline void StoreFirstBytes(char* out, uint64_t w, size_t k) {
    if (k == 8) {
        std::memcpy(out, &w, 8);
    } else if (k >= 4) {
        const uint32_t head = static_cast<uint32_t>(w);
        const uint32_t tail = static_cast<uint32_t>(w >> (8 * (k - 4)));
        std::memcpy(out, &head, 4);
        std::memcpy(out + k - 4, &tail, 4);
    } else {
        for (size_t i = 0; i < k; ++i)
            out[i] = static_cast<char>(w >> (8 * i));
    }
}

// Copies n bytes of text to out with each double quote written as a single quote, eight
// bytes at a time; the last part as a word that overlaps the one before, which writes the
// same bytes again. Reads and writes stay inside the n bytes.
void CopyQuoteSafe(char* out, const char* text, size_t n) {
    if (n >= 8) {
        size_t i = 0;
        for (; n - i > 8; i += 8)
            CopyQuoteSafeWord<uint64_t>(out + i, text + i);
        CopyQuoteSafeWord<uint64_t>(out + n - 8, text + n - 8);
    } else if (n >= 4) {
        CopyQuoteSafeWord<uint32_t>(out, text);
        CopyQuoteSafeWord<uint32_t>(out + n - 4, text + n - 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i] = text[i] == '"' ? '\'' : text[i];
    }
}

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

    // Texts that start in [start, start + span) may be read a word at a time up to the end
    // of that range: the tree's kept text, which ends with a zero byte.
    void AllowWordReads(uintptr_t start, uintptr_t span) {
        m_wordStart = start;
        m_wordSpan = span;
    }

    // The text with each double quote written as a single quote; null counts as empty.
    // What does not fit (everything, when only measuring) is only counted.
    void QuoteSafe(const char* text) {
        if (text == nullptr)
            return;
        if (reinterpret_cast<uintptr_t>(text) - m_wordStart < m_wordSpan)
            QuoteSafeWords(text);
        else
            QuoteSafeBytes(text);
    }

private:
    // QuoteSafe eight bytes at a time, finding the terminator on the way: each word is
    // written as far as its text goes, and never a byte past it.
    void QuoteSafeWords(const char* text) {
        const uintptr_t limit = m_wordStart + m_wordSpan;
        for (;;) {
            if (limit - reinterpret_cast<uintptr_t>(text) < 8) {
                QuoteSafeBytes(text);
                return;
            }
            uint64_t w = xmlscan::LoadWord<uint64_t>(text);
            const uint64_t zero = xmlscan::ZeroBytes(w);
            const size_t k = zero != 0 ? xmlscan::FirstMarkedByte(zero) : 8;
            w = QuoteSafeWord(w);
            if (m_pEnd - m_pPos >= 8) {
                StoreFirstBytes(m_pPos, w, k);
                m_pPos += k;
            } else {
                const size_t room = static_cast<size_t>(m_pEnd - m_pPos);
                const size_t n = k < room ? k : room;
                for (size_t i = 0; i < n; ++i)
                    m_pPos[i] = static_cast<char>(w >> (8 * i));
                m_pPos += n;
                m_nUnwritten += static_cast<int64_t>(k - n);
            }
            if (zero != 0)
                return;
            text += 8;
        }
    }

    void QuoteSafeBytes(const char* text) {
        const size_t length = std::strlen(text);
        const size_t room = static_cast<size_t>(m_pEnd - m_pPos);
        const size_t n = length < room ? length : room;
        CopyQuoteSafe(m_pPos, text, n);
        m_pPos += n;
        m_nUnwritten += static_cast<int64_t>(length - n);
    }

    char* m_pPos;  // next byte to write; equal to m_pEnd when nothing more may be written
    char* m_pEnd;
    char* m_pStart;
    int m_nBase;           // the count on entry
    int64_t m_nUnwritten;  // bytes counted but not written
    int* m_pCount;
    uintptr_t m_wordStart = 0;  // see AllowWordReads
    uintptr_t m_wordSpan = 0;
};

// "<" or "<?", the name and the attributes of a tag.
void WriteOpenTag(XmlTree& tree, Output& out, XmlNode* node, bool instruction) {
    if (instruction)
        out.Literal("<?");
    else
        out.Literal("<");
    out.QuoteSafe(tree.TextOf(node->name));
    for (XmlAttribute* a = node->pFirstAttribute; a != nullptr; a = a->pNext) {
        out.Literal(" ");
        out.QuoteSafe(tree.TextOf(a->name));
        out.Literal("=\"");
        out.QuoteSafe(tree.TextOf(a->value));
        out.Literal("\"");
    }
}

void WriteEndTag(XmlTree& tree, Output& out, XmlNode* node) {
    out.Literal("</");
    out.QuoteSafe(tree.TextOf(node->name));
    out.Literal(">\r\n");
}

// Writes what comes of node before its children, at the given indentation: the whole line
// of an instruction, an empty element, an element with no child or only a text, or a text
// among other children (not the text that WriteNode was handed itself, which is top); the
// start tag line of an element with other children, whose first child it returns. Null
// when the node is written whole.
XmlNode* WriteNodeStart(XmlTree& tree, Output& out, XmlNode* node, XmlNode* top, int level) {
    switch (node->nType) {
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
        XmlNode* first = node->pFirstChild;
        out.Indent(level);
        WriteOpenTag(tree, out, node, false);
        if (first != nullptr && (first->nType != kXmlText || first->pNext != nullptr)) {
            out.Literal(">\r\n");
            return first;
        }
        const char* text = first != nullptr ? tree.TextOf(first->name) : nullptr;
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
            out.QuoteSafe(tree.TextOf(node->name));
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
    out.AllowWordReads(m_keptStart, m_keptSize);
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
            XmlNode* next = cur->pNext;
            if (next != nullptr) {
                cur = next;
                break;
            }
            cur = cur->pParent;
            --level;
            out.Indent(level);
            WriteEndTag(*this, out, cur);
        }
    }
}

}  // namespace velmora
