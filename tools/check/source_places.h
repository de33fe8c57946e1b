// Where the markup of a checked document stands in its text, as the library tells it: the
// top-level start tags and the elements open where a parse stopped (told by the load through
// its place hook), and the tags and attributes of every node the tree holds.
#ifndef VELMORA_TOOLS_CHECK_SOURCE_PLACES_H
#define VELMORA_TOOLS_CHECK_SOURCE_PLACES_H

#include <cstddef>
#include <string>
#include <vector>

#include "litexml/xml_place_hook.h"

namespace velmora {

class XmlTree;
struct XmlNode;

namespace tool {

struct PlacedTag {
    size_t offset;     // its "<"
    std::string name;  // as written
};

// What one load told: its top-level elements in document order, and the elements open where
// it stopped, outermost first. Collect() afterwards throws std::bad_alloc when the memory for
// them ran out during the load (a hook may not throw).
class LoadPlaces : public XmlPlaceHook {
public:
    void TopLevelElement(size_t offset, const char* name) override;
    void OpenAtStop(size_t offset, const char* name) override;
    void Collect();

    const std::vector<PlacedTag>& TopLevel() const { return m_topLevel; }
    const std::vector<PlacedTag>& Open() const { return m_open; }

private:
    void Add(std::vector<PlacedTag>& tags, size_t offset, const char* name);

    std::vector<PlacedTag> m_topLevel;
    std::vector<PlacedTag> m_open;  // innermost first until Collect
    bool m_outOfMemory = false;
};

// The places of the nodes of a tree that a load built from a text.
class NodePlaces {
public:
    explicit NodePlaces(XmlTree& tree) : m_tree(tree) {}

    // Whether node's tag is known: not for a root element that a later top-level element
    // merged into it renamed.
    bool Placed(const XmlNode* node) const;
    // The offset of node's "<", or of its attribute named name (ASCII case ignored; the
    // first of that name) when name is given; for a text node, of its text. False when it is
    // not known.
    bool OffsetOf(const XmlNode* node, const char* attribute, size_t* offset) const;

private:
    XmlTree& m_tree;
};

}  // namespace tool
}  // namespace velmora

#endif
