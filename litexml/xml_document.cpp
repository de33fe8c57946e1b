// XmlDocument construction; loading and saving live in their own files.
#include "litexml/xml_document.h"

namespace velmora {

XmlDocument::XmlDocument(const char* rootName, int memoryCodePage, int fileCodePage)
    : XmlTree(rootName),
      m_nMemoryCodePage(memoryCodePage),
      m_nFileCodePage(fileCodePage),
      m_fVersion(1.0f) {}

XmlDocument::~XmlDocument() = default;

}  // namespace velmora
