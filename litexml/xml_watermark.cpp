// XmlTree's watermark: the canonical text of a subtree, and its digest (crypto/watermark.h).
//
// The canonical text has one line "<name:value>\r\n" for each node that is not a text node
// (its value is the element's leading text), followed, when attributes are wanted, by one
// line per attribute, then the lines of its children in document order. Text nodes give no
// line of their own. The buffer grows only for node lines, by the line's need or 10240
// bytes, whichever is larger; attribute lines are cut to the room that is left. Stored
// watermarks depend on exactly these rules, cuts included. The text buffer of
// AppendWatermarkText is a malloc block (null while absent), released with free. The text is
// the document's own, so every block this file lets go of is cleared first.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crypto/secure_clear.h"
#include "crypto/watermark.h"
#include "litexml/xml_tree.h"
#include "support/format.h"

namespace velmora {

namespace {

const int kGrowthStep = 10240;

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The text buffer of the walk. `capacity` is the capacity of the growth rules, which alone
// decides where attribute lines are cut; `allocated` is the size of the malloc block, at
// least `capacity`. ComputeWatermark lets the block grow geometrically so that a large
// document is not copied once per 10240 bytes; a caller's buffer is grown exactly.
struct TextBuffer {
    char* text;
    int capacity;
    int length;
    size_t allocated;
    bool geometric;
};

// Clears the whole block of the buffer, then frees it.
void ReleaseText(TextBuffer* buffer) {
    if (buffer->text != nullptr) {
        SecureClear(buffer->text, buffer->allocated);
        std::free(buffer->text);
        buffer->text = nullptr;
    }
    buffer->allocated = 0;
}

// Makes room for a node line of `need` bytes, terminator included. False when memory
// can't be had, leaving the buffer as it was.
bool EnsureRoom(TextBuffer* buffer, int need) {
    if (buffer->capacity - buffer->length >= need)
        return true;
    const int growth = need > kGrowthStep ? need : kGrowthStep;
    if (buffer->capacity > INT32_MAX - growth)
        return false;
    const int capacity = buffer->capacity + growth;
    if (static_cast<size_t>(capacity) > buffer->allocated) {
        size_t size = static_cast<size_t>(capacity);
        if (buffer->geometric && buffer->allocated * 2 > size)
            size = buffer->allocated * 2;
        char* grown = static_cast<char*>(std::malloc(size));
        if (grown == nullptr)
            return false;
        if (buffer->text != nullptr && buffer->capacity > 0)
            std::memcpy(grown, buffer->text, static_cast<size_t>(buffer->capacity));
        ReleaseText(buffer);
        buffer->text = grown;
        buffer->allocated = size;
    }
    buffer->capacity = capacity;
    return true;
}

// Stores the line "<name:value>\r\n" at out, as much of it as size - 1 bytes hold, and a
// terminator behind; the number of bytes stored. Nothing when size <= 0.
int StoreLine(char* out, int size, const char* name, size_t nameLength, const char* value,
              size_t valueLength) {
    if (size <= 0)
        return 0;
    const size_t room = static_cast<size_t>(size) - 1;
    size_t n = 0;
    const auto put = [&](const char* piece, size_t length) {
        const size_t take = length < room - n ? length : room - n;
        std::memcpy(out + n, piece, take);
        n += take;
    };
    put("<", 1);
    put(name, nameLength);
    put(":", 1);
    put(value, valueLength);
    put(">\r\n", 3);
    out[n] = '\0';
    return static_cast<int>(n);
}

// The lines of one node and, when wanted, of its attributes. False when the buffer could
// not grow.
bool AppendNodeLines(XmlTree& tree, XmlNode* node, TextBuffer* buffer, int withAttributes) {
    const char* name = OrEmpty(tree.GetNodeName(node));
    const char* value = OrEmpty(tree.GetNodeText(node));
    const size_t nameLength = std::strlen(name);
    const size_t valueLength = std::strlen(value);
    const size_t need = nameLength + valueLength + 6;
    if (need > static_cast<size_t>(INT32_MAX) || !EnsureRoom(buffer, static_cast<int>(need)))
        return false;
    buffer->length += StoreLine(buffer->text + buffer->length, buffer->capacity - buffer->length,
                                name, nameLength, value, valueLength);

    if (withAttributes != 0) {
        for (XmlAttribute* attr = tree.GetFirstAttribute(node); attr != nullptr;
             attr = tree.GetNextAttribute(attr)) {
            const char* attrName = OrEmpty(tree.GetAttributeName(attr));
            const char* attrValue = OrEmpty(tree.GetAttributeValue(attr));
            buffer->length +=
                StoreLine(buffer->text + buffer->length, buffer->capacity - buffer->length,
                          attrName, std::strlen(attrName), attrValue, std::strlen(attrValue));
        }
    }
    return true;
}

// The first of `node` and its following siblings that is not a text node, or null.
XmlNode* SkipTextNodes(XmlTree& tree, XmlNode* node) {
    while (node != nullptr && tree.GetNodeType(node) == kXmlText)
        node = tree.GetNextSibling(node);
    return node;
}

// Depth-first walk of the subtree at `start` in document order, with the links of the
// tree instead of the machine stack, so that any depth is safe. False when the buffer
// could not grow; the text then stops where the failure happened.
bool AppendSubtree(XmlTree& tree, XmlNode* start, TextBuffer* buffer, int withAttributes) {
    if (start == nullptr || tree.GetNodeType(start) == kXmlText)
        return true;
    XmlNode* current = start;
    for (;;) {
        if (!AppendNodeLines(tree, current, buffer, withAttributes))
            return false;
        XmlNode* child = SkipTextNodes(tree, tree.GetFirstChild(current));
        if (child != nullptr) {
            current = child;
            continue;
        }
        // No child left: the next sibling of the nearest node on the way up.
        for (;;) {
            if (current == start)
                return true;
            XmlNode* sibling = SkipTextNodes(tree, tree.GetNextSibling(current));
            if (sibling != nullptr) {
                current = sibling;
                break;
            }
            current = tree.GetParent(current);
            if (current == nullptr)
                return true;  // the start node was not above us: a broken tree
        }
    }
}

}  // namespace

void XmlTree::AppendWatermarkText(XmlNode* node, char** text, int* capacity, int* length,
                                  int withAttributes) {
    if (text == nullptr || capacity == nullptr || length == nullptr)
        return;
    TextBuffer buffer = {*text, *capacity, *length,
                         *capacity > 0 ? static_cast<size_t>(*capacity) : 0, false};
    AppendSubtree(*this, node, &buffer, withAttributes);
    *text = buffer.text;
    *capacity = buffer.capacity;
    *length = buffer.length;
}

int XmlTree::ComputeWatermark(const char* path, char* out, int outSize, int withAttributes) {
    if (out != nullptr && outSize > 0)
        std::memset(out, 0, static_cast<size_t>(outSize));
    XmlNode* node = FindPath(path);
    if (node == nullptr)
        return 0;

    TextBuffer buffer = {nullptr, 0, 0, 0, true};
    if (!AppendSubtree(*this, node, &buffer, withAttributes)) {
        // Out of memory: no watermark rather than one over part of the document.
        ReleaseText(&buffer);
        return 0;
    }
    char digest[kWatermarkDigestSize];
    std::memset(digest, 0, sizeof digest);
    WatermarkDigest(reinterpret_cast<unsigned char*>(buffer.text),
                    static_cast<unsigned int>(buffer.length), digest);
    ReleaseText(&buffer);

    if (out != nullptr && outSize > 0) {
        BoundedCopy(out, outSize, digest);
        out[outSize - 1] = '\0';
    }
    return 1;
}

}  // namespace velmora
