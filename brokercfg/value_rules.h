// The rules by which the client reads each value of a classification, in one place for
// every reader and writer of the tool: how each attribute is read, how much of a text the
// caller's field receives, how much the record keeps (and a write stores back), how many rows
// of each section the caller receives, and which security types it places.
#ifndef VELMORA_BROKERCFG_VALUE_RULES_H
#define VELMORA_BROKERCFG_VALUE_RULES_H

#include <cstddef>

#include "brokercfg/field_limits.h"

namespace velmora {

// How the client reads an attribute.
enum class ReadRule {
    kText,         // cut to the bytes the caller's field holds
    kWord,         // ParseInteger, low 16 bits
    kLong,         // decimal only
    kBool,         // "YES", "TRUE" or "1" in any case; everything else is NO
    kDecimalText,  // kept as a text, handed over as its decimal value
};

struct FieldRule {
    const char* key;
    ReadRule rule;
    // Texts: the bytes the caller receives, 0 when no caller receives it. Numbers: the
    // largest value the caller's field holds (255 for a byte, 65535 for 16 bits, 0: 32 bits).
    long limit;
    // Texts: the bytes the record holds, which a write stores back. Numbers: the default.
    long stored;
};

struct SectionRule {
    const char* element;  // "Site", ..., "Branch"
    const FieldRule* fields;
    size_t fieldCount;
    int rows;          // the caller's rows, 0 when every record is handed over
    const char* what;  // "hosts", "account types", ...
};

// The six sections in the order of the classification exchange: Site, VipSite, VipSite2,
// LoginMode, SecurityMode, Branch. Each section's fields are in the order of its record.
extern const SectionRule kSectionRules[6];
enum { kSecurityModeRules = 4 };  // the index of "SecurityMode" in kSectionRules
// "Misc"/"Option" in the order of the exchange, and the classification's own attributes.
extern const FieldRule kOptionFieldRules[11];
extern const FieldRule kClassificationFieldRules[2];

// The rule of key (ASCII case ignored) among count rules; null when none has it.
const FieldRule* FindFieldRule(const FieldRule* rules, size_t count, const char* key);

// The security types the client places (0 to 7, 100, 104); every other one is skipped.
bool IsPlacedSecurityType(long type);

}  // namespace velmora

#endif
