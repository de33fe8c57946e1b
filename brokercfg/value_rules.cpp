#include "brokercfg/value_rules.h"

#include "brokercfg/classification_block.h"
#include "support/text.h"

namespace velmora {

namespace {

constexpr FieldRule kHostFields[] = {
    {"Name", ReadRule::kText, kHostTextBytes, 63},
    {"Address", ReadRule::kText, kHostTextBytes, 63},
    {"Port", ReadRule::kWord, 65535, 7708},
    {"Weight", ReadRule::kWord, 65535, 0},
    {"TradVer", ReadRule::kBool, 1, 1},
    {"HostType", ReadRule::kLong, 0, 0},
    {"yybids", ReadRule::kText, kHostYybidsBytes, 99},
    {"areas", ReadRule::kText, kHostTextBytes, 49},
};
constexpr FieldRule kAccountTypeFields[] = {
    {"AccountType", ReadRule::kLong, 0, 0},
    {"Prompt", ReadRule::kText, kAccountPromptBytes, 63},
    {"HostType", ReadRule::kDecimalText, 255, 0},
};
constexpr FieldRule kSecurityTypeFields[] = {
    {"SecurityType", ReadRule::kLong, 0, 0},
    {"Prompt", ReadRule::kText, kSecurityPromptBytes, 63},
};
constexpr FieldRule kBranchFields[] = {
    {"ID", ReadRule::kText, kBranchIdBytes, 5},
    {"AutoFill", ReadRule::kText, 0, 63},
    {"Name", ReadRule::kText, kBranchNameBytes, 63},
    {"NoPrefix", ReadRule::kWord, 255, 0},
    {"HostType", ReadRule::kWord, 65535, 0},
    {"Prefix", ReadRule::kText, kBranchPrefixBytes, 29},
};

}  // namespace

const SectionRule kSectionRules[6] = {
    {"Site", kHostFields, 8, VELMORA_MAX_HOSTS, "hosts"},
    {"VipSite", kHostFields, 8, VELMORA_MAX_HOSTS, "hosts"},
    {"VipSite2", kHostFields, 8, VELMORA_MAX_HOSTS, "hosts"},
    {"LoginMode", kAccountTypeFields, 3, VELMORA_MAX_ACCOUNT_TYPES, "account types"},
    {"SecurityMode", kSecurityTypeFields, 2, 0, "security types"},
    {"Branch", kBranchFields, 6, VELMORA_MAX_BRANCHES, "branches"},
};

const FieldRule kOptionFieldRules[11] = {
    {"SwapCombo", ReadRule::kWord, 255, 0},
    {"ColorYzm", ReadRule::kWord, 255, 0},
    {"ZJZHMaxLen", ReadRule::kWord, 65535, 0},
    {"MustDigitPwd", ReadRule::kWord, 255, 0},
    {"MustAccountLen", ReadRule::kWord, 65535, 0},
    {"MaxAccountLen", ReadRule::kWord, 65535, 0},
    {"AqfsCombo", ReadRule::kWord, 255, 0},
    {"AuthPassInfo", ReadRule::kText, kAuthPassInfoBytes, 199},
    {"VipXMB", ReadRule::kWord, 255, 0},
    {"HasCXMode", ReadRule::kWord, 255, 0},
    {"MustTXMM", ReadRule::kWord, 255, 0},
};

const FieldRule kClassificationFieldRules[2] = {
    {kClassificationNameKey, ReadRule::kText, 0, 63},
    {kQsTagKey, ReadRule::kText, 0, 63},
};

const FieldRule* FindFieldRule(const FieldRule* rules, size_t count, const char* key) {
    for (size_t i = 0; i < count; ++i) {
        if (EqualsIgnoreAsciiCase(rules[i].key, key))
            return &rules[i];
    }
    return nullptr;
}

bool IsPlacedSecurityType(long type) {
    return (type >= 0 && type <= 7) || type == 100 || type == 104;
}

}  // namespace velmora
