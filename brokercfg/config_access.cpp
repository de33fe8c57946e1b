/*
 * Opens configuration documents, reads classifications out of them and builds host tables, handing
 * back what a caller needs to explain the outcome. For a read, the file name is resolved to a path
 * and an encryption flag, the document is loaded with both, and the tagged classification is
 * exchanged into the caller's block. Host rows are cut to the fixed fields of a table while a
 * report collects the losses. No state is kept between calls.
 */
#include "brokercfg/config_access.h"

#include <cstring>

#include "brokercfg/config_document.h"
#include "brokercfg/field_copy.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/text.h"

namespace velmora {

namespace {

constexpr int kHostTextBytes = 48;
constexpr int kHostYybidsBytes = 99;

void NoteCut(HostTableReport& report, int row, const char* column, size_t given, size_t kept) {
    HostCut cut;
    cut.row = row;
    cut.column = column;
    cut.given = given;
    cut.kept = kept;
    report.cuts.push_back(cut);
}

// The length counts up to the first NUL, since that is all the copy is given. A text of 50 bytes
// under a limit of 48 is noted as given 50, kept 48; one of exactly 48 is no cut.
void PlaceText(char* field, const std::string& text, int maxBytes, HostTableReport& report,
               int row, const char* column) {
    const size_t length = std::strlen(text.c_str());
    CopyFieldText(field, text.c_str(), maxBytes);
    if (length > static_cast<size_t>(maxBytes))
        NoteCut(report, row, column, length, static_cast<size_t>(maxBytes));
}

}  // namespace

ConfigLoadResult LoadConfigDocumentWithCause(XmlDocument& doc, const char* path, int encrypted,
                                             const char* password, platform::FileApi& files) {
    return LoadConfigDocumentWithStatus(doc, path, encrypted, password, files);
}

ConfigLoadResult OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                    const char* password, std::string& path, int& encrypted,
                                    platform::FileApi& files) {
    encrypted = ResolveConfigPath(fileName, bUseXmb, path, files);
    // A null name ends here, after encrypted was assigned but before a load is tried.
    if (fileName == nullptr)
        return ConfigLoadResult::kMissing;
    return LoadConfigDocumentWithCause(doc, path.c_str(), encrypted, password, files);
}

std::vector<ClassificationInfo> ListClassifications(XmlDocument& doc) {
    std::vector<ClassificationInfo> list;
    XmlNode* parent = doc.FindPath("//Classification");
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr; child = doc.GetNextSibling(child)) {
        const int type = doc.GetNodeType(child);
        // An element without content can have a node type of its own, so both types count.
        if ((type != kXmlElement && type != kXmlEmptyElement) ||
            !EqualsIgnoreAsciiCase(doc.GetNodeName(child), "ITEM"))
            continue;
        const char* name = doc.GetAttribute(child, "ClassificationName");
        const char* tag = doc.GetAttribute(child, "QsTag");
        ClassificationInfo info;
        // A missing attribute comes back as null, which a std::string must not be built from.
        info.name = name != nullptr ? name : "";
        info.tag = tag != nullptr ? tag : "";
        list.push_back(info);
    }
    return list;
}

ConfigLoadResult ReadConfigClassification(const char* fileName, int bUseXmb, const char* password,
                                          const char* tag, ClassificationBlock& block, int* found,
                                          platform::FileApi& files) {
    std::string path;
    int encrypted = 0;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const ConfigLoadResult load =
        OpenConfigDocument(doc, fileName, bUseXmb, password, path, encrypted, files);
    // Runs after a failed load too, so a block used before does not keep its old records.
    const int isFound = ReadClassificationBlock(doc, tag, block);
    if (found != nullptr)
        *found = isFound;
    return load;
}

int ReadClassificationBlock(XmlDocument& doc, const char* tag, ClassificationBlock& block) {
    ProfileExchange exchange(&doc, 1, 0);
    XmlNode* node = FindClassification(doc, tag);
    XmlProfile item(&exchange, node);
    // A null node still goes through the exchange, because loading clears each list before reading
    // into it.
    ExchangeClassification(item, block);
    return node != nullptr ? 1 : 0;
}

void BuildHostTable(const std::vector<HostRow>& rows, JyHostTable& table, HostTableReport& report) {
    std::memset(&table, 0, sizeof(table));
    report = HostTableReport();
    report.rowsGiven = rows.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rows.size());
    // With 160 rows and the limit of 150, 150 are taken and 10 dropped.
    report.rowsTaken = report.rowsGiven < VELMORA_MAX_HOSTS ? report.rowsGiven : VELMORA_MAX_HOSTS;
    report.rowsDropped = report.rowsGiven - report.rowsTaken;
    for (int i = 0; i < report.rowsTaken; ++i) {
        const HostRow& row = rows[static_cast<size_t>(i)];
        PlaceText(table.szHostName[i], row.name, kHostTextBytes, report, i, "Name");
        PlaceText(table.szHostAddress[i], row.address, kHostTextBytes, report, i, "Address");
        // Port 70000 is stored as 4464 and noted as a cut.
        table.wHostPort[i] = static_cast<uint16_t>(row.port & 0xFFFFu);
        if (row.port > 0xFFFFu)
            NoteCut(report, i, "Port", row.port, row.port & 0xFFFFu);
        // The table keeps the full weight; the cut noted below is the one the document will make,
        // 65537 becoming 1.
        table.dwHostWeight[i] = row.weight;
        if (row.weight > 0xFFFFu)
            NoteCut(report, i, "Weight", row.weight, row.weight & 0xFFFFu);
        table.nHostType[i] = row.hostType;
        PlaceText(table.szHostYybids[i], row.yybids, kHostYybidsBytes, report, i, "yybids");
        PlaceText(table.szHostAreas[i], row.areas, kHostTextBytes, report, i, "areas");
    }
    // The row limit keeps this count within 16 bits.
    table.nHostCount = static_cast<int16_t>(report.rowsTaken);
}

}  // namespace velmora
