// GetWtDefInfoFromXML: the account types, security types, branches and login options of one
// classification into the caller's WtDefInfo, by the record's fill rules.
#include "brokercfg/wt_def_info.h"

#include <cstring>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/field_copy.h"
#include "brokercfg/field_limits.h"
#include "support/text.h"

namespace velmora {

namespace {

// Drops everything above the low byte, so a nonzero value can come out as 0: 256 gives 0 and 257
// gives 1.
uint8_t Low8(uint32_t value) { return static_cast<uint8_t>(value & 0xFFu); }
// Masks in unsigned arithmetic, so a negative value has defined bits to keep. 70000 becomes 4464,
// and 65535 becomes -1 because the result is signed.
int16_t Low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

// The flag and prompt field of a security type; false for a type the record has no place for.
bool SecurityTypeSlot(WtDefInfo& info, int32_t type, uint8_t*& flag, char*& prompt) {
    // clang-format off
    switch (type) {
    case 0: flag = &info.bHasSecurityType0; prompt = info.szSecurityPrompt[0]; return true;
    case 1: flag = &info.bHasSecurityType1; prompt = info.szSecurityPrompt[1]; return true;
    case 2: flag = &info.bHasSecurityType2; prompt = info.szSecurityPrompt[2]; return true;
    case 3: flag = &info.bHasSecurityType3; prompt = info.szSecurityPrompt[3]; return true;
    case 4: flag = &info.bHasSecurityType4; prompt = info.szSecurityPrompt[4]; return true;
    case 5: flag = &info.bHasSecurityType5; prompt = info.szSecurityPrompt[5]; return true;
    case 6: flag = &info.bHasSecurityType6; prompt = info.szSecurityPrompt[6]; return true;
    // From here on the prompts are members of their own and not rows of szSecurityPrompt, so the
    // type cannot simply be used as an index.
    case 7: flag = &info.bHasSecurityType7; prompt = info.szSecurityPrompt7; return true;
    case 100: flag = &info.bHasSecurityType100; prompt = info.szSecurityPrompt100; return true;
    case 104: flag = &info.bHasSecurityType104; prompt = info.szSecurityPrompt104; return true;
    default: return false;
    }
    // clang-format on
}

}  // namespace

void ReadWtDefInfo(const char* pszQsTag, const char* pszFileName, WtDefInfo* pWtDefInfo,
                   int bUseXmb, const platform::Services& os) {
    // Must come before the call below, which binds the record to a reference.
    if (pWtDefInfo == nullptr)
        return;
    // The load status is dropped and found is not asked for, so this caller sees the same all-zero
    // record whether the file failed to load or the tag was missing.
    ReadWtDefInfoRecord(pszQsTag, pszFileName, *pWtDefInfo, bUseXmb, nullptr, nullptr, os.files);
}

XmlLoadStatus ReadWtDefInfoRecord(const char* tag, const char* fileName, WtDefInfo& info,
                                  int bUseXmb, const char* password, int* found,
                                  platform::FileApi& files) {
    if (found != nullptr)
        *found = 0;
    // Zeroed ahead of the argument check, so the early return below also hands back an empty
    // record.
    std::memset(&info, 0, sizeof(info));
    if (tag == nullptr || fileName == nullptr)
        return XmlLoadStatus::kMissing;
    ClassificationBlock block;
    int isFound = 0;
    const XmlLoadStatus load =
        ReadConfigClassification(fileName, bUseXmb, password, tag, block, &isFound, files);
    if (load == XmlLoadStatus::kLoaded && isFound != 0)
        FillWtDefInfo(block, info, bUseXmb);  // not found: the record stays all zero
    if (found != nullptr)
        *found = isFound;
    return load;
}

void FillWtDefInfo(const ClassificationBlock& block, WtDefInfo& info, int bUseXmb) {
    // Needed even after the caller's own memset, since this function can be called by itself: rows
    // past the counts, security types that do not occur and a skipped cVipXMB all rely on it.
    std::memset(&info, 0, sizeof(info));

    int rows = 0;
    // GetNext moves pos, so the loop header steps rows only. The limit is tested before a record
    // is taken: with 101 account types the last is left out and the count is 100.
    for (auto pos = block.listLoginMode.GetHeadPosition();
         pos != nullptr && rows < VELMORA_MAX_ACCOUNT_TYPES; ++rows) {
        const AccountTypeRecord& account = block.listLoginMode.GetNext(pos);
        info.nAccountType[rows] = Low16(account.lAccountType);
        CopyFieldText(info.szAccountPrompt[rows], account.szPrompt, kAccountPromptBytes);
        // The host type is held as text and becomes a number only here; a parsed 257 would be
        // stored as 1.
        info.cAccountHostType[rows] = Low8(static_cast<uint32_t>(ParseDecimal(account.szHostType)));
    }
    info.nAccountTypeCount = static_cast<int16_t>(rows);

    rows = 0;
    for (auto pos = block.listBranch.GetHeadPosition();
         pos != nullptr && rows < VELMORA_MAX_BRANCHES; ++rows) {
        const BranchRecord& branch = block.listBranch.GetNext(pos);
        CopyFieldText(info.szBranchId[rows], branch.szId, kBranchIdBytes);
        CopyFieldText(info.szBranchName[rows], branch.szName, kBranchNameBytes);
        info.cBranchNoPrefix[rows] = Low8(branch.wNoPrefix);
        CopyFieldText(info.szBranchPrefix[rows], branch.szPrefix, kBranchPrefixBytes);
        // Takes the whole 16-bit value, unlike NoPrefix above, which is cut to its low byte.
        info.dwBranchHostType[rows] = branch.wHostType;
    }
    info.nBranchCount = static_cast<int16_t>(rows);

    // No row counter here: the type picks the place, so list order matters only when a type occurs
    // twice.
    for (auto pos = block.listSecurityMode.GetHeadPosition(); pos != nullptr;) {
        const SecurityTypeRecord& security = block.listSecurityMode.GetNext(pos);
        uint8_t* flag = nullptr;
        char* prompt = nullptr;
        // The skip has to precede the writes below, because flag and prompt are still null for a
        // type without a slot.
        if (!SecurityTypeSlot(info, security.lSecurityType, flag, prompt))
            continue;
        *flag = 1;
        CopyFieldText(prompt, security.szPrompt, kSecurityPromptBytes);
    }

    const LoginOptions& options = block.options;
    info.cSwapCombo = Low8(options.wSwapCombo);
    info.cColorYzm = Low8(options.wColorYzm);
    // The lengths keep all 16 bits while the c fields keep 8: 256 stays 256 here but would turn
    // cSwapCombo into 0.
    info.dwZJZHMaxLen = options.wZJZHMaxLen;
    info.cMustDigitPwd = Low8(options.wMustDigitPwd);
    info.dwMustAccountLen = options.wMustAccountLen;
    info.dwMaxAccountLen = options.wMaxAccountLen;
    info.cAqfsCombo = Low8(options.wAqfsCombo);
    CopyFieldText(info.szAuthPassInfo, options.szAuthPassInfo, kAuthPassInfoBytes);
    // Otherwise cVipXMB keeps the 0 from the memset, whatever the document says.
    if (bUseXmb != 0)
        info.cVipXMB = Low8(options.wVipXMB);
    info.cMustTXMM = Low8(options.wMustTXMM);
    info.cHasCXMode = Low8(options.wHasCXMode);
}

}  // namespace velmora
