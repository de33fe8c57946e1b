// The summary of the end-to-end benchmark: a console reporter that keeps every run's time,
// then prints the whole calls against the sum of their phases and of the peers' phases, the
// time per record of the scaling runs, and the peak memory of reading calls.
#ifndef VELMORA_BENCH_E2E_REPORT_H
#define VELMORA_BENCH_E2E_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the tables from the runs seen; a table whose runs were filtered out is skipped.
    void PrintSummary() const;

private:
    // Seconds per iteration of a run by name, e.g. "BM_ReadHosts/1/1"; negative when absent.
    double Seconds(const std::string& name) const;
    std::map<std::string, double> m_seconds;
};

// Peak memory of one reading call per document size and form, each in a child process.
void PrintPeakMemory();

}  // namespace bench
}  // namespace velmora

#endif
