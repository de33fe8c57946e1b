// The caller's records (JyHostTable, WtDefInfo) as the tool shows them: texts in UTF-8,
// numbers as the records hold them, printed as aligned text or written as JSON.
//
// JSON names every member in lowerCamelCase after the document's own attribute or element
// name, so that a member and its name in the document are equal ignoring case ("hostType"
// for "HostType", "zjzhMaxLen" for "ZJZHMaxLen", "vipSite" for "VipSite"); a classification's
// "ClassificationName" and "QsTag" are "name" and "tag". Every command writes and reads
// these names.
#ifndef VELMORA_TOOLS_OUTPUT_RECORD_VIEW_H
#define VELMORA_TOOLS_OUTPUT_RECORD_VIEW_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/output/json_writer.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {

struct HostView {
    std::string name;
    std::string address;
    uint32_t port;
    uint32_t weight;
    int32_t hostType;
    std::string areas;
    std::string yybids;
};

struct AccountTypeView {
    int32_t accountType;
    std::string prompt;
    uint32_t hostType;
};

struct SecurityTypeView {
    int32_t securityType;
    std::string prompt;
};

struct BranchView {
    std::string id;
    std::string name;
    uint32_t noPrefix;
    std::string prefix;
    uint32_t hostType;
};

struct OptionView {
    const char* key;      // the document's attribute name ("SwapCombo")
    const char* jsonKey;  // as JSON names it ("swapCombo")
    bool isText;
    uint32_t number;
    std::string text;
};

// The rows in use of a host table.
std::vector<HostView> ViewHosts(const JyHostTable& table);

struct EntrustView {
    std::vector<AccountTypeView> accountTypes;
    std::vector<SecurityTypeView> securityTypes;  // in the order 0..7, 100, 104
    std::vector<BranchView> branches;
    std::vector<OptionView> options;  // in the order of the "Option" element
};
EntrustView ViewEntrust(const WtDefInfo& info);

// Aligned columns with a header line; "(none)" for an empty list.
void PrintHosts(std::FILE* out, const std::vector<HostView>& hosts, const char* indent);
void PrintEntrust(std::FILE* out, const EntrustView& view);

// A document's attribute or element name as a JSON member: its leading capitals in lower
// case, the last of them kept when a lower-case letter follows ("HostType" -> "hostType",
// "ZJZHMaxLen" -> "zjzhMaxLen", "ID" -> "id"); other names as they are.
std::string JsonMemberName(const std::string& documentName);

void WriteHostsJson(JsonWriter& json, const std::vector<HostView>& hosts);
void WriteEntrustJson(JsonWriter& json, const EntrustView& view);

// Rows of text cells printed in columns two spaces apart, widths by terminal columns.
void PrintColumns(std::FILE* out, const std::vector<std::vector<std::string>>& rows,
                  const char* indent);

}  // namespace tool
}  // namespace velmora

#endif
