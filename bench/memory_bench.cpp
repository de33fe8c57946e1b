// Peak heap memory of reading calls, as a multiple of the file's size plus a constant, side
// by side with the peers' read of the same documents. A counting hook on the allocator
// (malloc, calloc, realloc, free and the aligned forms, operator new and delete) adds up
// the bytes that are live, as malloc_usable_size gives them plus the 8-byte chunk header;
// each benchmark gives the highest count reached during one call above the count before
// it. The hook slows every allocation, so this program gives memory only; the times of the
// same calls are bench_e2e's. The summary also shows what was live at the peak of the
// plain 10 MiB read: every block of 64 KiB or more with the function that asked for it.
// --velmora-markdown=FILE writes the summary tables as Markdown.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/common/results.h"
#include "brokercfg/config_document.h"
#include "e2e_corpus.h"
#include "e2e_peers.h"
#include "litexml/xml_document.h"
#include "platform/code_page.h"
#include "velmora/velmora.h"

extern "C" {
// The glibc entry points behind malloc and its family. The hook calls these because calling malloc
// from inside malloc would enter the hook again without end, and looking up the next definition
// with dlsym may itself allocate.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

// ---- The counting hook ----

constexpr size_t kLargeBlock = 64 * 1024;
// The list has a fixed size, so the bookkeeping needs no memory of its own while it runs inside an
// allocation. A large block beyond the 512 slots is not listed, but its bytes still count in live
// and peak.
constexpr int kLargeSlots = 512;

// One listed block: its address, its size as ChunkBytes gave it when it was added, and the return
// address of the allocating call, which SiteName later turns into a function name.
struct LargeBlock {
    void* pointer;
    size_t bytes;
    void* site;
};

// The state of one measure. live runs on for the whole process, while StartMeasure sets the rest
// anew. At a new peak Added brings atPeak, atPeakCount and smallAtPeak up to date together, so the
// three describe the same moment.
struct Counts {
    std::atomic<long long> live{0};
    std::atomic<long long> peak{0};
    std::atomic<long long> allocations{0};
    // The large blocks live now, and those live at the peak (with the small bytes then).
    LargeBlock large[kLargeSlots];
    int largeCount = 0;
    // True when large may differ from its copy in atPeak. A rise made of many small blocks reaches
    // a new peak again and again, and this flag spares copying up to 512 entries each time.
    bool largeChanged = true;
    LargeBlock atPeak[kLargeSlots];
    int atPeakCount = 0;
    long long smallAtPeak = 0;
    // The sum of the bytes in large, kept in step with the list so that the small share at a peak
    // needs no walk through it.
    long long largeLive = 0;
    long long baseline = 0;  // bytes live at the start of the measure and still live
};

Counts g_counts;

// Added and Removed both use this size, so a block cancels out exactly whatever size was asked
// for. On 64-bit glibc malloc(1) has 24 usable bytes and counts as 32.
inline size_t ChunkBytes(void* p) { return malloc_usable_size(p) + 8; }

// A null pointer is a failed allocation and changes nothing. The site is handed in by the caller,
// because a return address read here would point into the hook itself.
void Added(void* p, void* site) {
    if (p == nullptr)
        return;
    const size_t bytes = ChunkBytes(p);
    g_counts.allocations.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the value before the addition, so the bytes are added once more to get the
    // level that this block brings about.
    const long long live =
        g_counts.live.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed) +
        static_cast<long long>(bytes);
    // The limit is compared with the size including the header. A request of 65,528 bytes
    // therefore counts as 65,536 and is already listed.
    if (bytes >= kLargeBlock && g_counts.largeCount < kLargeSlots) {
        g_counts.large[g_counts.largeCount++] = LargeBlock{p, bytes, site};
        g_counts.largeLive += static_cast<long long>(bytes);
        g_counts.largeChanged = true;
    }
    if (live > g_counts.peak.load(std::memory_order_relaxed)) {
        g_counts.peak.store(live, std::memory_order_relaxed);
        if (g_counts.largeChanged) {
            std::memcpy(g_counts.atPeak, g_counts.large,
                        sizeof(LargeBlock) * static_cast<size_t>(g_counts.largeCount));
            g_counts.atPeakCount = g_counts.largeCount;
            g_counts.largeChanged = false;
        }
        // What is neither older than the measure nor listed is small. With 50 MB live, 5 MB of it
        // from before and 30 MB in listed blocks, 15 MB are left.
        g_counts.smallAtPeak = live - g_counts.baseline - g_counts.largeLive;
    }
}

