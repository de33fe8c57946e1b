// End-to-end cost of the exports on documents of about 10 KiB, 1 MiB and 10 MiB, plain and
// encrypted; the cost of each phase of a reading and a writing call; the peers' cost of the
// same phases on the same bytes (OpenSSL triple DES, iconv, pugixml); and the time per
// record of calls on classifications of 1,000 to 100,000 records. The summary tables at the
// end (whole call against the peers' sum, time per record, peak memory) come from
// e2e_report.cpp.
#include <benchmark/benchmark.h>
#include <iconv.h>
// The low-level DES calls are deprecated in OpenSSL 3 but still the fair peer of ours.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "crypto/des_cipher.h"
#include "e2e_corpus.h"
#include "e2e_report.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "platform/code_page.h"
#include "velmora/settings.h"
#include "velmora/velmora.h"

namespace velmora {
namespace bench {
namespace {

// Argument conventions: range(0) is the size class (0..2), range(1) the form (0 plain,
// 1 encrypted).
const CorpusDocument& Doc(const benchmark::State& state) {
    return SizedDocument(static_cast<int>(state.range(0)));
}
bool Xmb(const benchmark::State& state) { return state.range(1) != 0; }
const std::string& CallName(const CorpusDocument& doc, bool xmb) {
    return xmb ? doc.xmbCall : doc.plainName;
}

void Label(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

JyHostTable WriteTable() {
    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    table.nHostCount = VELMORA_MAX_HOSTS;
    for (int i = 0; i < VELMORA_MAX_HOSTS; ++i) {
        std::snprintf(table.szHostName[i], sizeof(table.szHostName[i]), "bench host %d", i);
        std::snprintf(table.szHostAddress[i], sizeof(table.szHostAddress[i]), "10.1.%d.%d", i / 250,
                      i % 250);
        table.wHostPort[i] = static_cast<uint16_t>(7708 + i);
        table.dwHostWeight[i] = static_cast<uint32_t>(i);
        std::snprintf(table.szHostAreas[i], sizeof(table.szHostAreas[i]), "%d,%d", i % 7, i % 11);
        table.nHostType[i] = i % 3;
        std::snprintf(table.szHostYybids[i], sizeof(table.szHostYybids[i]), "%d,%d", 1000 + i,
                      2000 + i);
    }
    return table;
}

// ---- Whole calls ----

void BM_ReadHosts(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string& name = CallName(doc, Xmb(state));
    JyHostTable table;
    for (auto _ : state) {
        ProcessJYHostFromXML(doc.tag.c_str(), name.c_str(), 1, 0, &table, Xmb(state) ? 1 : 0);
        benchmark::DoNotOptimize(table.nHostCount);
    }
    if (table.nHostCount == 0)
        state.SkipWithError("the reading call found no hosts");
    Label(state, Xmb(state) ? doc.xmbBytes.size() : doc.utf8.size());
}

void BM_ReadWtDef(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string& name = CallName(doc, Xmb(state));
    WtDefInfo info;
    for (auto _ : state) {
        GetWtDefInfoFromXML(doc.tag.c_str(), name.c_str(), &info, Xmb(state) ? 1 : 0);
        benchmark::DoNotOptimize(info.nBranchCount);
    }
    if (info.nBranchCount == 0)
        state.SkipWithError("the reading call found no branches");
    Label(state, Xmb(state) ? doc.xmbBytes.size() : doc.utf8.size());
}

void BM_WriteHosts(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string name = PrivateCopy(
        doc, Xmb(state), "write" + std::to_string(state.range(0)) + std::to_string(state.range(1)));
    JyHostTable table = WriteTable();
    for (auto _ : state)
        ProcessJYHostFromXML(doc.tag.c_str(), name.c_str(), 0, 0, &table, Xmb(state) ? 1 : 0);
    Label(state, Xmb(state) ? doc.xmbBytes.size() : doc.utf8.size());
}

void BM_Fingerprint(benchmark::State& state) {
    char buffer[1024];
    for (auto _ : state)
        benchmark::DoNotOptimize(GetXUserHardInfo(buffer, sizeof(buffer)));
}

// ---- Phases of a reading call ----

void BM_PhaseFileRead(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string& file = Xmb(state) ? doc.xmbFile : doc.plainName;
    std::vector<char> buffer(Xmb(state) ? doc.xmbBytes.size() : doc.utf8.size());
    for (auto _ : state) {
        FILE* in = std::fopen(file.c_str(), "rb");
        size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(got);
    }
    Label(state, buffer.size());
}

void BM_PhaseDecrypt(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<unsigned char> units(doc.xmbBytes.begin() + 4, doc.xmbBytes.end());
    for (auto _ : state) {
        DesCipher cipher(VELMORA_DOCUMENT_PASSWORD, 3);
        cipher.Decrypt(units.data(), static_cast<unsigned>(units.size()));
        benchmark::DoNotOptimize(units.data());
    }
    Label(state, units.size());
}

void BM_PhaseConvertIn(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::u16string wide(doc.utf8.size() + 1, u'\0');
    std::string gbk(2 * doc.utf8.size() + 2, '\0');
    for (auto _ : state) {
        const int units = platform::MultiByteToWide(platform::kCodePageUtf8, doc.utf8.data(),
                                                    static_cast<int>(doc.utf8.size()), &wide[0],
                                                    static_cast<int>(wide.size()));
        const int bytes = platform::WideToMultiByte(platform::kCodePageGbk, wide.data(), units,
                                                    &gbk[0], static_cast<int>(gbk.size()));
        benchmark::DoNotOptimize(bytes);
    }
    Label(state, doc.utf8.size());
}

void BM_PhaseParse(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<char> text(doc.gbk.size() + 1);
    for (auto _ : state) {
        std::memcpy(text.data(), doc.gbk.c_str(), text.size());  // the parser writes into its text
        XmlDocument xml(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        benchmark::DoNotOptimize(xml.Parse(text.data(), 65001, 1.0f));
    }
    Label(state, doc.gbk.size());
}

XmlDocument* LoadedDocument(const CorpusDocument& doc) {
    XmlDocument* xml = new XmlDocument(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    xml->LoadFile(doc.plainName.c_str(), nullptr);
    return xml;
}

void BM_PhaseExchange(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    for (auto _ : state) {
        ProfileExchange exchange(xml.get(), 1, 0);
        XmlProfile item(&exchange, FindClassification(*xml, doc.tag.c_str()));
        ClassificationBlock block;
        ExchangeClassification(item, block);
        benchmark::DoNotOptimize(&block);
    }
    Label(state, doc.utf8.size());
}

void BM_PhaseCopyOut(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    ProfileExchange exchange(xml.get(), 1, 0);
    XmlProfile item(&exchange, FindClassification(*xml, doc.tag.c_str()));
    ClassificationBlock block;
    ExchangeClassification(item, block);
    JyHostTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(FillHostTable(ChooseHostList(block, 0), table));
}

// ---- Phases of a writing call ----

void BM_PhaseStore(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    ProfileExchange exchange(xml.get(), 1, 0);
    XmlProfile item(&exchange, FindClassification(*xml, doc.tag.c_str()));
    ClassificationBlock block;
    ExchangeClassification(item, block);
    const JyHostTable table = WriteTable();
    LoadHostRows(table, ChooseHostList(block, 0));
    exchange.SetLoading(0);
    for (auto _ : state)
        ExchangeClassification(item, block);
    Label(state, doc.utf8.size());
}

void BM_PhaseWatermark(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    char value[260];
    for (auto _ : state)
        benchmark::DoNotOptimize(xml->ComputeWatermark("ProfileOfSystem", value, sizeof(value), 1));
    Label(state, doc.utf8.size());
}

void BM_PhaseWriteText(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    xml->SetFileCodePage(936);  // stored as it stands in memory: the writer alone
    int needed = 0;
    xml->SaveToMemory(nullptr, 0, &needed);
    std::vector<char> text(static_cast<size_t>(needed));
    for (auto _ : state) {
        int length = 0;
        benchmark::DoNotOptimize(xml->SaveToMemory(text.data(), needed, &length));
    }
    Label(state, text.size());
}

void BM_PhaseConvertOut(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::u16string wide(doc.gbk.size() + 1, u'\0');
    std::string utf8(2 * doc.gbk.size() + 2, '\0');
    for (auto _ : state) {
        const int units = platform::MultiByteToWide(platform::kCodePageGbk, doc.gbk.data(),
                                                    static_cast<int>(doc.gbk.size()), &wide[0],
                                                    static_cast<int>(wide.size()));
        const int bytes = platform::WideToMultiByte(platform::kCodePageUtf8, wide.data(), units,
                                                    &utf8[0], static_cast<int>(utf8.size()));
        benchmark::DoNotOptimize(bytes);
    }
    Label(state, doc.gbk.size());
}

void BM_PhaseEncrypt(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<unsigned char> units(doc.xmbBytes.size() - 4);
    std::memcpy(units.data(), doc.utf8.data(), std::min(units.size(), doc.utf8.size()));
    for (auto _ : state) {
        DesCipher cipher(VELMORA_DOCUMENT_PASSWORD, 3);
        cipher.Encrypt(units.data(), static_cast<unsigned>(units.size()));
        benchmark::DoNotOptimize(units.data());
    }
    Label(state, units.size());
}

void BM_PhaseFileWrite(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string name = PrivateCopy(doc, false, "filewrite" + std::to_string(state.range(0)));
    const std::string& bytes = Xmb(state) ? doc.xmbBytes : doc.utf8;
    for (auto _ : state) {
        FILE* out = std::fopen(name.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    Label(state, bytes.size());
}

// ---- Peers on the same bytes ----

void BM_PeerDes3(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<unsigned char> units(doc.xmbBytes.begin() + 4, doc.xmbBytes.end());
    DES_cblock k1 = {1, 35, 69, 103, 137, 171, 205, 239}, k2 = {2, 4, 6, 8, 10, 12, 14, 16},
               k3 = {3, 5, 7, 9, 11, 13, 15, 17};
    for (auto _ : state) {
        DES_key_schedule s1, s2, s3;  // the key set-up is part of a call, as ours is
        DES_set_key_unchecked(&k1, &s1);
        DES_set_key_unchecked(&k2, &s2);
        DES_set_key_unchecked(&k3, &s3);
        for (size_t at = 0; at + 8 <= units.size(); at += 8) {
            DES_cblock* block = reinterpret_cast<DES_cblock*>(units.data() + at);
            DES_ecb3_encrypt(block, block, &s1, &s2, &s3, DES_DECRYPT);
        }
        benchmark::DoNotOptimize(units.data());
    }
    Label(state, units.size());
}

void BM_PeerIconv(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::string out(2 * doc.utf8.size() + 16, '\0');
    for (auto _ : state) {
        iconv_t cd = iconv_open("GBK", "UTF-8");
        char* in = const_cast<char*>(doc.utf8.data());
        size_t inLeft = doc.utf8.size();
        char* to = &out[0];
        size_t outLeft = out.size();
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &to, &outLeft));
        iconv_close(cd);
    }
    Label(state, doc.utf8.size());
}

void BM_PeerPugixml(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    for (auto _ : state) {
        pugi::xml_document xml;
        benchmark::DoNotOptimize(xml.load_buffer(doc.gbk.data(), doc.gbk.size(),
                                                 pugi::parse_default, pugi::encoding_utf8));
    }
    Label(state, doc.gbk.size());
}

// ---- Scaling with the number of records ----

void BM_ScaleRead(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    JyHostTable table;
    for (auto _ : state)
        ProcessJYHostFromXML(doc.tag.c_str(), doc.plainName.c_str(), 1, 0, &table, 0);
    if (table.nHostCount != VELMORA_MAX_HOSTS)
        state.SkipWithError("the reading call did not fill the table");
    state.counters["records"] = static_cast<double>(doc.records);
}

void BM_ScaleReadWtDef(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    WtDefInfo info;
    for (auto _ : state)
        GetWtDefInfoFromXML(doc.tag.c_str(), doc.plainName.c_str(), &info, 0);
    state.counters["records"] = static_cast<double>(doc.records);
}

void BM_ScaleWrite(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    const std::string name = PrivateCopy(doc, false, "scale" + std::to_string(doc.records));
    JyHostTable table = WriteTable();
    for (auto _ : state)
        ProcessJYHostFromXML(doc.tag.c_str(), name.c_str(), 0, 1, &table, 0);
    state.counters["records"] = static_cast<double>(doc.records);
}

void SizesAndForms(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form)
            b->Args({size, form});
    b->Unit(benchmark::kMicrosecond);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 3; ++size)
        b->Args({size, 0});
    b->Unit(benchmark::kMicrosecond);
}

void SizesEncrypted(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 3; ++size)
        b->Args({size, 1});
    b->Unit(benchmark::kMicrosecond);
}

void Records(benchmark::internal::Benchmark* b) {
    for (int records : {1000, 10000, 100000})
        b->Arg(records);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ReadHosts)->Apply(SizesAndForms);
BENCHMARK(BM_ReadWtDef)->Apply(SizesAndForms);
BENCHMARK(BM_WriteHosts)->Apply(SizesAndForms);
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PhaseFileRead)->Apply(SizesAndForms);
BENCHMARK(BM_PhaseDecrypt)->Apply(SizesEncrypted);
BENCHMARK(BM_PhaseConvertIn)->Apply(Sizes);
BENCHMARK(BM_PhaseParse)->Apply(Sizes);
BENCHMARK(BM_PhaseExchange)->Apply(Sizes);
BENCHMARK(BM_PhaseCopyOut)->Apply(Sizes);

BENCHMARK(BM_PhaseStore)->Apply(Sizes);
BENCHMARK(BM_PhaseWatermark)->Apply(Sizes);
BENCHMARK(BM_PhaseWriteText)->Apply(Sizes);
BENCHMARK(BM_PhaseConvertOut)->Apply(Sizes);
BENCHMARK(BM_PhaseEncrypt)->Apply(SizesEncrypted);
BENCHMARK(BM_PhaseFileWrite)->Apply(SizesAndForms);

BENCHMARK(BM_PeerDes3)->Apply(SizesEncrypted);
BENCHMARK(BM_PeerIconv)->Apply(Sizes);
BENCHMARK(BM_PeerPugixml)->Apply(Sizes);

BENCHMARK(BM_ScaleRead)->Apply(Records);
BENCHMARK(BM_ScaleReadWtDef)->Apply(Records);
BENCHMARK(BM_ScaleWrite)->Apply(Records);

}  // namespace bench
}  // namespace velmora

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], velmora::bench::kPeakReadFlag) == 0)
        return velmora::bench::PeakReadMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    velmora::bench::PrintPeakMemory();
    benchmark::Shutdown();
    return 0;
}
