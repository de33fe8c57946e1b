/* Compiled by scripts/check-header.sh as C (C89, C99, C11) and as C++ (C++98, C++11, C++17)
 * by every compiler of the table, with warnings as errors. The header's own layout checks run
 * in each of them; this file adds member writes (the same probes as the layout test) and
 * checks that the function-pointer types match the prototypes: a mismatch is an error in C++
 * and an incompatible-pointer diagnostic in C. */
#include "velmora/velmora.h"

#include "../record_probes.inc"

/* The version macros work in the preprocessor (-Wundef makes a missing one an error) and as
 * a text. */
#if VELMORA_VERSION_NUMBER < 10100 || VELMORA_VERSION_MAJOR < 1
#error "velmora/version.h gives no version"
#endif
const char* HeaderCheckVersion(void);
const char* HeaderCheckVersion(void) { return VELMORA_VERSION_STRING; }

int HeaderCheckUse(JyHostTable* table, WtDefInfo* info, char* hardInfo);

int HeaderCheckUse(JyHostTable* table, WtDefInfo* info, char* hardInfo) {
    PFN_ProcessJYHostFromXML processHosts = &ProcessJYHostFromXML;
    PFN_GetWtDefInfoFromXML readInfo = &GetWtDefInfoFromXML;
    PFN_GetXUserHardInfo hardInfoText = &GetXUserHardInfo;

    WriteJyHostTableProbes(table);
    WriteWtDefInfoProbes(info);
    processHosts("MDZQ", "config.xml", 1, (char)VELMORA_VIPSITE2, table, 0);
    readInfo("MDZQ", "config.xml", info, 0);
    return hardInfoText(hardInfo, VELMORA_HARDINFO_SIZE);
}
