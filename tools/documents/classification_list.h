// The classifications a configuration document holds, as the tool lists them.
#ifndef VELMORA_TOOLS_DOCUMENTS_CLASSIFICATION_LIST_H
#define VELMORA_TOOLS_DOCUMENTS_CLASSIFICATION_LIST_H

#include <string>
#include <vector>

namespace velmora {

class XmlDocument;

namespace tool {

struct ClassificationInfo {
    std::string name;  // "ClassificationName", GBK
    std::string tag;   // "QsTag", GBK
};

// The classifications of a loaded document in document order: the "ITEM" children of
// "//Classification", or the top-level "ITEM" when there is no such element (the form a
// write into a new file makes).
std::vector<ClassificationInfo> ListClassifications(XmlDocument& doc);

}  // namespace tool
}  // namespace velmora

#endif
