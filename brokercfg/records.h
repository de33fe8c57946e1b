// The records of a classification's sections, one per "ITEM" element, and their exchanges
// with those elements. Texts hold a terminator, so a field of n bytes keeps n - 1 bytes.
#ifndef VELMORA_BROKERCFG_RECORDS_H
#define VELMORA_BROKERCFG_RECORDS_H

#include <cstdint>

namespace velmora {

class XmlProfile;

// A trading host (sections "Site", "VipSite", "VipSite2").
struct HostRecord {
    char szName[64];     // "Name"
    char szAddress[64];  // "Address"
    uint16_t wPort;      // "Port", default 7708
    uint16_t wWeight;    // "Weight"
    int32_t bTradVer;    // "TradVer", default 1; kept in the document only
    int32_t lHostType;   // "HostType", decimal only
    char szYybids[100];  // "yybids", carried as text
    char szAreas[50];    // "areas", carried as text
};

// An account type (section "LoginMode").
struct AccountTypeRecord {
    int32_t lAccountType;  // "AccountType", decimal only
    char szPrompt[64];     // "Prompt"
    char szHostType[64];   // "HostType", kept as text
};

// A security type (section "SecurityMode").
struct SecurityTypeRecord {
    int32_t lSecurityType;  // "SecurityType", decimal only
    char szPrompt[64];      // "Prompt"
};

// A branch with its prefix (section "Branch").
struct BranchRecord {
    char szId[6];         // "ID"
    char szAutoFill[64];  // "AutoFill"; kept in the document only
    char szName[64];      // "Name"
    uint16_t wNoPrefix;   // "NoPrefix", decimal or 0X hexadecimal
    uint16_t wHostType;   // "HostType", decimal or 0X hexadecimal
    char szPrefix[30];    // "Prefix"
};

// Each loads or stores by the direction of item's exchange, the keys in the order listed
// above; a stored "ITEM" gets exactly these attributes in this order.
void ExchangeHostRecord(XmlProfile& item, HostRecord& record);
void ExchangeAccountTypeRecord(XmlProfile& item, AccountTypeRecord& record);
void ExchangeSecurityTypeRecord(XmlProfile& item, SecurityTypeRecord& record);
void ExchangeBranchRecord(XmlProfile& item, BranchRecord& record);

}  // namespace velmora

#endif
