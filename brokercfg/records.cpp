/*
 * Ties the fields of each record kind to the attributes of its element, one function per kind. The
 * same calls serve loading and saving, so a key, its size limit and its default are stated once
 * for both directions.
 */
#include "brokercfg/records.h"

#include "litexml/xml_profile.h"

namespace velmora {

void ExchangeHostRecord(XmlProfile& item, HostRecord& record) {
    ExchangeString(&item, "Name", record.szName, static_cast<int>(sizeof(record.szName)), "");
    ExchangeString(&item, "Address", record.szAddress, static_cast<int>(sizeof(record.szAddress)),
                   "");
    ExchangeShort(&item, "Port", &record.wPort, 7708);
    ExchangeShort(&item, "Weight", &record.wWeight, 0);
    // The default of 1 applies to a missing attribute only: a record made from a table row carries
    // 0 here.
    ExchangeBool(&item, "TradVer", &record.bTradVer, 1);
    ExchangeLong(&item, "HostType", &record.lHostType, 0);
    ExchangeString(&item, "yybids", record.szYybids, static_cast<int>(sizeof(record.szYybids)), "");
    ExchangeString(&item, "areas", record.szAreas, static_cast<int>(sizeof(record.szAreas)), "");
}

void ExchangeAccountTypeRecord(XmlProfile& item, AccountTypeRecord& record) {
    ExchangeLong(&item, "AccountType", &record.lAccountType, 0);
    ExchangeString(&item, "Prompt", record.szPrompt, static_cast<int>(sizeof(record.szPrompt)), "");
    // Stays text at this point; FillWtDefInfo parses it and keeps the low 8 bits.
    ExchangeString(&item, "HostType", record.szHostType,
                   static_cast<int>(sizeof(record.szHostType)), "");
}

void ExchangeSecurityTypeRecord(XmlProfile& item, SecurityTypeRecord& record) {
    ExchangeLong(&item, "SecurityType", &record.lSecurityType, 0);
    ExchangeString(&item, "Prompt", record.szPrompt, static_cast<int>(sizeof(record.szPrompt)), "");
}

void ExchangeBranchRecord(XmlProfile& item, BranchRecord& record) {
    // The field has 6 bytes, so an ID keeps at most five.
    ExchangeString(&item, "ID", record.szId, static_cast<int>(sizeof(record.szId)), "");
    ExchangeString(&item, "AutoFill", record.szAutoFill,
                   static_cast<int>(sizeof(record.szAutoFill)), "");
    ExchangeString(&item, "Name", record.szName, static_cast<int>(sizeof(record.szName)), "");
    ExchangeShort(&item, "NoPrefix", &record.wNoPrefix, 0);
    // A 16-bit number here, although the same key is text in an account type and a 32-bit number
    // in a host.
    ExchangeShort(&item, "HostType", &record.wHostType, 0);
    ExchangeString(&item, "Prefix", record.szPrefix, static_cast<int>(sizeof(record.szPrefix)), "");
}

}  // namespace velmora
