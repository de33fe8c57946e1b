// Default entrust information: the account types, security types, branches and login options
// of one classification, handed to the caller in one WtDefInfo record (the body of
// GetWtDefInfoFromXML), and the fill rules from a classification into that record.
#ifndef VELMORA_BROKERCFG_WT_DEF_INFO_H
#define VELMORA_BROKERCFG_WT_DEF_INFO_H

#include "litexml/xml_status.h"
#include "platform/services.h"
#include "velmora/velmora.h"

namespace velmora {

class ClassificationBlock;

// The body of GetWtDefInfoFromXML: zeroes *pWtDefInfo, then fills it from the classification
// tagged pszQsTag. Only reads. A null record does nothing; a null tag or file name, a file
// that does not load or a missing classification leave the record all zero. Files are those
// of os.
void ReadWtDefInfo(const char* pszQsTag, const char* pszFileName, WtDefInfo* pWtDefInfo,
                   int bUseXmb, const platform::Services& os);

// ReadWtDefInfo with the document's password (null: the document password) and the cause:
// zeroes info and fills it. Gives why the file did not load, kOutOfMemory when memory ran
// out (the record stays zero), else kLoaded: a missing classification then leaves the record
// zero, and *found (when given) 0.
XmlLoadStatus ReadWtDefInfoRecord(const char* tag, const char* fileName, WtDefInfo& info,
                                  int bUseXmb, const char* password, int* found,
                                  platform::FileApi& files);

// Zeroes info and fills it from block: at most 100 account types and 300 branches, security
// types placed by type (others skipped, a later one of a type overwriting the prompt), and
// the login options; cVipXMB only when bUseXmb is nonzero.
void FillWtDefInfo(const ClassificationBlock& block, WtDefInfo& info, int bUseXmb);

}  // namespace velmora

#endif
