// How many bytes of text each field of the caller's records takes: every field is wider
// by its terminator (the host table's text columns by two bytes), so a copy of at most this
// many bytes into a zeroed field stays terminated. Counted in bytes, so a double-byte
// character that straddles a limit is cut in two.
#ifndef VELMORA_BROKERCFG_FIELD_LIMITS_H
#define VELMORA_BROKERCFG_FIELD_LIMITS_H

#include "velmora/velmora.h"

namespace velmora {

// JyHostTable: szHostName, szHostAddress and szHostAreas (50 bytes), szHostYybids (100).
constexpr int kHostTextBytes = 48;
constexpr int kHostYybidsBytes = 99;

// WtDefInfo.
constexpr int kAccountPromptBytes = 31;   // szAccountPrompt (32 bytes)
constexpr int kSecurityPromptBytes = 39;  // the security type prompts (40 bytes)
constexpr int kBranchIdBytes = 5;         // szBranchId (6 bytes)
constexpr int kBranchNameBytes = 34;      // szBranchName (35 bytes)
constexpr int kBranchPrefixBytes = 29;    // szBranchPrefix (30 bytes)
constexpr int kAuthPassInfoBytes = 199;   // szAuthPassInfo (200 bytes)

static_assert(sizeof(JyHostTable::szHostName[0]) == kHostTextBytes + 2, "host text column");
static_assert(sizeof(JyHostTable::szHostAddress[0]) == kHostTextBytes + 2, "host text column");
static_assert(sizeof(JyHostTable::szHostAreas[0]) == kHostTextBytes + 2, "host text column");
static_assert(sizeof(JyHostTable::szHostYybids[0]) == kHostYybidsBytes + 1, "yybids column");
static_assert(sizeof(WtDefInfo::szAccountPrompt[0]) == kAccountPromptBytes + 1, "account prompt");
static_assert(sizeof(WtDefInfo::szSecurityPrompt[0]) == kSecurityPromptBytes + 1,
              "security prompt");
static_assert(sizeof(WtDefInfo::szSecurityPrompt7) == kSecurityPromptBytes + 1, "security prompt");
static_assert(sizeof(WtDefInfo::szBranchId[0]) == kBranchIdBytes + 1, "branch id");
static_assert(sizeof(WtDefInfo::szBranchName[0]) == kBranchNameBytes + 1, "branch name");
static_assert(sizeof(WtDefInfo::szBranchPrefix[0]) == kBranchPrefixBytes + 1, "branch prefix");
static_assert(sizeof(WtDefInfo::szAuthPassInfo) == kAuthPassInfoBytes + 1, "auth pass info");

}  // namespace velmora

#endif
