// Where the time of a writing call of ProcessJYHostFromXML goes: the call itself, timed
// through the library's phase hook (support/call_phase.h), which reads a clock at the end of
// each step of the call. The phases add up to the whole call.
#ifndef VELMORA_BENCH_E2E_WRITEPATH_H
#define VELMORA_BENCH_E2E_WRITEPATH_H

#include <string>

#include "support/call_phase.h"
#include "velmora/velmora.h"

namespace velmora {
namespace bench {

// The library's phases in their order, and one more: what follows the last of them until
// the call returns (the document and the records destroyed).
enum WritePhase {
    kWpResolve = static_cast<int>(CallPhase::kResolve),
    kWpFileRead = static_cast<int>(CallPhase::kFileRead),
    kWpDecrypt = static_cast<int>(CallPhase::kDecrypt),
    kWpConvertIn = static_cast<int>(CallPhase::kConvertIn),
    kWpParse = static_cast<int>(CallPhase::kParse),
    kWpExchangeLoad = static_cast<int>(CallPhase::kExchangeLoad),
    kWpRows = static_cast<int>(CallPhase::kRows),
    kWpExchangeStore = static_cast<int>(CallPhase::kExchangeStore),
    kWpWatermark = static_cast<int>(CallPhase::kWatermark),
    kWpWriteText = static_cast<int>(CallPhase::kWriteText),
    kWpConvertOut = static_cast<int>(CallPhase::kConvertOut),
    kWpEncrypt = static_cast<int>(CallPhase::kEncrypt),
    kWpOpenTemporary = static_cast<int>(CallPhase::kOpenTemporary),
    kWpFileWrite = static_cast<int>(CallPhase::kFileWrite),
    kWpFlushFile = static_cast<int>(CallPhase::kFlushFile),
    kWpRename = static_cast<int>(CallPhase::kRename),
    kWpFlushFolder = static_cast<int>(CallPhase::kFlushFolder),
    kWpTeardown = kCallPhaseCount,
    kWpCount
};

// The short name of a phase (also its counter's name) and its line in the summary.
const char* WritePhaseName(int phase);
const char* WritePhaseText(int phase);

// One writing call of table as the "Site" list of tag into fileName (a ".xml" name; its
// ".xmb" twin when xmb), adding each phase's seconds to seconds[phase]. Gives the seconds of
// the whole call.
double TimedWriteCall(const char* tag, const std::string& fileName, bool xmb, JyHostTable& table,
                      double* seconds);

}  // namespace bench
}  // namespace velmora

#endif
