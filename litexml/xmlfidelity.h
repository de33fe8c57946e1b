// Whether the writer's text form carries every child element of a tree. The writer puts a
// text into its element's line only when it is the element's first child, and then leaves
// out all of that element's other children. A tree with such content therefore loses
// elements when it is saved. (A text behind an element child is not written either, by the
// same layout; that loses no element and is not counted here.)
#ifndef VELMORA_LITEXML_XMLFIDELITY_H
#define VELMORA_LITEXML_XMLFIDELITY_H

namespace velmora {

class XmlTree;

// True when some element's first child is a text followed by further children, or an
// empty-element (type 1) element holds children: saving the tree would lose those children.
// Walks the whole tree without recursion.
bool HasContentTheWriterDrops(XmlTree& tree);

}  // namespace velmora

#endif
