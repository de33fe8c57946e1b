// Parse and write throughput (MB/s of document text) of the XML library, pugixml and
// tinyxml2 on the same generated configuration documents of about 100 KiB, 1 MiB and
// 10 MiB. Every parse starts from a fresh copy of the text (ours parses in place; the
// peers copy internally); every write measures first and then writes, as a save does.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include "bench/common/config_generator.h"
#include "litexml/xml_document.h"

namespace {

const std::string& Document(int64_t kib) {
    static std::string docs[3];
    const int slot = kib <= 100 ? 0 : (kib <= 1024 ? 1 : 2);
    if (docs[slot].empty())
        docs[slot] =
            velmora::bench::GenerateConfigDocumentOfSize(static_cast<size_t>(kib) * 1024, 4);
    return docs[slot];
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1024)->Arg(10240)->Unit(benchmark::kMillisecond);
}

void BM_Parse_Velmora(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    std::vector<char> buffer(text.size() + 1);
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        if (doc.Parse(buffer.data(), 65001, 1.0f) != 1)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.GetRootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Parse_Velmora)->Apply(Sizes);

void BM_Parse_Pugixml(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    pugi::xml_document doc;
    for (auto _ : state) {
        if (!doc.load_buffer(text.data(), text.size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Parse_Pugixml)->Apply(Sizes);

void BM_Parse_Tinyxml2(benchmark::State& state) {
    const std::string& text = Document(state.range(0));
    tinyxml2::XMLDocument doc;
    for (auto _ : state) {
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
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
    std::vector<char> out;
    int64_t bytes = 0;
    for (auto _ : state) {
        int size = 0;
        for (velmora::XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
            doc.WriteNode(n, nullptr, 0, &size, 0);
        out.resize(static_cast<size_t>(size));
        int count = 0;
        for (velmora::XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
            doc.WriteNode(n, out.data(), size, &count, 0);
        benchmark::DoNotOptimize(out.data());
        bytes += count;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Write_Velmora)->Apply(Sizes);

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
        writer.out.reserve(text.size() + text.size() / 8);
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
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
        bytes += printer.CStrSize();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Write_Tinyxml2)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
