/*
 * Resolves a configuration file name, loads the document behind it and reads a classification from
 * it. The load uses the path and form that ResolveExportPath found.
 */
#include "tools/document_open.h"

#include <new>

#include "brokercfg/config_document.h"
#include "brokercfg/owned_text.h"

namespace velmora {
namespace tool {

int ResolveExportPath(const char* fileName, int bUseXmb, std::string& path) {
    OwnedText resolved;
    const int encrypted = ResolveConfigPath(fileName, bUseXmb, resolved);
    if (!resolved.IsSet())
        throw std::bad_alloc();  // the tool's commands end on it with "out of memory"
    path.assign(resolved.Get(), resolved.GetLength());
    return encrypted;
}

// path and encrypted are set before the load, so they hold when it fails and also for a null
// fileName, where nothing is loaded.
ConfigLoadResult OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                    const char* password, std::string& path, int& encrypted) {
    encrypted = ResolveExportPath(fileName, bUseXmb, path);
    if (fileName == nullptr)
        return ConfigLoadResult::kMissing;
    return LoadConfigDocument(doc, path.c_str(), encrypted, password);
}

// Any result but kRead becomes 0, so the caller cannot tell an unknown tag from memory running
// out.
int ReadClassificationBlock(XmlDocument& doc, const char* tag, ClassificationBlock& block) {
    return ReadClassification(doc, tag, block) == ClassificationRead::kRead ? 1 : 0;
}

}  // namespace tool
}  // namespace velmora
