/*
 * Turns parsed markup into byte offsets, so that a problem found on a tree node can be shown at
 * its place in the file. ScanMarkup walks the text once without building a tree, collecting start
 * tags in document order and a stack of the elements still open. NodePlaces then walks the
 * finished tree in the same order and pairs each element or instruction with the next tag, and
 * OffsetOf answers from those pairs. The pairs point into the caller's tag vector, which must
 * therefore outlive the NodePlaces and stay unchanged.
 */
#include "tools/check/markup_scan.h"

#include <algorithm>
#include <cstring>

#include "litexml/xml_tree.h"
#include "support/text.h"

namespace velmora {
namespace tool {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parser's delimiters, and the zero byte, end a name.
bool EndsName(char c) { return c == '\0' || IsWhite(c) || std::strchr("<>/?=\"", c) != nullptr; }

// A cursor over text up to limit, which reads zero bytes past it.
class Cursor {
public:
    // The limit must not exceed the text's size, because At and Find index the text with no other
    // check. The text is held by reference and must outlive the cursor.
    Cursor(const std::string& text, size_t limit) : m_text(text), m_limit(limit) {}

    // The zero past the limit is what ends SkipWhite and NameEnd: it is not white, and it ends a
    // name.
    char At(size_t i) const { return i < m_limit ? m_text[i] : '\0'; }
    size_t SkipWhite(size_t i) const {
        while (IsWhite(At(i)))
            ++i;
        return i;
    }
    size_t NameEnd(size_t i) const {
        while (!EndsName(At(i)))
            ++i;
        return i;
    }
    // The next c at or after i, or npos.
    size_t Find(char c, size_t i) const {
        // A zero byte ends the search too, so a quote or ">" behind one counts as missing.
        for (; i < m_limit && m_text[i] != '\0'; ++i) {
            if (m_text[i] == c)
                return i;
        }
        return std::string::npos;
    }
    std::string Slice(size_t from, size_t to) const { return m_text.substr(from, to - from); }

private:
    const std::string& m_text;
    size_t m_limit;
};

// Reads the start tag or instruction at i (its "<") into tag; the position behind it, or
// npos where the parser would fail. *opens tells whether it opens an element.
size_t ReadStartTag(const Cursor& c, size_t i, ScannedTag& tag, bool* opens) {
    tag.offset = i;
    size_t p = i + 1;
    tag.instruction = c.At(p) == '?';
    if (tag.instruction)
        ++p;
    const size_t nameStart = c.SkipWhite(p);
    // "!" and "[" do not end a name, so "<![CDATA[a]]>" reads as a start tag named "![CDATA[a]]"
    // and is left on the open stack.
    const size_t nameEnd = c.NameEnd(nameStart);
    if (nameEnd == nameStart)
        return std::string::npos;
    tag.name = c.Slice(nameStart, nameEnd);
    p = nameEnd;
    for (;;) {
        const size_t attrName = c.SkipWhite(p);
        const size_t attrNameEnd = c.NameEnd(attrName);
        if (attrNameEnd == attrName)
            break;
        const size_t equals = c.SkipWhite(attrNameEnd);
        if (c.At(equals) != '=')
            return std::string::npos;
        const size_t quote = c.SkipWhite(equals + 1);
        if (c.At(quote) != '"' && c.At(quote) != '\'')
            return std::string::npos;
        // Only the quote that opened the value closes it; "<", ">" and the other quote may stand
        // inside.
        const size_t close = c.Find(c.At(quote), quote + 1);
        if (close == std::string::npos)
            return std::string::npos;
        ScannedAttribute attribute;
        attribute.nameOffset = attrName;
        // For <a b="c"> at 0, the name b is at 3, the quote at 5 and the value at 6; the position
        // returned is 9.
        attribute.valueOffset = quote + 1;
        attribute.name = c.Slice(attrName, attrNameEnd);
        tag.attributes.push_back(attribute);
        p = close + 1;
    }
    p = c.SkipWhite(p);
    *opens = false;
    if ((c.At(p) == '?' || c.At(p) == '/') && c.At(p + 1) == '>')
        return p + 2;
    if (c.At(p) == '>' && !tag.instruction) {
        *opens = true;
        return p + 1;
    }
    return std::string::npos;
}

}  // namespace

void ScanMarkup(const std::string& text, size_t stop, std::vector<ScannedTag>* tags,
                std::vector<OpenElement>* open) {
    // A stop beyond the text, such as npos, is cut to its size; the loop then ends on the cursor's
    // zero.
    const Cursor c(text, std::min(stop, text.size()));
    std::vector<OpenElement> stack;
    size_t i = c.SkipWhite(0);
    while (i < stop && c.At(i) != '\0') {
        if (c.At(i) != '<') {
            i = c.Find('<', i);
        } else if (c.At(i + 1) == '/') {
            // The end tag's name is not compared: whatever it says, it closes the innermost open
            // element.
            const size_t gt = c.Find('>', i);
            if (gt == std::string::npos || stack.empty())
                break;
            stack.pop_back();
            i = gt + 1;
        } else {
            ScannedTag tag;
            // Taken before the tag itself is pushed, so a top-level tag has depth 0.
            tag.depth = static_cast<int>(stack.size());
            bool opens = false;
            const size_t next = ReadStartTag(c, i, tag, &opens);
            if (next == std::string::npos)
                break;
            // The push copies the name, so it has to come before the tag is moved into the list
            // below.
            if (opens)
                stack.push_back(OpenElement{tag.name, i});
            if (tags != nullptr)
                tags->push_back(std::move(tag));
            i = next;
        }
        if (i == std::string::npos)
            break;
        i = c.SkipWhite(i);
    }
    // Outermost first: "<a><b></b><c>" leaves a, then c.
    if (open != nullptr)
        *open = stack;
}

NodePlaces::NodePlaces(XmlTree& tree, const std::vector<ScannedTag>& tags) : m_tree(tree) {
    size_t next = 0;
    XmlNode* node = tree.GetFirstChild(nullptr);
    while (node != nullptr && next < tags.size()) {
        if (tree.GetNodeType(node) != kXmlText) {
            // At the first name that differs the pairing ends, so later nodes have no place
            // instead of a wrong one.
            if (!EqualsIgnoreAsciiCase(tree.GetNodeName(node), tags[next].name.c_str()))
                break;
            m_tags[node] = &tags[next++];
        }
        // Document order without recursion: the first child, else the next sibling of the
        // node or of its nearest ancestor that has one.
        XmlNode* child = tree.GetNodeType(node) == kXmlText ? nullptr : tree.GetFirstChild(node);
        if (child != nullptr) {
            node = child;
            continue;
        }
        // Climbing past the last top-level node gives null, which ends the walk.
        while (node != nullptr && tree.GetNextSibling(node) == nullptr)
            node = tree.GetParent(node);
        if (node != nullptr)
            node = tree.GetNextSibling(node);
    }
}

const ScannedTag* NodePlaces::TagOf(const XmlNode* node) const {
    const auto found = m_tags.find(node);
    return found != m_tags.end() ? found->second : nullptr;
}

// Returns false for a null or unpaired node, and for an attribute its tag lacks, without falling
// back to the tag's own place. If an attribute is written twice, the first one counts.
bool NodePlaces::OffsetOf(const XmlNode* node, const char* attribute, size_t* offset) const {
    const ScannedTag* tag = TagOf(node);
    if (tag == nullptr) {
        // A text stands in the parsed text where the tree still holds it.
        XmlNode* text = const_cast<XmlNode*>(node);
        return attribute == nullptr && node != nullptr && m_tree.GetNodeType(text) == kXmlText &&
               m_tree.KeptTextOffset(m_tree.GetNodeName(text), offset);
    }
    if (attribute == nullptr) {
        *offset = tag->offset;
        return true;
    }
    for (const ScannedAttribute& a : tag->attributes) {
        if (EqualsIgnoreAsciiCase(a.name.c_str(), attribute)) {
            *offset = a.nameOffset;
            return true;
        }
    }
    return false;
}

}  // namespace tool
}  // namespace velmora
