#include "litexml/xmlfidelity.h"

#include "litexml/xmltree.h"

namespace velmora {

namespace {

const int kTypeEmptyElement = 1;
const int kTypeElement = 2;
const int kTypeText = 3;

// The children of one element that its written form would leave out.
bool ElementDropsChildren(XmlTree& tree, XmlNode* element) {
    const int type = tree.GetNodeType(element);
    XmlNode* first = tree.GetFirstChild(element);
    if (type == kTypeEmptyElement)
        return first != nullptr;
    if (type != kTypeElement || first == nullptr)
        return false;
    return tree.GetNodeType(first) == kTypeText && tree.GetNextSibling(first) != nullptr;
}

}  // namespace

bool HasContentTheWriterDrops(XmlTree& tree) {
    XmlNode* node = tree.GetFirstChild(nullptr);
    while (node != nullptr) {
        if (ElementDropsChildren(tree, node))
            return true;
        // Depth first through the links: down, else along, else up and along.
        XmlNode* child = tree.GetNodeType(node) == kTypeText ? nullptr : tree.GetFirstChild(node);
        if (child != nullptr) {
            node = child;
            continue;
        }
        while (node != nullptr && tree.GetNextSibling(node) == nullptr)
            node = tree.GetParent(node);
        if (node != nullptr)
            node = tree.GetNextSibling(node);
    }
    return false;
}

}  // namespace velmora
