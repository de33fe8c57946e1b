// Opening a configuration document as the tool does: the name resolved and the document
// loaded by the same operations as the exports, with the path used and the cause kept for
// the tool's messages.
#ifndef VELMORA_TOOLS_DOCUMENTS_DOCUMENT_OPEN_H
#define VELMORA_TOOLS_DOCUMENTS_DOCUMENT_OPEN_H

#include <string>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_status.h"

namespace velmora {

class XmlDocument;

namespace tool {

// The file the exports would use for fileName and bUseXmb (ResolveConfigPath); 1 when that
// is the encrypted twin.
int ResolveExportPath(const char* fileName, int bUseXmb, std::string& path);

// Resolves the name as the exports do, then loads it (encrypted under password, the
// document password when null). path and encrypted receive the file actually used.
XmlLoadStatus OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                 const char* password, std::string& path, int& encrypted);

// Reads the classification tagged tag into block, exactly as both exports do: kRead,
// kNotFound (block left empty) or kOutOfMemory (the block must not be used).
ClassificationRead ReadClassificationBlock(XmlDocument& doc, const char* tag,
                                           ClassificationBlock& block);

// "<path>: classification \"MDQZ\" not found (known: MDZQ, HCZQ, CFZQ, HYZQ)", the tag as
// the user gave it.
std::string ClassificationNotFoundMessage(XmlDocument& doc, const std::string& path,
                                          const std::string& tagArgument);

}  // namespace tool
}  // namespace velmora

#endif
