#include "e2e_report.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "e2e_corpus.h"
#include "velmora/velmora.h"

namespace velmora {
namespace bench {

namespace {

std::string Key(const char* name, int a, int b) {
    return std::string(name) + "/" + std::to_string(a) + "/" + std::to_string(b);
}
std::string Key(const char* name, int a) { return std::string(name) + "/" + std::to_string(a); }

// Sum of the given runs; negative when any is absent.
double Sum(const std::vector<double>& parts) {
    double total = 0;
    for (double part : parts) {
        if (part < 0)
            return -1;
        total += part;
    }
    return total;
}

void PrintMicros(double seconds) {
    if (seconds < 0)
        std::printf(" %11s", "-");
    else
        std::printf(" %11.1f", seconds * 1e6);
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    // With repetitions the median stands for the run; without, the single run does.
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            m_seconds[run.run_name.str()] = seconds;
            m_fromMedian.insert(run.run_name.str());
        } else if (run.run_type == Run::RT_Iteration &&
                   m_fromMedian.count(run.benchmark_name()) == 0) {
            m_seconds[run.benchmark_name()] = seconds;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

double SummaryReporter::Seconds(const std::string& name) const {
    auto found = m_seconds.find(name);
    return found == m_seconds.end() ? -1 : found->second;
}

void SummaryReporter::PrintSummary() const {
    std::printf(
        "\nReading call (ProcessJYHostFromXML, \"Site\") against its phases and the peers, microseconds\n");
    std::printf("%-12s %11s %11s %11s %11s %11s %11s %11s | %11s %11s %11s %11s %11s | %6s\n",
                "document", "call", "file read", "decrypt", "convert", "parse", "exchange",
                "copy-out", "peer: read", "3DES", "iconv", "pugixml", "peer sum", "ratio");
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form) {
            const double call = Seconds(Key("BM_ReadHosts", size, form));
            const double read = Seconds(Key("BM_PhaseFileRead", size, form));
            const double decrypt = form ? Seconds(Key("BM_PhaseDecrypt", size, 1)) : 0;
            const double convert = Seconds(Key("BM_PhaseConvertIn", size, 0));
            const double parse = Seconds(Key("BM_PhaseParse", size, 0));
            const double exchange = Seconds(Key("BM_PhaseExchange", size, 0));
            const double copy = Seconds(Key("BM_PhaseCopyOut", size, 0));
            const double des = form ? Seconds(Key("BM_PeerDes3", size, 1)) : 0;
            const double iconv = Seconds(Key("BM_PeerIconv", size, 0));
            const double pugi = Seconds(Key("BM_PeerPugixml", size, 0));
            const double peers = Sum({read, des, iconv, pugi});
            std::printf("%-6s %-5s", SizeLabel(size), form ? "xmb" : "xml");
            for (double v : {call, read, decrypt, convert, parse, exchange, copy})
                PrintMicros(v);
            std::printf(" |");
            for (double v : {read, des, iconv, pugi, peers})
                PrintMicros(v);
            if (call > 0 && peers > 0)
                std::printf(" | %6.2f\n", call / peers);
            else
                std::printf(" | %6s\n", "-");
        }

    std::printf(
        "\nWriting call (ProcessJYHostFromXML, 150 rows into \"Site\") against its phases, microseconds\n");
    std::printf("%-12s %11s %11s %11s %11s %11s %11s %11s\n", "document", "call", "store",
                "watermark", "write", "convert", "encrypt", "file write");
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form) {
            std::printf("%-6s %-5s", SizeLabel(size), form ? "xmb" : "xml");
            PrintMicros(Seconds(Key("BM_WriteHosts", size, form)));
            PrintMicros(Seconds(Key("BM_PhaseStore", size, 0)));
            PrintMicros(form ? Seconds(Key("BM_PhaseWatermark", size, 0)) : 0);
            PrintMicros(Seconds(Key("BM_PhaseWriteText", size, 0)));
            PrintMicros(Seconds(Key("BM_PhaseConvertOut", size, 0)));
            PrintMicros(form ? Seconds(Key("BM_PhaseEncrypt", size, 1)) : 0);
            PrintMicros(Seconds(Key("BM_PhaseFileWrite", size, form)));
            std::printf("\n");
        }

    std::printf("\nTime per record (records in each of the six sections), nanoseconds\n");
    std::printf("%-22s %12s %12s %12s %14s\n", "call", "1,000", "10,000", "100,000",
                "largest/least");
    for (const char* name : {"BM_ScaleRead", "BM_ScaleReadWtDef", "BM_ScaleWrite"}) {
        std::printf("%-22s", name + 3);
        double least = -1, largest = -1;
        for (int records : {1000, 10000, 100000}) {
            const double seconds = Seconds(Key(name, records));
            const double per = seconds < 0 ? -1 : seconds / records * 1e9;
            if (per < 0) {
                std::printf(" %12s", "-");
                continue;
            }
            std::printf(" %12.1f", per);
            if (records == 1000)
                least = per;
            if (records == 100000)
                largest = per;
        }
        if (least > 0 && largest > 0)
            std::printf(" %14.2f\n", largest / least);
        else
            std::printf(" %14s\n", "-");
    }
}

namespace {

long long ResidentBytes() {
    long long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

// How far a reading call lifts the resident memory of a fresh process, in bytes: this program
// started anew (so that no freed memory of earlier work is reused) with the arguments that
// PeakReadMain takes.
long long PeakOfRead(const CorpusDocument& doc, bool xmb) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const std::string name = xmb ? doc.xmbCall : doc.plainName;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        dup2(channel[1], STDOUT_FILENO);
        execl("/proc/self/exe", "bench_e2e", kPeakReadFlag, name.c_str(), doc.tag.c_str(),
              xmb ? "1" : "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    char text[64] = {0};
    long long peak = -1;
    if (child > 0 && read(channel[0], text, sizeof(text) - 1) > 0)
        peak = std::atoll(text);
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return peak;
}

}  // namespace

void PrintPeakMemory() {
    std::printf(
        "\nPeak memory of one reading call (ProcessJYHostFromXML) above the process's resident size\n");
    std::printf("%-12s %14s %14s %10s\n", "document", "file bytes", "peak bytes", "peak/file");
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form) {
            const CorpusDocument& doc = SizedDocument(size);
            const double file = static_cast<double>(form ? doc.xmbBytes.size() : doc.utf8.size());
            const long long peak = PeakOfRead(doc, form != 0);
            std::printf("%-6s %-5s %14.0f %14lld %10.2f\n", SizeLabel(size), form ? "xmb" : "xml",
                        file, peak, static_cast<double>(peak) / file);
        }
    for (int records : {1000, 10000, 100000}) {
        const CorpusDocument& doc = RecordsDocument(records);
        const double file = static_cast<double>(doc.utf8.size());
        const long long peak = PeakOfRead(doc, false);
        std::printf("%-6d xml   %14.0f %14lld %10.2f\n", records, file, peak,
                    static_cast<double>(peak) / file);
    }
}

int PeakReadMain(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const long long before = ResidentBytes();
    JyHostTable table;
    ProcessJYHostFromXML(argv[3], argv[2], 1, 0, &table, std::atoi(argv[4]));
    // The high-water mark of this process image alone (ru_maxrss would carry over the
    // resident size of the forked parent from before the exec).
    long long peakKiB = -1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof(line), status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lld kB", &peakKiB) == 1)
            break;
    if (status != nullptr)
        std::fclose(status);
    std::printf("%lld\n", peakKiB < 0 ? -1 : peakKiB * 1024 - before);
    return 0;
}

}  // namespace bench
}  // namespace velmora