// Must run before the block is released, since malloc_usable_size reads the header of a live
// block. Blocks under 64 KiB skip the search through the list, which keeps the frequent small
// frees short.
void Removed(void* p) {
    if (p == nullptr)
        return;
    const size_t bytes = ChunkBytes(p);
    g_counts.live.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed);
    if (bytes >= kLargeBlock) {
        for (int i = 0; i < g_counts.largeCount; ++i)
            if (g_counts.large[i].pointer == p) {
                g_counts.largeLive -= static_cast<long long>(g_counts.large[i].bytes);
                // The last entry moves into the gap, so the list stays dense but is not in order
                // of allocation. If the removed entry is the last one, it is copied onto itself
                // and then lies beyond the count.
                g_counts.large[i] = g_counts.large[--g_counts.largeCount];
                g_counts.largeChanged = true;
                // Leaving here keeps the baseline as it is: a listed block was allocated during
                // the measure and was never part of it.
                return;
            }
    }
    // A block from before the measure (small blocks are not told apart: they count as new).
    if (bytes >= kLargeBlock)
        g_counts.baseline -= static_cast<long long>(bytes);
}

// Starts a measure: the peak from here on, above what is live now.
long long StartMeasure() {
    // The peak starts at the live level and not at zero, so a call that allocates nothing gives a
    // difference of 0.
    const long long live = g_counts.live.load();
    g_counts.peak.store(live);
    g_counts.allocations.store(0);
    g_counts.largeChanged = true;
    // Emptying the list makes every block that is live now part of the baseline. When such a large
    // block is freed later, Removed does not find it and takes its bytes off the baseline instead.
    g_counts.largeCount = 0;
    g_counts.largeLive = 0;
    g_counts.baseline = live;
    g_counts.atPeakCount = 0;
    g_counts.smallAtPeak = 0;
    return live;
}

}  // namespace

extern "C" {
// Defined in the program, this replaces malloc for the shared libraries too, so their allocations
// are counted. The return address has to be read in this function, where it still names the code
// that asked for the memory.
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Added(p, __builtin_return_address(0));
    return p;
}
// The count comes first, because the size of the block can't be read once it has been given back.
void free(void* p) {
    Removed(p);
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Added(p, __builtin_return_address(0));
    return p;
}
void* realloc(void* old, size_t n) {
    // With no old block realloc acts as malloc, and there is nothing to take off the count.
    if (old == nullptr) {
        void* p = __libc_malloc(n);
        Added(p, __builtin_return_address(0));
        return p;
    }
    // The old block is taken off before the call, as it may no longer exist afterwards. Old and
    // new are therefore not counted together, even when the data moves: growing 1 MiB to 2 MiB
    // brings live from 1 to 2 MiB, not to 3.
    Removed(old);
    void* p = __libc_realloc(old, n);
    // Three outcomes are told apart. On success the new block counts. On failure the old block is
    // still valid and is counted again. With n of 0 and a null result the old block has been
    // freed, so nothing is added.
    Added(p != nullptr ? p : (n == 0 ? nullptr : old), __builtin_return_address(0));
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Added(p, __builtin_return_address(0));
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Added(p, __builtin_return_address(0));
    return p;
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    // Failure is reported through the return value, and *out keeps what it held before.
    if (p == nullptr)
        return ENOMEM;
    Added(p, __builtin_return_address(0));
    *out = p;
    return 0;
}
}

namespace {
// A request for 0 bytes becomes 1, because operator new must return a pointer that is not null.
// The block comes straight from __libc_malloc, so that it is counted once, with the site that the
// operator passes in.
void* NewBytes(size_t n, void* site) {
    void* p = __libc_malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    Added(p, site);
    return p;
}
}  // namespace

