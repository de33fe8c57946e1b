// Parse and write throughput (MB/s of document text) of the XML library, pugixml and
// tinyxml2 on the same generated configuration documents of about 100 KiB, 1 MiB and
// 10 MiB. Every parse starts from a fresh copy of the text where the parser works in place
// (ours, and pugixml's load_buffer_inplace); load_buffer and tinyxml2 copy internally. Every
// write measures first and then writes, as a save does.
//
// pugixml runs twice: in its default mode (escapes, end-of-line and attribute white-space
// normalisation, which our subset does not do), and in parse_minimal with
// load_buffer_inplace, which does the work our parser does (elements, attributes, text as it
// stands, in place). The last table parses many top-level instructions and elements, whose
// time per node shows how the parse grows with the top level's length.
//
// Options besides Google Benchmark's: --velmora-markdown=FILE writes the summary tables as
// Markdown. VELMORA_BENCH_FULL=1 adds the top-level parse of 200,000 instructions and
// 200,000 elements, run once.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include "bench/common/config_generator.h"
#include "bench/common/results.h"
#include "litexml/xml_document.h"

namespace {

using velmora::bench::Fixed;
using velmora::bench::RunName;

// The same values are the benchmark arguments and the keys by which the summary finds the runs.
const int64_t kSizes[] = {100, 1024, 10240};  // KiB

// Each document is generated on first use and then kept, so all parsers and writers get the same
// text and its making stays outside the timed loops. 100 goes to slot 0, 1,024 to slot 1 and
// anything larger to slot 2. The returned reference stays valid until the program ends.
const std::string& Document(int64_t kib) {
    static std::string docs[3];
    const int slot = kib <= 100 ? 0 : (kib <= 1024 ? 1 : 2);
    if (docs[slot].empty())
        docs[slot] =
            velmora::bench::GenerateConfigDocumentOfSize(static_cast<size_t>(kib) * 1024, 4);
    return docs[slot];
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t kib : kSizes)
        b->Arg(kib);
    b->Unit(benchmark::kMillisecond);
}

// Called after the timed loop, when the iteration count is final. Ten passes over 1,048,576 bytes
// report 10,485,760, from which the library derives bytes_per_second.
void Bytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Parse_Velmora(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    // Declared before the document and so destroyed after it, because a parser that works in place
    // can leave its tree pointing into this text.
    std::vector<char> buffer(text.size() + 1);
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    for (auto _ : state) {
        // The copy is inside the timed loop, so its cost is part of our figure. It takes one byte
        // more than the text, for the terminating null.
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        if (doc.Parse(buffer.data(), 65001, 1.0f) != 1)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.GetRootElement());
    }
    Bytes(state, text.size());
}
BENCHMARK(BM_Parse_Velmora)->Apply(Sizes);

