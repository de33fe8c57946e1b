// What the benchmark programs share for their summaries: a console reporter that keeps the
// time and counters of every run by name, tables that print as aligned text and as Markdown,
// and the "--velmora-markdown=FILE" option through which scripts/bench.sh collects the
// Markdown tables for bench/README.md.
#ifndef VELMORA_BENCH_COMMON_RESULTS_H
#define VELMORA_BENCH_COMMON_RESULTS_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace bench {

// Keeps every run's seconds per iteration and its counters; with repetitions the median
// stands for the run.
class ResultStore : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                name = run.run_name.str();
                m_fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration &&
                       m_fromMedian.count(run.benchmark_name()) == 0) {
                name = run.benchmark_name();
            } else {
                continue;
            }
            // "/iterations:N", "/repeats:N" and "/min_time:T" are left out of the name:
            // tables look runs up by their arguments.
            for (const char* fixed : {"/iterations:", "/repeats:", "/min_time:"}) {
                const size_t at = name.find(fixed);
                if (at == std::string::npos)
                    continue;
                const size_t end = name.find('/', at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            m_seconds[name] = seconds;
            for (const auto& counter : run.counters)
                m_counters[name][counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of a run by its name, e.g. "BM_ReadHosts/1/1"; -1 when absent.
    double Seconds(const std::string& name) const {
        auto found = m_seconds.find(name);
        return found == m_seconds.end() ? -1 : found->second;
    }
    // A counter of a run as Google Benchmark reports it; -1 when absent.
    double Counter(const std::string& name, const std::string& counter) const {
        auto run = m_counters.find(name);
        if (run == m_counters.end())
            return -1;
        auto found = run->second.find(counter);
        return found == run->second.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, std::map<std::string, double>> m_counters;
    std::set<std::string> m_fromMedian;
};

inline std::string RunName(const char* name, long long a) {
    return std::string(name) + "/" + std::to_string(a);
}
inline std::string RunName(const char* name, long long a, long long b) {
    return RunName(name, a) + "/" + std::to_string(b);
}

// Formats a figure; "-" for the absent value (negative).
inline std::string Fixed(double value, int decimals) {
    if (value < 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}
// A difference, which may be negative; "-" when either side is absent.
inline std::string Difference(double a, double b, double scale, int decimals) {
    if (a < 0 || b < 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof(text), "%+.*f", decimals, (a - b) * scale);
    return text;
}
inline std::string Micros(double seconds) { return Fixed(seconds < 0 ? -1 : seconds * 1e6, 1); }
inline std::string Millis(double seconds) { return Fixed(seconds < 0 ? -1 : seconds * 1e3, 2); }
inline std::string Ratio(double a, double b) { return a > 0 && b > 0 ? Fixed(a / b, 2) : "-"; }

// Sum of the parts; -1 when any is absent.
inline double Sum(const std::vector<double>& parts) {
    double total = 0;
    for (double part : parts) {
        if (part < 0)
            return -1;
        total += part;
    }
    return total;
}

// A table with a title, a header row and rows of texts; a note below it says how to read it.
struct Table {
    std::string title;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string note;

    void Row(std::vector<std::string> cells) { rows.push_back(std::move(cells)); }

    // Aligned columns, the first to the left, the others to the right.
    void Print(std::FILE* out) const {
        std::vector<size_t> width(header.size(), 0);
        for (size_t c = 0; c < header.size(); ++c)
            width[c] = header[c].size();
        for (const auto& row : rows)
            for (size_t c = 0; c < row.size() && c < width.size(); ++c)
                width[c] = row[c].size() > width[c] ? row[c].size() : width[c];
        std::fprintf(out, "\n%s\n", title.c_str());
        auto line = [&](const std::vector<std::string>& cells) {
            for (size_t c = 0; c < width.size(); ++c) {
                const std::string cell = c < cells.size() ? cells[c] : "";
                if (c == 0)
                    std::fprintf(out, "%-*s", static_cast<int>(width[c]), cell.c_str());
                else
                    std::fprintf(out, "  %*s", static_cast<int>(width[c]), cell.c_str());
            }
            std::fprintf(out, "\n");
        };
        line(header);
        for (const auto& row : rows)
            line(row);
        if (!note.empty())
            std::fprintf(out, "%s\n", note.c_str());
    }

    void Markdown(std::FILE* out) const {
        std::fprintf(out, "\n#### %s\n\n|", title.c_str());
        for (const auto& cell : header)
            std::fprintf(out, " %s |", cell.c_str());
        std::fprintf(out, "\n|");
        for (size_t c = 0; c < header.size(); ++c)
            std::fprintf(out, c == 0 ? "---|" : "---:|");
        std::fprintf(out, "\n");
        for (const auto& row : rows) {
            std::fprintf(out, "|");
            for (size_t c = 0; c < header.size(); ++c)
                std::fprintf(out, " %s |", c < row.size() ? row[c].c_str() : "");
            std::fprintf(out, "\n");
        }
        if (!note.empty())
            std::fprintf(out, "\n%s\n", note.c_str());
    }
};

// Removes "--velmora-markdown=FILE" from the arguments and gives FILE ("" when absent).
inline std::string TakeMarkdownPath(int* argc, char** argv) {
    static const char kFlag[] = "--velmora-markdown=";
    std::string path;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) == 0)
            path = argv[i] + sizeof(kFlag) - 1;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return path;
}

// Prints the tables to standard output and, when path is given, writes them as Markdown
// there, under a heading with the program's name.
inline void EmitTables(const std::vector<Table>& tables, const std::string& path,
                       const char* program) {
    for (const Table& table : tables)
        table.Print(stdout);
    if (path.empty())
        return;
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(out, "\n### %s\n", program);
    for (const Table& table : tables)
        table.Markdown(out);
    std::fclose(out);
}

}  // namespace bench
}  // namespace velmora

#endif
