// The velmora tool's commands on a document of about 10 MiB (four classifications, the
// host, record and option parts of each), run in this process through ToolMain with their
// output sent to /dev/null, beside one reading call of the same document: GetWtDefInfoFromXML,
// the export the client makes. The summary at the end gives each command as a multiple of
// that call. Edits alternate between two values, so that every run writes the file; the host
// and record lists given are shorter than the document's, whose rows beyond what the client
// reads they delete (--allow-cut).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/config_generator.h"
#include "e2e_corpus.h"
#include "platform/code_page.h"
#include "tools/command_line/tool_command.h"
#include "velmora/velmora.h"

namespace velmora {
namespace bench {
namespace {

const CorpusDocument& Document() { return SizedDocument(2); }

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The standard output and error sent to /dev/null for the life of the object.
class Silence {
public:
    Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

private:
    int m_out;
    int m_err;
};

int RunToolCommand(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"velmora"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    const Silence quiet;
    return tool::ToolMain(static_cast<int>(argv.size()), argv.data());
}

// A command run over and over; its exit code must be expected, else the benchmark fails.
void RunCommand(benchmark::State& state, const std::vector<std::string>& args, int expected = 0) {
    for (auto _ : state) {
        const int code = RunToolCommand(args);
        if (code != expected) {
            state.SkipWithError(("exit code " + std::to_string(code)).c_str());
            return;
        }
    }
    state.SetLabel(std::to_string(Document().utf8.size() >> 10) + " KiB");
}

// An edit made on a private copy, alternating between two argument lists.
void RunEdit(benchmark::State& state, const std::string& label,
             const std::vector<std::string> (&alternatives)[2]) {
    (void)label;
    int i = 0;
    for (auto _ : state) {
        const int code = RunToolCommand(alternatives[i++ & 1]);
        if (code != 0) {
            state.SkipWithError(("exit code " + std::to_string(code)).c_str());
            return;
        }
    }
}

// The yardstick: one reading call of the export on the same document, plain or encrypted.
void BM_ReadingCall(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const bool xmb = state.range(0) != 0;
    std::unique_ptr<WtDefInfo> info(new WtDefInfo());
    for (auto _ : state) {
        GetWtDefInfoFromXML(doc.tag.c_str(), (xmb ? doc.xmbCall : doc.plainName).c_str(),
                            info.get(), xmb ? 1 : 0);
        benchmark::DoNotOptimize(info.get());
    }
    state.SetLabel(std::to_string(doc.utf8.size() >> 10) + " KiB");
}
BENCHMARK(BM_ReadingCall)->ArgName("xmb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Show(benchmark::State& state) { RunCommand(state, {"show", Document().plainName}); }
BENCHMARK(BM_Show)->Unit(benchmark::kMillisecond);

void BM_ShowTag(benchmark::State& state) {
    RunCommand(state, {"show", Document().plainName, "--tag", Document().tag});
}
BENCHMARK(BM_ShowTag)->Unit(benchmark::kMillisecond);

void BM_HostsCsv(benchmark::State& state) {
    RunCommand(state, {"hosts", Document().plainName, "--tag", Document().tag, "--csv"});
}
BENCHMARK(BM_HostsCsv)->Unit(benchmark::kMillisecond);

// check finds problems in the generated document (texts longer than the client's fields),
// so it ends with 1.
void BM_Check(benchmark::State& state) { RunCommand(state, {"check", Document().plainName}, 1); }
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

// diff of the document against a copy with one option changed: exit 1 (they differ).
void BM_Diff(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string other = PrivateCopy(doc, false, "diff");
    const std::vector<std::string> set = {"options", "set",   other,
                                          "--tag",   doc.tag, "SwapCombo=100"};
    RunToolCommand(set);
    RunCommand(state, {"diff", doc.plainName, other}, 1);
}
BENCHMARK(BM_Diff)->Unit(benchmark::kMillisecond);

// diff of two documents of the same shape whose every record differs (another seed of the
// generator): the whole output, about 100,000 lines. Exit 1 (they differ).
void BM_DiffEveryRecord(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string other = PrivateCopy(doc, false, "diff-all");
    const std::string gbk = GenerateConfigDocumentOfSize(10u << 20, 4, 8);
    std::u16string wide(gbk.size(), u'\0');
    const int units =
        platform::MultiByteToWide(platform::kCodePageGbk, gbk.data(), static_cast<int>(gbk.size()),
                                  &wide[0], static_cast<int>(wide.size()));
    std::string utf8(3 * static_cast<size_t>(units > 0 ? units : 0), '\0');
    const int bytes = platform::WideToMultiByte(platform::kCodePageUtf8, wide.data(), units,
                                                &utf8[0], static_cast<int>(utf8.size()));
    utf8.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    WriteText(other, utf8);
    RunCommand(state, {"diff", doc.plainName, other}, 1);
}
BENCHMARK(BM_DiffEveryRecord)->Unit(benchmark::kMillisecond);

void BM_OptionsSet(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string file = PrivateCopy(doc, state.range(0) != 0, "options");
    const std::string name = state.range(0) != 0 ? file.substr(0, file.size() - 1) + "b" : file;
    const std::vector<std::string> edits[2] = {
        {"options", "set", name, "--tag", doc.tag, "SwapCombo=1"},
        {"options", "set", name, "--tag", doc.tag, "SwapCombo=2"}};
    RunEdit(state, "options", edits);
}
BENCHMARK(BM_OptionsSet)->ArgName("xmb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HostsSet(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string file = PrivateCopy(doc, false, "hosts");
    std::string lists[2];
    for (int k = 0; k < 2; ++k) {
        lists[k] = file + ".hosts" + std::to_string(k) + ".csv";
        std::string csv = "Name,Address,Port,Weight,HostType,areas,yybids\n";
        for (int row = 0; row < 100; ++row)
            csv += "host" + std::to_string(row) + ",10.0.0." + std::to_string(row % 250) + "," +
                   std::to_string(7708 + k) + ",1,0,,\n";
        WriteText(lists[k], csv);
    }
    const std::vector<std::string> edits[2] = {{"hosts", "set", file, "--tag", doc.tag, "--list",
                                                "site", "--from", lists[0], "--allow-cut"},
                                               {"hosts", "set", file, "--tag", doc.tag, "--list",
                                                "site", "--from", lists[1], "--allow-cut"}};
    RunEdit(state, "hosts", edits);
}
BENCHMARK(BM_HostsSet)->Unit(benchmark::kMillisecond);

void BM_RecordsSet(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string file = PrivateCopy(doc, false, "records");
    std::string lists[2];
    for (int k = 0; k < 2; ++k) {
        lists[k] = file + ".branches" + std::to_string(k) + ".csv";
        std::string csv = "ID,AutoFill,Name,NoPrefix,HostType,Prefix\n";
        for (int row = 0; row < 100; ++row)
            csv += std::to_string(1000 + row) + ",,branch" + std::to_string(row) + "," +
                   std::to_string(k) + ",0,SH\n";
        WriteText(lists[k], csv);
    }
    const std::vector<std::string> edits[2] = {
        {"records", "set", file, "--tag", doc.tag, "--section", "Branch", "--from", lists[0],
         "--allow-cut"},
        {"records", "set", file, "--tag", doc.tag, "--section", "Branch", "--from", lists[1],
         "--allow-cut"}};
    RunEdit(state, "records", edits);
}
BENCHMARK(BM_RecordsSet)->Unit(benchmark::kMillisecond);

void BM_ClassificationRename(benchmark::State& state) {
    const CorpusDocument& doc = Document();
    const std::string file = PrivateCopy(doc, false, "rename");
    const std::vector<std::string> edits[2] = {
        {"classification", "rename", file, "--tag", "QS1", "--to", "QSX"},
        {"classification", "rename", file, "--tag", "QSX", "--to", "QS1"}};
    RunEdit(state, "rename", edits);
}
BENCHMARK(BM_ClassificationRename)->Unit(benchmark::kMillisecond);

// Each command's time as a multiple of the reading call of the same form.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto plain = m_seconds.find("BM_ReadingCall/xmb:0");
        const auto xmb = m_seconds.find("BM_ReadingCall/xmb:1");
        if (plain == m_seconds.end() || plain->second <= 0)
            return;
        std::printf("\nTimes one reading call of the same form (plain %.1f ms", plain->second);
        if (xmb != m_seconds.end())
            std::printf(", encrypted %.1f ms", xmb->second);
        std::printf("):\n");
        for (const auto& entry : m_seconds) {
            const bool encrypted = entry.first.find("xmb:1") != std::string::npos;
            const double base = encrypted && xmb != m_seconds.end() ? xmb->second : plain->second;
            std::printf("  %-36s %8.1f ms  %5.1f x\n", entry.first.c_str(), entry.second,
                        entry.second / base);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace
}  // namespace bench
}  // namespace velmora

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
