// Where the markup of a parsed text stands: the start tags and instructions with their
// attributes, found by the parser's own grammar, so that the nodes of the tree the parser
// built can be named by their place in the file, and the elements still open where a parse
// stopped can be named.
#ifndef VELMORA_TOOLS_CHECK_MARKUP_SCAN_H
#define VELMORA_TOOLS_CHECK_MARKUP_SCAN_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

class XmlTree;
struct XmlNode;
struct XmlAttribute;

namespace tool {

struct ScannedAttribute {
    size_t nameOffset;
    size_t valueOffset;  // behind the opening quote
    std::string name;
};

struct ScannedTag {
    size_t offset;     // the "<"
    std::string name;  // as written
    bool instruction;  // "<?name ...?>"
    int depth;         // 0 at the top level
    std::vector<ScannedAttribute> attributes;
};

struct OpenElement {
    std::string name;
    size_t offset;  // its "<"
};

// The markup of text up to stop (or its first NUL byte): its start tags and instructions in
// document order, and the elements still open at stop, outermost first. Follows the parser's
// grammar; what stands behind a place the parser could not read on is not looked at.
void ScanMarkup(const std::string& text, size_t stop, std::vector<ScannedTag>* tags,
                std::vector<OpenElement>* open);

// The nodes of a tree parsed from a text, each with its tag in the text: the tree's elements
// and instructions in document order against the scanned tags, while their names agree (the
// tree merges later top-level elements into the root element, which ends the agreement).
class NodePlaces {
public:
    NodePlaces(XmlTree& tree, const std::vector<ScannedTag>& tags);

    // The tag of node, or null when it is not known.
    const ScannedTag* TagOf(const XmlNode* node) const;
    // The offset of node's "<", or of its attribute named name (ASCII case ignored; the
    // first of that name) when name is given; for a text node, of its text. False when it is
    // not known.
    bool OffsetOf(const XmlNode* node, const char* attribute, size_t* offset) const;

private:
    XmlTree& m_tree;
    std::unordered_map<const XmlNode*, const ScannedTag*> m_tags;
};

}  // namespace tool
}  // namespace velmora

#endif
