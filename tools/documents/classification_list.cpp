/*
 * Collects the name and tag of the "ITEM" elements found directly under one parent node.
 */
#include "tools/documents/classification_list.h"

#include "brokercfg/classification_block.h"
#include "litexml/xml_document.h"
#include "support/text.h"

namespace velmora {
namespace tool {

std::vector<ClassificationInfo> ListClassifications(XmlDocument& doc) {
    std::vector<ClassificationInfo> list;
    XmlNode* parent = doc.FindPath("//Classification");
    // When FindPath finds nothing, parent is null and the walk starts at the document's top level.
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr;
         child = doc.GetNextSibling(child)) {
        const int type = doc.GetNodeType(child);
        if ((type != kXmlElement && type != kXmlEmptyElement) ||
            !EqualsIgnoreAsciiCase(doc.GetNodeName(child), "ITEM"))
            continue;
        const char* name = doc.GetAttribute(child, kClassificationNameKey);
        const char* tag = doc.GetAttribute(child, kQsTagKey);
        ClassificationInfo info;
        // An item without the attribute is still listed, with an empty text; a std::string must
        // not be built from null.
        info.name = name != nullptr ? name : "";
        info.tag = tag != nullptr ? tag : "";
        list.push_back(info);
    }
    return list;
}

}  // namespace tool
}  // namespace velmora