void BM_Parse_Pugixml(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    // One document serves all iterations. load_buffer drops the earlier tree first, so the time
    // includes freeing it.
    pugi::xml_document doc;
    for (auto _ : state) {
        if (!doc.load_buffer(text.data(), text.size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    Bytes(state, text.size());
}
BENCHMARK(BM_Parse_Pugixml)->Apply(Sizes);

// The fair peer of our parser: the same subset of work, in place on a fresh copy.
void BM_Parse_PugixmlMinimalInplace(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    std::vector<char> buffer(text.size() + 1);
    pugi::xml_document doc;
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        // The length leaves out the terminating null, and naming the encoding spares pugixml from
        // detecting it. The tree points into buffer, which must stay unchanged until the next
        // load.
        if (!doc.load_buffer_inplace(buffer.data(), text.size(), pugi::parse_minimal,
                                     pugi::encoding_utf8))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    Bytes(state, text.size());
}
BENCHMARK(BM_Parse_PugixmlMinimalInplace)->Apply(Sizes);

void BM_Parse_Tinyxml2(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    tinyxml2::XMLDocument doc;
    for (auto _ : state) {
        // Parse clears the document before it reads, so the reuse does not pile up nodes. That
        // clearing is timed as well.
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    Bytes(state, text.size());
}
BENCHMARK(BM_Parse_Tinyxml2)->Apply(Sizes);

void BM_Write_Velmora(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    if (doc.Parse(buffer.data(), 65001, 1.0f) != 1) {
        state.SkipWithError("parse failed");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        // As a save of a loaded document runs the writer: one pass into a buffer sized from
        // the loaded text (the room pugixml's writer below reserves too), a second only for
        // a text that has outgrown it.
        size_t room = text.size() + text.size() / 8 + 4096;
        std::unique_ptr<char[]> out(new char[room]);  // uninitialised, as the save's buffer
        int count = 0;
        for (velmora::XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
            doc.WriteNode(n, out.get(), static_cast<int>(room), &count, 0);
        if (static_cast<size_t>(count) > room) {
            room = static_cast<size_t>(count);
            out.reset(new char[room]);
            count = 0;
            for (velmora::XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
                doc.WriteNode(n, out.get(), static_cast<int>(room), &count, 0);
        }
        benchmark::DoNotOptimize(out.get());
        bytes += count;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Write_Velmora)->Apply(Sizes);

// pugixml hands its output over in pieces, so each one is appended to what came before.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

void BM_Write_Pugixml(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    int64_t bytes = 0;
    for (auto _ : state) {
        StringWriter writer;
        // An eighth more than the source, 1,179,648 bytes for 1 MiB, so that the string seldom has
        // to grow. The writer is new in each iteration, and this allocation is therefore timed.
        writer.out.reserve(text.size() + text.size() / 8);
        // Without format_no_declaration pugixml would put a declaration of its own before a
        // document that has none.
        doc.save(writer, "\t", pugi::format_default | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.out.data());
        bytes += static_cast<int64_t>(writer.out.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Write_Pugixml)->Apply(Sizes);

void BM_Write_Tinyxml2(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    tinyxml2::XMLDocument doc;
    doc.Parse(text.data(), text.size());
    int64_t bytes = 0;
    for (auto _ : state) {
        // A printer appends to what it already holds, so each iteration needs a new one.
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
        // CStrSize includes the terminating null, one byte in each pass.
        bytes += printer.CStrSize();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Write_Tinyxml2)->Apply(Sizes);

// ---- Many top-level nodes: n instructions, then n elements ----

const int kTopLevelCounts[] = {2500, 5000, 10000, 20000};
// Kept apart from the list above because it is registered only when FullSize says so.
const int kTopLevelFull = 200000;

std::string TopLevelDocument(int n) {
    std::string text;
    // An instruction takes 14 bytes and an element 6, together 20, so 22 for each pair is enough
    // without growing: for n = 2,500 the text has 50,000 bytes and 55,000 are reserved.
    text.reserve(static_cast<size_t>(n) * 22);
    for (int i = 0; i < n; ++i)
        text += "<?pi a=\"1\"?>\r\n";
    for (int i = 0; i < n; ++i)
        text += "<e/>\r\n";
    return text;
}

// The argument is n, and the text holds 2n top-level nodes. The copy is repeated for each parse,
// as in the other benchmark of our parser.
void BM_TopLevel_Velmora(benchmark::State& state) {
    const std::string text = TopLevelDocument(static_cast<int>(state.range(0)));
    std::vector<char> buffer(text.size() + 1);
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        if (doc.Parse(buffer.data(), 0, 1.0f) != 1)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.GetRootElement());
    }
    Bytes(state, text.size());
}

void BM_TopLevel_Pugixml(benchmark::State& state) {
    const std::string text = TopLevelDocument(static_cast<int>(state.range(0)));
    pugi::xml_document doc;
    for (auto _ : state) {
        // The default mode leaves processing instructions out of the tree. parse_pi keeps them, so
        // that both parsers build all 2n nodes and the times per node can be compared.
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_pi))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    Bytes(state, text.size());
}

// Only the exact value "1" turns the long run on. An unset variable or any other text leaves it
// off.
bool FullSize() {
    const char* full = std::getenv("VELMORA_BENCH_FULL");
    return full != nullptr && std::strcmp(full, "1") == 0;
}

void RegisterTopLevel() {
    for (auto fn : {&BM_TopLevel_Velmora, &BM_TopLevel_Pugixml}) {
        // The name is chosen by comparing the function pointer. It must stay equal to the names
        // that Summary looks up.
        const char* name =
            fn == &BM_TopLevel_Velmora ? "BM_TopLevel_Velmora" : "BM_TopLevel_Pugixml";
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        for (int n : kTopLevelCounts)
            b->Arg(n);
        // A registration of its own, so that the single iteration holds for this size alone and
        // the smaller ones keep the library's choice of iterations.
        if (FullSize())
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(kTopLevelFull)
                ->Iterations(1)
                ->Repetitions(1)
                ->Unit(benchmark::kMillisecond);
    }
}

// ---- Summary ----

std::string Throughput(const velmora::bench::ResultStore& store, const char* name, int64_t kib) {
    const double seconds = store.Seconds(RunName(name, kib));
    // Bytes by seconds for one pass, in units of 1,000,000: 1,048,576 bytes in 2 ms give 524. A
    // run that was filtered out has no positive time and shows a dash.
    return seconds > 0 ? Fixed(static_cast<double>(Document(kib).size()) / seconds / 1e6, 0) : "-";
}

std::vector<velmora::bench::Table> Summary(const velmora::bench::ResultStore& store) {
    using velmora::bench::Table;
    std::vector<Table> tables;
    Table parse;
    parse.title = "Parse throughput, MB/s of document text (same generated document for each)";
    parse.header = {"document",
                    "ours",
                    "pugixml default",
                    "pugixml minimal in place",
                    "tinyxml2",
                    "ours / pugixml default",
                    "ours / pugixml minimal"};
    for (int64_t kib : kSizes) {
        const double ours = store.Seconds(RunName("BM_Parse_Velmora", kib));
        const double pugi = store.Seconds(RunName("BM_Parse_Pugixml", kib));
        const double minimal = store.Seconds(RunName("BM_Parse_PugixmlMinimalInplace", kib));
        // The ratios take the times in reverse order, the peer's before ours, because throughput
        // is the inverse of time. With 2 ms for the peer and 4 ms for ours the share is 0.50.
        parse.Row({std::to_string(kib) + " KiB", Throughput(store, "BM_Parse_Velmora", kib),
                   Throughput(store, "BM_Parse_Pugixml", kib),
                   Throughput(store, "BM_Parse_PugixmlMinimalInplace", kib),
                   Throughput(store, "BM_Parse_Tinyxml2", kib), velmora::bench::Ratio(pugi, ours),
                   velmora::bench::Ratio(minimal, ours)});
    }
    parse.note =
        "The ratios are our throughput as a share of the peer's (1.00: as fast; goal: at least 0.50).";
    tables.push_back(parse);

    Table write;
    write.title = "Write throughput, MB/s of written text";
    write.header = {"document", "ours", "pugixml", "tinyxml2"};
    for (int64_t kib : kSizes) {
        auto rate = [&](const char* name) {
            // Taken from the library's own counter and not from the document's size, since each
            // writer produces a text of its own length.
            const double bytesPerSecond = store.Counter(RunName(name, kib), "bytes_per_second");
            return bytesPerSecond > 0 ? Fixed(bytesPerSecond / 1e6, 0) : std::string("-");
        };
        write.Row({std::to_string(kib) + " KiB", rate("BM_Write_Velmora"), rate("BM_Write_Pugixml"),
                   rate("BM_Write_Tinyxml2")});
    }
    tables.push_back(write);

    Table top;
    top.title = "Top-level parse: n instructions followed by n elements, time per top-level node";
    top.header = {"n", "ours ms", "ours ns/node", "pugixml ms", "pugixml ns/node"};
    std::vector<int> counts(std::begin(kTopLevelCounts), std::end(kTopLevelCounts));
    counts.push_back(kTopLevelFull);
    double least = -1, largest = -1, leastPeer = -1, largestPeer = -1;
    int largestCount = 0;
    for (int n : counts) {
        const double ours = store.Seconds(RunName("BM_TopLevel_Velmora", n));
        const double peer = store.Seconds(RunName("BM_TopLevel_Pugixml", n));
        // A size for which neither parser ran gets no row, as happens to the largest one when it
        // is not registered.
        if (ours < 0 && peer < 0)
            continue;
        // There are 2n nodes for an argument of n: 1 ms for n = 2,500 is shared by 5,000 nodes and
        // gives 200 ns.
        const double perNode = ours < 0 ? -1 : ours / (2.0 * n) * 1e9;
        const double perNodePeer = peer < 0 ? -1 : peer / (2.0 * n) * 1e9;
        top.Row({std::to_string(n), velmora::bench::Millis(ours), Fixed(perNode, 1),
                 velmora::bench::Millis(peer), Fixed(perNodePeer, 1)});
        // The first row with a time of ours becomes the starting point of the growth, for both
        // parsers. The values below are overwritten by each row, so they end up holding the last
        // one.
        if (least < 0) {
            least = perNode;
            leastPeer = perNodePeer;
        }
        largest = perNode;
        largestPeer = perNodePeer;
        largestCount = n;
    }
    top.note = "Growth of the time per node from n = " + std::to_string(kTopLevelCounts[0]) +
               " to n = " + std::to_string(largestCount) + ": ours " +
               velmora::bench::Ratio(largest, least) + "x, pugixml " +
               velmora::bench::Ratio(largestPeer, leastPeer) +
               "x (1.0x is linear). The 200,000 row runs only with VELMORA_BENCH_FULL=1.";
    tables.push_back(top);
    return tables;
}

}  // namespace

int main(int argc, char** argv) {
    // Our own option is handled first, because ReportUnrecognizedArguments would make the program
    // end with 1 on an argument that the library does not know.
    const std::string markdown = velmora::bench::TakeMarkdownPath(&argc, argv);
    // These benchmarks are registered at run time, as the largest depends on the environment. It
    // has to happen before RunSpecifiedBenchmarks, which runs only what is registered by then.
    RegisterTopLevel();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::ResultStore store;
    benchmark::RunSpecifiedBenchmarks(&store);
    velmora::bench::EmitTables(Summary(store), markdown, "bench_xml");
    benchmark::Shutdown();
    return 0;
}
