/*
 * Opens broker configuration documents and, when a load fails, looks at the file again to name the
 * likely cause; it also lists and reads classifications and packs host rows into the caller's
 * fixed-size table. ReadConfigClassification is the full reading path: it resolves the path, loads
 * the document, then fills the block from the tagged classification. BuildHostTable works without
 * a document and notes in its report what did not fit.
 */
#include "brokercfg/configaccess.h"

#include <cstdio>
#include <cstring>

#include "brokercfg/configdocument.h"
#include "brokercfg/fieldcopy.h"
#include "crypto/descipher.h"
#include "crypto/secureclear.h"
#include "litexml/xmldocument.h"
#include "litexml/xmlprofile.h"
#include "platform/fileprobe.h"
#include "support/byteorder.h"
#include "support/text.h"

namespace velmora {

namespace {

constexpr int kUnitBytes = 24;  // the encrypted form's cipher unit
// CopyFieldText puts a zero byte behind the limit, so a field needs at least 49 bytes for this
// one.
constexpr int kHostTextBytes = 48;
// The closing zero can land at index 99, the last byte of the 100-byte column, so this limit
// cannot grow.
constexpr int kHostYybidsBytes = 99;

// Whether the first bytes of a document text look like text at all: a byte-order mark or
// none, white space, then "<", and no control bytes. Deciphering under a wrong password
// gives noise, which almost never passes.
bool LooksLikeDocumentText(const unsigned char* text, int length) {
    int i = 0;
    int step = 1;
    if (length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) {
        i = 3;
    } else if (length >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF))) {
        i = (text[0] == 0xFF) ? 2 : 3;  // look at the low byte of each unit
        step = 2;
    }
    bool seenStart = false;
    for (; i < length; i += step) {
        const unsigned char c = text[i];
        const bool space = (c == ' ' || c == '\t' || c == '\r' || c == '\n');
        // A control byte rejects the text even after the "<" was seen. Text of white space alone
        // passes.
        if (!space && c < 0x20)
            return false;
        if (!seenStart && !space) {
            if (c != '<')
                return false;
            seenStart = true;
        }
    }
    return true;
}

// Rules out causes in order: absence, no read access, wrong length, then a trial deciphering. Each
// answer relies on the earlier causes being excluded, so the order matters.
ConfigLoadResult DiagnoseLoadFailure(const char* path, int encrypted, const char* password) {
    if (platform::QueryPathPresence(path) == platform::PathPresence::kAbsent)
        return ConfigLoadResult::kMissing;
    if (platform::CanOpenFileForReading(path) == 0)
        return ConfigLoadResult::kUnreadable;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return ConfigLoadResult::kUnreadable;
    // Holds the four length bytes and the first cipher unit, 28 bytes in all; one unit is enough
    // to judge the password.
    unsigned char head[4 + kUnitBytes];
    std::memset(head, 0, sizeof(head));
    long size = -1;
    size_t got = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0)
            got = std::fread(head, 1, sizeof(head), file);
    }
    std::fclose(file);
    if (size < 0)
        return ConfigLoadResult::kUnreadable;
    if (encrypted == 0)
        return ConfigLoadResult::kNotWellFormed;

    if (size < 4 || size % kUnitBytes != 4)
        return ConfigLoadResult::kWrongEncryptedLength;
    const int32_t declared = static_cast<int32_t>(LoadLe32(head));
    // Rounds up to whole units, in 64 bits so that a length near the int32_t limit cannot
    // overflow. A declared length of 50 gives (50 + 23) / 24 = 3 units, and the file must be 4 +
    // 72 = 76 bytes long.
    const int64_t units = (static_cast<int64_t>(declared) + kUnitBytes - 1) / kUnitBytes;
    if (declared < 0 || 4 + units * kUnitBytes != static_cast<int64_t>(size))
        return ConfigLoadResult::kWrongEncryptedLength;
    if (declared == 0 || got < sizeof(head))
        return ConfigLoadResult::kNotWellFormed;
    DesCipher cipher(password != nullptr ? password : ConfigDocumentPassword(), 3);
    if (cipher.Decrypt(head + 4, kUnitBytes) == 0)
        return ConfigLoadResult::kNotWellFormed;
    // Bytes past the declared length are not text and must not be judged: with 10 declared, 10 of
    // the 24 are looked at.
    const int sample = declared < kUnitBytes ? declared : kUnitBytes;
    const bool text = LooksLikeDocumentText(head + 4, sample);
    SecureClear(head, sizeof(head));  // deciphered document text
    return text ? ConfigLoadResult::kNotWellFormed : ConfigLoadResult::kProbablyWrongPassword;
}

// Rows count from 0. For text columns given and kept are byte counts; for "Port" and "Weight" they
// are the values themselves.
void NoteCut(HostTableReport& report, int row, const char* column, size_t given, size_t kept) {
    HostCut cut;
    cut.row = row;
    cut.column = column;
    cut.given = given;
    cut.kept = kept;
    report.cuts.push_back(cut);
}

void PlaceText(char* field, const std::string& text, int maxBytes, HostTableReport& report,
               int row, const char* column) {
    // Measured up to the first zero byte, where CopyFieldText stops too, so the report agrees with
    // what was copied.
    const size_t length = std::strlen(text.c_str());
    CopyFieldText(field, text.c_str(), maxBytes);
    if (length > static_cast<size_t>(maxBytes))
        NoteCut(report, row, column, length, static_cast<size_t>(maxBytes));
}

}  // namespace