// The address is read here and not in NewBytes, where it would point into this operator instead of
// the code holding the new expression.
void* operator new(size_t n) { return NewBytes(n, __builtin_return_address(0)); }
void* operator new[](size_t n) { return NewBytes(n, __builtin_return_address(0)); }
// The nothrow forms hand a null result back to the caller, and Added ignores it.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    void* p = __libc_malloc(n == 0 ? 1 : n);
    Added(p, __builtin_return_address(0));
    return p;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    void* p = __libc_malloc(n == 0 ? 1 : n);
    Added(p, __builtin_return_address(0));
    return p;
}
// All four forms go through the hooked free, which takes the block off the count once. Releasing
// it through __libc_free would leave its bytes in live for good.
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace velmora {
namespace bench {
namespace {

// Runs fn once per iteration and reports the highest peak above the start, the file's size
// and the number of allocations of one call.
template <typename Fn>
void MeasurePeak(benchmark::State& state, size_t fileBytes, Fn fn) {
    long long peak = 0, allocations = 0;
    for (auto _ : state) {
        // The starting level is read anew for each iteration, so memory that an earlier one left
        // live is not charged to the next.
        const long long before = StartMeasure();
        fn();
        const long long extra = g_counts.peak.load() - before;
        peak = extra > peak ? extra : peak;
        // Set anew by StartMeasure, so this is the count of the last iteration alone, while the
        // peak is the highest of all iterations.
        allocations = g_counts.allocations.load();
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
    state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(fileBytes);
    state.counters["allocations"] = static_cast<double>(allocations);
}

// The first argument is an index from 0 to 2 into the sized documents, not a number of bytes.
const CorpusDocument& Sized(const benchmark::State& state) {
    return SizedDocument(static_cast<int>(state.range(0)));
}

void BM_PeakReadHosts(benchmark::State& state) {
    const CorpusDocument& doc = Sized(state);
    const bool xmb = state.range(1) != 0;
    // Built before the measure starts, so its construction is not counted, while whatever a call
    // allocates to fill it is.
    JyHostTable table;
    // The peak is divided by the size of the form that is read: the xmb bytes or the UTF-8 text.
    MeasurePeak(state, xmb ? doc.xmbBytes.size() : doc.utf8.size(), [&] {
        ProcessJYHostFromXML(doc.tag.c_str(), (xmb ? doc.xmbCall : doc.plainName).c_str(), 1, 0,
                             &table, xmb);
    });
}

void BM_PeakReadWtDef(benchmark::State& state) {
    const CorpusDocument& doc = Sized(state);
    const bool xmb = state.range(1) != 0;
    WtDefInfo info;
    MeasurePeak(state, xmb ? doc.xmbBytes.size() : doc.utf8.size(), [&] {
        GetWtDefInfoFromXML(doc.tag.c_str(), (xmb ? doc.xmbCall : doc.plainName).c_str(), &info,
                            xmb);
    });
}

void BM_PeakReadRecords(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    JyHostTable table;
    MeasurePeak(state, doc.utf8.size(), [&] {
        ProcessJYHostFromXML(doc.tag.c_str(), doc.plainName.c_str(), 1, 0, &table, 0);
    });
}

// The tree alone: the parse of the GBK text (its copy made before the measure).
void BM_PeakParse(benchmark::State& state) {
    const CorpusDocument& doc = Sized(state);
    // One byte more than the text, for the terminating null. The copy below takes text.size()
    // bytes and so brings that null along from c_str().
    std::vector<char> text(doc.gbk.size() + 1);
    MeasurePeak(state, doc.utf8.size(), [&] {
        state.PauseTiming();
        std::memcpy(text.data(), doc.gbk.c_str(), text.size());
        state.ResumeTiming();
        // The document is created and destroyed inside the measured function, so the next
        // iteration starts without this tree.
        XmlDocument xml(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        xml.Parse(text.data(), 65001, 1.0f);
    });
}

// The peers' read of the document (PeerReadFile).
void PeerRead(const CorpusDocument& doc) { PeerReadFile(doc.plainName, doc.tag.c_str()); }

void BM_PeakPeerRead(benchmark::State& state) {
    const CorpusDocument& doc = Sized(state);
    MeasurePeak(state, doc.utf8.size(), [&] { PeerRead(doc); });
}

void BM_PeakPeerReadRecords(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    MeasurePeak(state, doc.utf8.size(), [&] { PeerRead(doc); });
}

void SizesAndForms(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form)
            b->Args({size, form});
    b->Iterations(2)->Unit(benchmark::kMillisecond);
}
// The second argument is a constant 0 that the benchmarks using this don't read. It gives their
// runs the same two-part form as those of SizesAndForms, which lets Fit and Summary look them up
// with form 0.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 3; ++size)
        b->Args({size, 0});
    b->Iterations(2)->Unit(benchmark::kMillisecond);
}
// These arguments are real record counts and not indices. With a single iteration the peak and the
// allocation count come from the same call.
void RecordCounts(benchmark::internal::Benchmark* b) {
    for (int records : {1000, 10000, 100000})
        b->Arg(records);
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PeakReadHosts)->Apply(SizesAndForms);
BENCHMARK(BM_PeakReadWtDef)->Apply(SizesAndForms);
BENCHMARK(BM_PeakReadRecords)->Apply(RecordCounts);
BENCHMARK(BM_PeakParse)->Apply(Sizes);
BENCHMARK(BM_PeakPeerRead)->Apply(Sizes);
BENCHMARK(BM_PeakPeerReadRecords)->Apply(RecordCounts);

// ---- Resident memory, in a fresh process ----

// "bench_memory --velmora-peak-read file tag useXmb": one reading call in this fresh process;
// prints how far the resident memory's high-water mark rose above the resident size before.
constexpr char kPeakReadFlag[] = "--velmora-peak-read";

// The second field of statm is the resident size in pages: 1,500 pages of 4,096 bytes give
// 6,144,000. On failure the result is 0, and the rise worked out from it is then the whole
// high-water mark.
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

int PeakReadMain(int argc, char** argv) {
    if (argc != 5)
        return 2;
    // Taken before the table and the call, so what the process had already touched while starting
    // is left out of the rise.
    const long long before = ResidentBytes();
    JyHostTable table;
    ProcessJYHostFromXML(argv[3], argv[2], 1, 0, &table, std::atoi(argv[4]));
    long long peakKiB = -1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    // VmHWM is a high-water mark, so it still shows the peak of the call after memory has been
    // given back. The loop stops at the first line that matches.
    while (status != nullptr && std::fgets(line, sizeof(line), status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lld kB", &peakKiB) == 1)
            break;
    if (status != nullptr)
        std::fclose(status);
    // The mark is in units of 1,024 bytes. With 40,960 kB and 10,000,000 bytes before, the output
    // is 41,943,040 - 10,000,000 = 31,943,040. The parent reads this number from the pipe.
    std::printf("%lld\n", peakKiB < 0 ? -1 : peakKiB * 1024 - before);
    return 0;
}

// The rise of the resident memory of a fresh process making one reading call (this program
// started anew, so that no freed memory of earlier work is reused); -1 when not available.
long long ResidentPeakOfRead(const CorpusDocument& doc, bool xmb) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    // The name is made before the fork, so the child has nothing to allocate between fork and
    // exec.
    const std::string name = xmb ? doc.xmbCall : doc.plainName;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        dup2(channel[1], STDOUT_FILENO);
        // The order must match PeakReadMain: flag, file, tag, form. With the program name that
        // makes the five arguments it insists on.
        execl("/proc/self/exe", "bench_memory", kPeakReadFlag, name.c_str(), doc.tag.c_str(),
              xmb ? "1" : "0", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit ends the child without flushing the output buffers
        // it inherited, which would otherwise be written twice.
        _exit(127);
    }
    // The parent must give up its own writing end before it reads. Otherwise a child that ends
    // without output would leave the read waiting for an end of file that can't come.
    close(channel[1]);
    char text[64] = {0};
    long long peak = -1;
    // A failed fork, a failed exec and a child that prints nothing all leave the result at -1.
    if (child > 0 && read(channel[0], text, sizeof(text) - 1) > 0)
        peak = std::atoll(text);
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return peak;
}

void BM_ResidentReadHosts(benchmark::State& state) {
    const CorpusDocument& doc = Sized(state);
    const bool xmb = state.range(1) != 0;
    long long peak = -1;
    for (auto _ : state)
        peak = ResidentPeakOfRead(doc, xmb);
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["file_bytes"] = static_cast<double>(xmb ? doc.xmbBytes.size() : doc.utf8.size());
}
// The last Iterations call wins over the two set in SizesAndForms. One is enough, since each
// iteration starts a process and only the last result is kept.
BENCHMARK(BM_ResidentReadHosts)->Apply(SizesAndForms)->Iterations(1);

// ---- Summary ----

std::string KiB(double bytes) { return bytes < 0 ? "-" : Fixed(bytes / 1024.0, 0); }

// peak = slope * file + constant through the two largest sized documents.
void Fit(const ResultStore& s, const char* name, int form, double* slope, double* constant) {
    const double f1 = s.Counter(RunName(name, 1, form), "file_bytes"),
                 p1 = s.Counter(RunName(name, 1, form), "peak_bytes");
    const double f2 = s.Counter(RunName(name, 2, form), "file_bytes"),
                 p2 = s.Counter(RunName(name, 2, form), "peak_bytes");
    *slope = *constant = -1;
    // The test on the sizes also rules out a division by zero, and both results stay at -1 when a
    // run is not there. With peaks of 3.2 MiB for 1 MiB and 30.2 MiB for 10 MiB, the slope is 27 /
    // 9 = 3 and the constant 0.2 MiB.
    if (f1 > 0 && f2 > f1 && p1 >= 0 && p2 >= 0) {
        *slope = (p2 - p1) / (f2 - f1);
        *constant = p2 - *slope * f2;
    }
}

std::string FitText(double slope, double constant) {
    if (slope < 0)
        return "-";
    // The sign is written apart and KiB gets the magnitude, because KiB turns a negative number
    // into a dash. A slope of 2.5 with a constant of -2,048 bytes reads "2.50x file - 2 KiB".
    return Fixed(slope, 2) + "x file " + (constant < 0 ? "- " : "+ ") +
           KiB(constant < 0 ? -constant : constant) + " KiB";
}

std::string SiteName(void* site) {
    Dl_info info;
    if (site == nullptr || dladdr(site, &info) == 0 || info.dli_fname == nullptr)
        return "?";
    // The library or program is loaded at an address that can change from run to run, while
    // addr2line wants the place within the file.
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(site) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    char command[512];
    // The site is a return address, the instruction after the call. One byte less falls inside the
    // call itself, which may belong to another function or line.
    std::snprintf(command, sizeof(command), "addr2line -f -C -e '%s' 0x%lx 2>/dev/null",
                  info.dli_fname, static_cast<unsigned long>(offset - 1));
    std::string name = "?";
    if (FILE* out = popen(command, "r")) {
        char line[1024];
        if (std::fgets(line, sizeof(line), out) != nullptr) {
            name = line;
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            // This has to come before the cut at the first parenthesis, which would otherwise fall
            // on the namespace. "a::(anonymous namespace)::F(int)" becomes "a::{anonymous}::F".
            const size_t anonymous = name.find("(anonymous namespace)");
            if (anonymous != std::string::npos)
                name.replace(anonymous, 21, "{anonymous}");
            const size_t paren = name.find('(');
            if (paren != std::string::npos)
                name = name.substr(0, paren);
        }
        pclose(out);
    }
    if (name == "??" || name == "?")
        name = std::string(info.dli_sname != nullptr ? info.dli_sname : "?");
    return name;
}

std::vector<Table> Summary(const ResultStore& s, const std::vector<LargeBlock>& largest,
                           long long smallAtLargest, double largestFile) {
    std::vector<Table> tables;
    Table t;
    t.title = "Peak heap memory of one reading call above the heap before it";
    t.header = {"call",        "document",    "file KiB",          "peak KiB",
                "peak / file", "allocations", "resident peak KiB", "resident / file"};
    auto row = [&](const char* call, const std::string& doc, const std::string& run) {
        std::string resident = "", residentRatio = "";
        // Only the host reads have a twin that measures resident memory. The 17 characters are the
        // name with its slash, and the rest, the arguments, is carried over to the twin's name.
        if (run.compare(0, 17, "BM_PeakReadHosts/") == 0) {
            const std::string r = "BM_ResidentReadHosts/" + run.substr(17);
            resident = KiB(s.Counter(r, "peak_bytes"));
            residentRatio = Ratio(s.Counter(r, "peak_bytes"), s.Counter(r, "file_bytes"));
        }
        t.Row({call, doc, KiB(s.Counter(run, "file_bytes")), KiB(s.Counter(run, "peak_bytes")),
               Fixed(s.Counter(run, "peak_per_file"), 2), Fixed(s.Counter(run, "allocations"), 0),
               resident, residentRatio});
    };
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form)
            row("ProcessJYHostFromXML", std::string(SizeLabel(size)) + (form ? " xmb" : " xml"),
                RunName("BM_PeakReadHosts", size, form));
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form)
            row("GetWtDefInfoFromXML", std::string(SizeLabel(size)) + (form ? " xmb" : " xml"),
                RunName("BM_PeakReadWtDef", size, form));
    for (int records : {1000, 10000, 100000})
        row("ProcessJYHostFromXML", std::to_string(records) + " records xml",
            RunName("BM_PeakReadRecords", records));
    for (int size = 0; size < 3; ++size)
        row("parse alone (the tree)", std::string(SizeLabel(size)) + " xml",
            RunName("BM_PeakParse", size, 0));
    for (int size = 0; size < 3; ++size)
        row("peer read", std::string(SizeLabel(size)) + " xml",
            RunName("BM_PeakPeerRead", size, 0));
    for (int records : {1000, 10000, 100000})
        row("peer read", std::to_string(records) + " records xml",
            RunName("BM_PeakPeerReadRecords", records));
    t.note =
        "Bytes as malloc_usable_size gives them plus the 8-byte chunk header. Resident: the rise of VmHWM of a "
        "fresh process making the one call (pages touched, code and libraries faulted in included; reserved but "
        "untouched memory not). Peer read: the file, iconv into its "
        "own buffer, pugixml parse_minimal in place on it, the same records.";
    tables.push_back(t);

    Table fit;
    fit.title =
        "Peak memory as a multiple of the file plus a constant (line through 1 MiB and 10 MiB)";
    fit.header = {"call", "form", "peak"};
    double slope, constant;
    Fit(s, "BM_PeakReadHosts", 0, &slope, &constant);
    fit.Row({"ProcessJYHostFromXML", "xml", FitText(slope, constant)});
    Fit(s, "BM_PeakReadHosts", 1, &slope, &constant);
    fit.Row({"ProcessJYHostFromXML", "xmb", FitText(slope, constant)});
    Fit(s, "BM_PeakReadWtDef", 0, &slope, &constant);
    fit.Row({"GetWtDefInfoFromXML", "xml", FitText(slope, constant)});
    Fit(s, "BM_PeakParse", 0, &slope, &constant);
    fit.Row({"parse alone (the tree)", "xml", FitText(slope, constant)});
    Fit(s, "BM_PeakPeerRead", 0, &slope, &constant);
    fit.Row({"peer read", "xml", FitText(slope, constant)});
    fit.note = "Goal: at most 3x the file plus under 256 KiB.";
    tables.push_back(fit);

    if (largestFile > 0) {
        Table live;
        live.title = "Live at the peak of ProcessJYHostFromXML on the 10 MiB xml, by block";
        live.header = {"block", "KiB", "x file", "asked for by"};
        // The total starts with the small blocks and the loop adds each listed one, so the last
        // row gives all that the call held at its peak.
        long long total = smallAtLargest;
        for (const LargeBlock& block : largest) {
            live.Row({"one block", KiB(static_cast<double>(block.bytes)),
                      Fixed(static_cast<double>(block.bytes) / largestFile, 2),
                      SiteName(block.site)});
            total += static_cast<long long>(block.bytes);
        }
        live.Row({"blocks under 64 KiB (tree records and strings, pools)",
                  KiB(static_cast<double>(smallAtLargest)),
                  Fixed(static_cast<double>(smallAtLargest) / largestFile, 2), ""});
        live.Row({"**total**", KiB(static_cast<double>(total)),
                  Fixed(static_cast<double>(total) / largestFile, 2), ""});
        tables.push_back(live);
    }
    return tables;
}

}  // namespace
}  // namespace bench
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora::bench;
    // Checked before anything else, so the fresh process does no benchmark set-up and builds no
    // corpus that would raise its resident memory.
    if (argc > 1 && std::strcmp(argv[1], kPeakReadFlag) == 0)
        return PeakReadMain(argc, argv);
    const std::string markdown = TakeMarkdownPath(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ResultStore store;
    benchmark::RunSpecifiedBenchmarks(&store);
    // What was live at the peak of the plain 10 MiB read, measured once more on its own.
    const CorpusDocument& doc = SizedDocument(2);
    JyHostTable table;
    // Document and table are obtained before this line, so neither is counted as part of the call.
    StartMeasure();
    ProcessJYHostFromXML(doc.tag.c_str(), doc.plainName.c_str(), 1, 0, &table, 0);
    // Copied out of the counters before the tables are made, because the hook keeps counting and a
    // later new peak would overwrite them.
    std::vector<LargeBlock> largest(g_counts.atPeak, g_counts.atPeak + g_counts.atPeakCount);
    const long long small = g_counts.smallAtPeak;
    EmitTables(Summary(store, largest, small, static_cast<double>(doc.utf8.size())), markdown,
               "bench_memory");
    benchmark::Shutdown();
    return 0;
}
