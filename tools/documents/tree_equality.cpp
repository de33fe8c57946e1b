/*
 * Walks two XML trees in step and stops at the first difference. SameContent keeps a stack of
 * sibling chain pairs; SameNode judges one pair of nodes without their children, whose chains are
 * pushed for later. Compared moves along a chain and passes over the declaration.
 */
#include "tools/documents/tree_equality.h"

#include <cstring>
#include <utility>
#include <vector>

#include "litexml/xml_tree.h"
#include "support/text.h"

namespace velmora {
namespace tool {

namespace {

// Only a node without a parent qualifies, so a deeper instruction of that name is still compared.
bool IsDeclaration(XmlTree& tree, XmlNode* node) {
    return tree.GetParent(node) == nullptr && tree.GetNodeType(node) == kXmlInstruction &&
           EqualsIgnoreAsciiCase(tree.GetNodeName(node), "xml");
}

// The next node of node's siblings that takes part in the comparison.
XmlNode* Compared(XmlTree& tree, XmlNode* node) {
    while (node != nullptr && IsDeclaration(tree, node))
        node = tree.GetNextSibling(node);
    return node;
}

// A null string equals an empty one; strcmp itself must not get null.
bool Same(const char* a, const char* b) {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// An element without children is one, however its tags were written.
int Kind(XmlTree& tree, XmlNode* node) {
    const int type = tree.GetNodeType(node);
    return type == kXmlEmptyElement ? kXmlElement : type;
}

// Attributes are compared in order: a="1" b="2" differs from b="2" a="1".
bool SameNode(XmlTree& ta, XmlNode* a, XmlTree& tb, XmlNode* b) {
    if (Kind(ta, a) != Kind(tb, b) || !Same(ta.GetNodeName(a), tb.GetNodeName(b)))
        return false;
    XmlAttribute* x = ta.GetFirstAttribute(a);
    XmlAttribute* y = tb.GetFirstAttribute(b);
    for (; x != nullptr && y != nullptr; x = ta.GetNextAttribute(x), y = tb.GetNextAttribute(y)) {
        if (!Same(ta.GetAttributeName(x), tb.GetAttributeName(y)) ||
            !Same(ta.GetAttributeValue(x), tb.GetAttributeValue(y)))
            return false;
    }
    return x == nullptr && y == nullptr;
}

}  // namespace

bool SameContent(XmlTree& a, XmlTree& b) {
    // Pairs of sibling chains still to compare, walked without recursion.
    std::vector<std::pair<XmlNode*, XmlNode*>> chains;
    chains.emplace_back(Compared(a, a.GetFirstChild(nullptr)),
                        Compared(b, b.GetFirstChild(nullptr)));
    while (!chains.empty()) {
        XmlNode* x = chains.back().first;
        XmlNode* y = chains.back().second;
        chains.pop_back();
        for (; x != nullptr && y != nullptr;
             x = Compared(a, a.GetNextSibling(x)), y = Compared(b, b.GetNextSibling(y))) {
            if (!SameNode(a, x, b, y))
                return false;
            // SameNode has already found both kinds equal, so x's type speaks for y too. Childless
            // nodes push two nulls, which compare equal.
            if (a.GetNodeType(x) != kXmlText)
                chains.emplace_back(a.GetFirstChild(x), b.GetFirstChild(y));
        }
        // One chain ended before the other, so a node has no partner.
        if (x != nullptr || y != nullptr)
            return false;
    }
    return true;
}

}  // namespace tool
}  // namespace velmora
