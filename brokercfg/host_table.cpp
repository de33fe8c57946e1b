// ProcessJYHostFromXML: one host list between the configuration document and the caller's
// JyHostTable.
#include "brokercfg/host_table.h"

#include <cstring>
#include <string>

#include "brokercfg/config_access.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"

namespace velmora {

namespace {

std::string AttributeText(XmlDocument& doc, XmlNode* node, const char* key) {
    const char* value = doc.GetAttribute(node, key);
    return value != nullptr ? value : "";
}

// The storing pass writes a classification's own texts back as the block holds them, cut to
// 63 bytes. A longer "QsTag" cut so would no longer match the caller's tag, and every later
// write would add the classification again; so a cut tag is put back whole.
void RestoreCutText(XmlDocument& doc, XmlNode* node, const char* key, const std::string& before,
                    size_t fieldBytes) {
    if (before.size() < fieldBytes)
        return;
    if (AttributeText(doc, node, key) == before.substr(0, fieldBytes - 1))
        doc.SetAttribute(node, key, before.c_str());
}

}  // namespace

ConfigLoadResult ReadHostTable(const char* tag, const char* fileName, char siteType,
                               JyHostTable& table, int bUseXmb, const char* password,
                               int* found, platform::FileApi& files) {
    if (found != nullptr)
        *found = 0;
    std::memset(&table, 0, sizeof(table));
    if (tag == nullptr || fileName == nullptr)
        return ConfigLoadResult::kMissing;
    ClassificationBlock block;
    const ConfigLoadResult load = ReadConfigClassification(fileName, bUseXmb, password, tag, block, found, files);
    FillHostTable(ChooseHostList(block, siteType), table);
    return load;
}

HostWriteResult WriteHostTable(const char* tag, const char* fileName, char siteType,
                               const JyHostTable& table, int bUseXmb, const char* password,
                               platform::FileApi& files) {
    HostWriteResult result;
    if (tag == nullptr || fileName == nullptr) {
        result.status = HostWriteStatus::kBadArguments;
        return result;
    }
    result.encrypted = ResolveConfigPath(fileName, bUseXmb, result.path, files);
    const char* path = result.path.c_str();
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);

    // Only a file that is certainly not there may be replaced by a new document: one that
    // exists but does not load (broken, another password, locked, unreadable) would lose
    // every other classification, so it is left as it is.
    if (files.QueryPresence(path) == platform::PathPresence::kAbsent) {
        result.createdFile = 1;
        result.load = ConfigLoadResult::kMissing;
    } else {
        result.load = LoadConfigDocumentWithCause(doc, path, result.encrypted, password, files);
        if (result.load != ConfigLoadResult::kLoaded) {
            result.status = HostWriteStatus::kNotLoaded;
            return result;
        }
    }

    ProfileExchange exchange(&doc, 1, 0);
    XmlNode* node = FindClassification(doc, tag);
    if (node == nullptr) {
        node = AddClassification(doc, tag);
        result.createdClassification = 1;
    }
    XmlProfile item(&exchange, node);
    ClassificationBlock block;
    if (node == nullptr || ExchangeClassification(item, block) == 0) {
        result.status = HostWriteStatus::kOutOfMemory;
        return result;
    }
    const int rows = LoadHostRows(table, ChooseHostList(block, siteType));
    if (rows < 0) {
        result.status = HostWriteStatus::kOutOfMemory;
        return result;
    }
    result.rowsWritten = rows;
    const std::string tagBefore = AttributeText(doc, node, "QsTag");
    exchange.SetLoading(0);
    ExchangeClassification(item, block);
    RestoreCutText(doc, node, "QsTag", tagBefore, sizeof(block.szQsTag));
    result.save = SaveConfigDocumentWithStatus(doc, path, result.encrypted, password, files);
    result.status = result.save == XmlSaveStatus::kSaved ? HostWriteStatus::kWritten
                                                         : HostWriteStatus::kSaveFailed;
    return result;
}

void ExchangeHostTable(const char* pszQsTag, const char* pszFileName, int bRead, char nSiteType,
                       JyHostTable* pHostTable, int bUseXmb, const platform::Services& os) {
    if (pHostTable == nullptr)
        return;
    try {
        if (bRead != 0)
            ReadHostTable(pszQsTag, pszFileName, nSiteType, *pHostTable, bUseXmb, nullptr, nullptr,
                          os.files);
        else
            WriteHostTable(pszQsTag, pszFileName, nSiteType, *pHostTable, bUseXmb, nullptr, os.files);
    } catch (...) {
        // Out of memory inside the standard library: nothing is saved, and a reading call
        // leaves no half-filled table.
        if (bRead != 0)
            std::memset(pHostTable, 0, sizeof(*pHostTable));
    }
}

}  // namespace velmora
