// Copies of nodes within one tree, made through the tree's own operations: the tree has no
// operation that moves a subtree, so the configuration code copies one and removes the
// original.
#ifndef VELMORA_BROKERCFG_NODE_COPY_H
#define VELMORA_BROKERCFG_NODE_COPY_H

namespace velmora {

class XmlTree;
struct XmlNode;

// Appends copies of the attributes of source, in order and with repeated names kept, behind
// the attributes of target. 0 when memory ran out (a part may have been appended).
int AppendAttributeCopies(XmlTree& tree, XmlNode* source, XmlNode* target);

// Appends a copy of source with everything below it (names, types, attributes and children
// in order; text and instruction children too) as the last child of parent, which turns a
// parent of type 1 into type 2 as AddChild does. parent must not be null (a copy at the top
// level would rename the root element) and must not lie inside source. The walk follows
// the tree's links, so the depth of the tree costs no machine stack. Gives the copy; null
// when memory ran out, with what was copied so far left under parent.
XmlNode* AppendSubtreeCopy(XmlTree& tree, XmlNode* source, XmlNode* parent);

}  // namespace velmora

#endif
