#include "brokercfg/node_copy.h"

#include "litexml/xml_tree.h"

namespace velmora {

namespace {

// A string that a copy holds exactly when its original does: the tree gives a missing
// string where it could not get memory for one.
bool SamePresence(const char* original, const char* copy) {
    return (original == nullptr) == (copy == nullptr);
}

// Appends one node like source (name, type and attributes, nothing below it) as the last
// child of parent. Appending turns a parent of type 1 into type 2; inside a copy the
// parent's type is put back, so that every copied node keeps the type of its original.
XmlNode* AppendNodeCopy(XmlTree& tree, XmlNode* source, XmlNode* parent, bool keepParentType) {
    const char* name = tree.GetNodeName(source);
    const int parentType = tree.GetNodeType(parent);
    XmlNode* copy = tree.AddChild(parent, name != nullptr ? name : "", tree.GetNodeType(source),
                                  kXmlAddAlways | kXmlAddDefault);
    if (keepParentType)
        tree.SetNodeType(parent, parentType);
    if (copy == nullptr || !SamePresence(name, tree.GetNodeName(copy)) ||
        AppendAttributeCopies(tree, source, copy) == 0)
        return nullptr;
    return copy;
}

}  // namespace

int AppendAttributeCopies(XmlTree& tree, XmlNode* source, XmlNode* target) {
    XmlAttribute* last = nullptr;
    for (XmlAttribute* a = tree.GetFirstAttribute(target); a != nullptr;
         a = tree.GetNextAttribute(a))
        last = a;
    for (XmlAttribute* a = tree.GetFirstAttribute(source); a != nullptr;
         a = tree.GetNextAttribute(a)) {
        XmlAttribute* copy = tree.InsertAttribute(target, last);
        if (copy == nullptr)
            return 0;
        last = copy;
        const char* name = tree.GetAttributeName(a);
        const char* value = tree.GetAttributeValue(a);
        tree.FillAttribute(copy, name, value);
        if (!SamePresence(name, tree.GetAttributeName(copy)) ||
            !SamePresence(value, tree.GetAttributeValue(copy)))
            return 0;
    }
    return 1;
}

XmlNode* AppendSubtreeCopy(XmlTree& tree, XmlNode* source, XmlNode* parent) {
    if (source == nullptr || parent == nullptr)
        return nullptr;
    XmlNode* const top = AppendNodeCopy(tree, source, parent, false);
    if (top == nullptr)
        return nullptr;
    // from walks the original in document order; to is its copy.
    XmlNode* from = source;
    XmlNode* to = top;
    for (;;) {
        if (XmlNode* child = tree.GetFirstChild(from)) {
            to = AppendNodeCopy(tree, child, to, true);
            from = child;
            if (to == nullptr)
                return nullptr;
            continue;
        }
        // No child: on to the next sibling, climbing while there is none; done on
        // coming back to source.
        for (;;) {
            if (from == source)
                return top;
            XmlNode* const next = tree.GetNextSibling(from);
            XmlNode* const toParent = tree.GetParent(to);
            if (next != nullptr) {
                to = AppendNodeCopy(tree, next, toParent, true);
                from = next;
                if (to == nullptr)
                    return nullptr;
                break;
            }
            from = tree.GetParent(from);
            to = toParent;
        }
    }
}

}  // namespace velmora
