// The summary of the end-to-end benchmark, from the runs kept by a ResultStore: reading calls
// against their phases and against the peers, the conversion and the parse against theirs,
// the writing call's phases beside their peers, triple DES against OpenSSL, and the time per
// record of reads and writes from 1,000 to 100,000 records per section.
#ifndef VELMORA_BENCH_E2E_REPORT_H
#define VELMORA_BENCH_E2E_REPORT_H

#include <vector>

#include "bench/common/results.h"

namespace velmora {
namespace bench {

std::vector<Table> E2eSummary(const ResultStore& store);

}  // namespace bench
}  // namespace velmora

#endif
