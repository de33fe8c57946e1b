// The summary of the end-to-end benchmark: a console reporter that keeps every run's time,
// then prints the whole calls against the sum of their phases and of the peers' phases, the
// time per record of the scaling runs, and the peak memory of reading calls.
#ifndef VELMORA_BENCH_E2E_REPORT_H
#define VELMORA_BENCH_E2E_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <set>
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
    std::set<std::string> m_fromMedian;
};

// Peak memory of one reading call per document size and form, each in a fresh process.
void PrintPeakMemory();

// The fresh process of PrintPeakMemory: "bench_e2e <kPeakReadFlag> file tag useXmb" makes one
// reading call and prints how far it lifted the resident memory, in bytes.
constexpr char kPeakReadFlag[] = "--velmora-peak-read";
int PeakReadMain(int argc, char** argv);

}  // namespace bench
}  // namespace velmora

#endif
