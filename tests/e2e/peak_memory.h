// Peak memory of one call, measured in a child process so that earlier work of the test
// program does not count. Linux only; elsewhere, and under sanitizers whose own memory use
// would swamp the figure, the measure is not available.
#ifndef VELMORA_TESTS_E2E_PEAK_MEMORY_H
#define VELMORA_TESTS_E2E_PEAK_MEMORY_H

#include <functional>

namespace velmora_e2e {

// True when PeakExtraBytes gives real figures in this build.
bool PeakMemoryAvailable();

// Runs fn in a forked child and gives how far the child's resident memory rose above what it
// held when it started, in bytes; -1 when not available or when the child died.
long long PeakExtraBytes(const std::function<void()>& fn);

}  // namespace velmora_e2e

#endif
