// The in-memory image of one classification: its names, login options and six sections.
#ifndef VELMORA_BROKERCFG_CLASSIFICATION_BLOCK_H
#define VELMORA_BROKERCFG_CLASSIFICATION_BLOCK_H

#include "brokercfg/login_options.h"
#include "brokercfg/record_list.h"
#include "brokercfg/records.h"

namespace velmora {

// The attributes of a classification's "ITEM", and the name of that element (which every
// record of a section shares).
constexpr char kClassificationNameKey[] = "ClassificationName";
constexpr char kQsTagKey[] = "QsTag";
constexpr char kItemElementName[] = "ITEM";

class ClassificationBlock {
public:
    ClassificationBlock();
    virtual ~ClassificationBlock();
    ClassificationBlock(const ClassificationBlock&) = delete;
    ClassificationBlock& operator=(const ClassificationBlock&) = delete;

    char szClassificationName[64];  // "ClassificationName"
    char szQsTag[64];               // "QsTag"
    LoginOptions options;           // "Misc"/"Option"
    RecordList<HostRecord> listSite;
    RecordList<HostRecord> listVipSite;
    RecordList<HostRecord> listVipSite2;
    RecordList<AccountTypeRecord> listLoginMode;
    RecordList<SecurityTypeRecord> listSecurityMode;
    RecordList<BranchRecord> listBranch;
};

}  // namespace velmora

#endif
