/*
 * Resolves configuration names and opens documents through the platform's default file services,
 * and words the message for an unknown classification. OpenConfigDocument builds on
 * ResolveExportPath, and the message lists the tags that ListClassifications finds.
 */
#include "tools/documents/document_open.h"

#include <new>

#include "brokercfg/config_document.h"
#include "brokercfg/owned_text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/documents/classification_list.h"

namespace velmora {
namespace tool {

int ResolveExportPath(const char* fileName, int bUseXmb, std::string& path) {
    OwnedText resolved;
    const int encrypted =
        ResolveConfigPath(fileName, bUseXmb, resolved, platform::DefaultServices().files);
    if (!resolved.IsSet())
        throw std::bad_alloc();  // the tool's commands end on it with "out of memory"
    path.assign(resolved.Get(), resolved.GetLength());
    return encrypted;
}

XmlLoadStatus OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                 const char* password, std::string& path, int& encrypted) {
    encrypted = ResolveExportPath(fileName, bUseXmb, path);
    // Tested only after the name was resolved, so path and encrypted are set for a null name as
    // well.
    if (fileName == nullptr)
        return XmlLoadStatus::kMissing;
    return LoadConfigDocument(doc, path.c_str(), encrypted, password,
                              platform::DefaultServices().files);
}

ClassificationRead ReadClassificationBlock(XmlDocument& doc, const char* tag,
                                           ClassificationBlock& block) {
    return ReadClassification(doc, tag, block);
}

std::string ClassificationNotFoundMessage(XmlDocument& doc, const std::string& path,
                                          const std::string& tagArgument) {
    std::string known;
    for (const ClassificationInfo& info : ListClassifications(doc)) {
        // The separator depends on the text so far, not on the position: an empty first tag
        // followed by "HCZQ" gives "HCZQ".
        if (!known.empty())
            known += ", ";
        known += GbkToUtf8(info.tag.c_str());
    }
    // tagArgument goes in unchanged, while the listed tags were converted from GBK, so that the
    // whole message is UTF-8. "none" also appears when the only item has no tag.
    return PathToUtf8(path) + ": classification \"" + tagArgument +
           "\" not found (known: " + (known.empty() ? std::string("none") : known) + ")";
}

}  // namespace tool
}  // namespace velmora
