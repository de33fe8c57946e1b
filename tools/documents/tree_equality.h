// Whether two XML trees hold the same document: the same nodes in the same order, each of the
// same type (an element with or without children alike), name (text for a text node) and
// attributes, byte for byte. The declaration, whose "encoding" names the file's form and not
// its content, is left out.
#ifndef VELMORA_TOOLS_DOCUMENTS_TREE_EQUALITY_H
#define VELMORA_TOOLS_DOCUMENTS_TREE_EQUALITY_H

namespace velmora {

class XmlTree;

namespace tool {

bool SameContent(XmlTree& a, XmlTree& b);

}  // namespace tool
}  // namespace velmora

#endif