const char* DescribeConfigLoadResult(ConfigLoadResult result) {
    switch (result) {
    case ConfigLoadResult::kLoaded: return "loaded";
    case ConfigLoadResult::kMissing: return "file not found";
    case ConfigLoadResult::kUnreadable: return "file cannot be read";
    case ConfigLoadResult::kNotWellFormed: return "not a well-formed configuration document";
    case ConfigLoadResult::kWrongEncryptedLength: return "wrong length for the encrypted form";
    case ConfigLoadResult::kProbablyWrongPassword: return "probably the wrong password";
    }
    return "unknown";
}

// The file is examined a second time only after a failed load. A null path is answered before the
// document is touched.
ConfigLoadResult LoadConfigDocumentWithCause(XmlDocument& doc, const char* path, int encrypted,
                                             const char* password) {
    if (path == nullptr)
        return ConfigLoadResult::kMissing;
    if (LoadConfigDocument(doc, path, encrypted, password) != 0)
        return ConfigLoadResult::kLoaded;
    return DiagnoseLoadFailure(path, encrypted, password);
}

ConfigLoadResult OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                    const char* password, std::string& path, int& encrypted) {
    // Resolved before the null test, so path and encrypted are set for a null name as well.
    encrypted = ResolveConfigPath(fileName, bUseXmb, path);
    if (fileName == nullptr)
        return ConfigLoadResult::kMissing;
    return LoadConfigDocumentWithCause(doc, path.c_str(), encrypted, password);
}

// Gives the classifications in document order and keeps repeated tags as separate entries.
std::vector<ClassificationInfo> ListClassifications(XmlDocument& doc) {
    std::vector<ClassificationInfo> list;
    XmlNode* parent = doc.FindPath("//Classification");
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr; child = doc.GetNextSibling(child)) {
        const int type = doc.GetNodeType(child);
        // Both element forms count, since an "ITEM" that holds only attributes may be written as
        // an empty element.
        if ((type != kXmlElement && type != kXmlEmptyElement) ||
            !EqualsIgnoreAsciiCase(doc.GetNodeName(child), "ITEM"))
            continue;
        const char* name = doc.GetAttribute(child, "ClassificationName");
        const char* tag = doc.GetAttribute(child, "QsTag");
        ClassificationInfo info;
        info.name = name != nullptr ? name : "";
        info.tag = tag != nullptr ? tag : "";
        list.push_back(info);
    }
    return list;
}

// The load result and *found answer different questions: kLoaded with *found 0 means that the
// document loaded but the tag was not found in it.
ConfigLoadResult ReadConfigClassification(const char* fileName, int bUseXmb, const char* password,
                                          const char* tag, ClassificationBlock& block, int* found) {
    std::string path;
    int encrypted = 0;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const ConfigLoadResult load = OpenConfigDocument(doc, fileName, bUseXmb, password, path, encrypted);
    const int isFound = ReadClassificationBlock(doc, tag, block);
    if (found != nullptr)
        *found = isFound;
    return load;
}

int ReadClassificationBlock(XmlDocument& doc, const char* tag, ClassificationBlock& block) {
    // Made in the loading direction, so the exchange below fills the block from the document.
    ProfileExchange exchange(&doc, 1, 0);
    XmlNode* node = FindClassification(doc, tag);
    XmlProfile item(&exchange, node);
    ExchangeClassification(item, block);
    return node != nullptr ? 1 : 0;
}

// Starts from a zeroed table and a fresh report, so nothing of an earlier call remains in either.
void BuildHostTable(const std::vector<HostRow>& rows, JyHostTable& table, HostTableReport& report) {
    std::memset(&table, 0, sizeof(table));
    report = HostTableReport();
    // The row count is capped to the int range before the cast. The table limit is then applied,
    // so with three rows more than VELMORA_MAX_HOSTS, rowsDropped is 3.
    report.rowsGiven = rows.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rows.size());
    report.rowsTaken = report.rowsGiven < VELMORA_MAX_HOSTS ? report.rowsGiven : VELMORA_MAX_HOSTS;
    report.rowsDropped = report.rowsGiven - report.rowsTaken;
    for (int i = 0; i < report.rowsTaken; ++i) {
        const HostRow& row = rows[static_cast<size_t>(i)];
        PlaceText(table.szHostName[i], row.name, kHostTextBytes, report, i, "Name");
        PlaceText(table.szHostAddress[i], row.address, kHostTextBytes, report, i, "Address");
        // The port column has 16 bits: 70000 is stored as 4464, and the cut is noted with both
        // values.
        table.wHostPort[i] = static_cast<uint16_t>(row.port & 0xFFFFu);
        if (row.port > 0xFFFFu)
            NoteCut(report, i, "Port", row.port, row.port & 0xFFFFu);
        table.dwHostWeight[i] = row.weight;
        // The table keeps the whole weight, but a host record has only 16 bits for it. The note
        // tells what remains once the row is copied to a record.
        if (row.weight > 0xFFFFu)
            NoteCut(report, i, "Weight", row.weight, row.weight & 0xFFFFu);
        table.nHostType[i] = row.hostType;
        PlaceText(table.szHostYybids[i], row.yybids, kHostYybidsBytes, report, i, "yybids");
        PlaceText(table.szHostAreas[i], row.areas, kHostTextBytes, report, i, "areas");
    }
    table.nHostCount = static_cast<int16_t>(report.rowsTaken);
}

}  // namespace velmora
