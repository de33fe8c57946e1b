/*
 * Keeps what a load reports through its place hook, and answers where a node or attribute of the
 * finished tree stands in the text. While the load runs the hook methods only append, and a failed
 * allocation is remembered as a flag. Collect, called once the load is over, turns that flag into
 * std::bad_alloc and puts the open elements in order. Node lookups use neither list: they ask the
 * tree.
 */
#include "tools/check/source_places.h"

#include <algorithm>
#include <new>

#include "litexml/xml_tree.h"
#include "support/text.h"

namespace velmora {
namespace tool {

void LoadPlaces::Add(std::vector<PlacedTag>& tags, size_t offset, const char* name) {
    if (m_outOfMemory)
        return;
    try {
        tags.push_back(PlacedTag{offset, name});
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
    }
}

void LoadPlaces::TopLevelElement(size_t offset, const char* name) { Add(m_topLevel, offset, name); }

void LoadPlaces::OpenAtStop(size_t offset, const char* name) { Add(m_open, offset, name); }

void LoadPlaces::Collect() {
    if (m_outOfMemory)
        throw std::bad_alloc();
    // Reversed in place, so a second call would bring the innermost element to the front again.
    std::reverse(m_open.begin(), m_open.end());
}

bool NodePlaces::Placed(const XmlNode* node) const {
    size_t offset = 0;
    return node != nullptr && m_tree.GetNodeSourceOffset(node, &offset);
}

bool NodePlaces::OffsetOf(const XmlNode* node, const char* attribute, size_t* offset) const {
    if (node == nullptr)
        return false;
    if (attribute == nullptr)
        return m_tree.GetNodeSourceOffset(node, offset);
    // An attribute is placed where its element is.
    size_t tag = 0;
    if (!m_tree.GetNodeSourceOffset(node, &tag))
        return false;
    XmlNode* n = const_cast<XmlNode*>(node);
    for (XmlAttribute* a = m_tree.GetFirstAttribute(n); a != nullptr;
         a = m_tree.GetNextAttribute(a)) {
        const char* name = m_tree.GetAttributeName(a);
        if (EqualsIgnoreAsciiCase(name, attribute))
            return m_tree.KeptTextOffset(name, offset);
    }
    return false;
}

}  // namespace tool
}  // namespace velmora
