// End-to-end cost of the exports on documents of about 10 KiB, 1 MiB and 10 MiB, plain and
// encrypted, side by side with the peers that do the same work on the same bytes: the
// whole calls; each phase of a reading call (file read, decryption, conversion as the load
// does it, parse, exchange, copy-out) beside its peer (plain read, OpenSSL triple DES,
// iconv, pugixml in its default mode and in its minimal mode in place, a pugixml reader
// filling the same records); the writing call with its steps timed through the library's
// phase hook, beside the peers of its phases (pugixml store and save, iconv, OpenSSL triple DES,
// OpenSSL Blowfish and MD5, a plain file write); and the time per record of calls on
// classifications of 1,000 to 100,000 records, with the peer's. The summary tables at the
// end come from e2e_report.cpp; --velmora-markdown=FILE writes them as Markdown too. Peak
// memory is measured by bench_memory, whose allocator hook would slow these figures.
#include <benchmark/benchmark.h>
#include <iconv.h>
// The low-level DES calls are deprecated in OpenSSL 3 but still the fair peer of ours.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/results.h"
#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "crypto/des_cipher.h"
#include "e2e_corpus.h"
#include "e2e_peers.h"
#include "e2e_report.h"
#include "e2e_writepath.h"
#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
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

// 150 rows of its own: the table of the writing calls of the record-count documents.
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

// The rows a writing call of the sized documents stores into "Site": the list the document
// holds (the first 150 rows). The 10 KiB document keeps its size through the write, so the
// peers, which work on the document as generated, see the text the call writes; the larger
// documents lose the rows past 150 of one list (under 5 % of their text).
JyHostTable OwnSiteTable(const CorpusDocument& doc) {
    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    ProcessJYHostFromXML(doc.tag.c_str(), doc.plainName.c_str(), 1, 0, &table, 0);
    return table;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
            bytes.append(chunk, got);
        std::fclose(in);
    }
    return bytes;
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
    JyHostTable table = OwnSiteTable(doc);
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

// Open, length, a buffer of the file's size, read, close: what the load does, and what a
// peer reading the file does.
void BM_PhaseFileRead(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const std::string& file = Xmb(state) ? doc.xmbFile : doc.plainName;
    for (auto _ : state) {
        FILE* in = std::fopen(file.c_str(), "rb");
        std::fseek(in, 0, SEEK_END);
        const long size = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
        size_t got = std::fread(buffer, 1, static_cast<size_t>(size), in);
        std::fclose(in);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
        benchmark::DoNotOptimize(got);
    }
    Label(state, Xmb(state) ? doc.xmbBytes.size() : doc.utf8.size());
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

// The code page tables alone: UTF-8 to UTF-16 to GBK into buffers made beforehand.
void BM_PhaseConvertTables(benchmark::State& state) {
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

// The conversion as LoadFromMemory does it for a UTF-8 text without a byte-order mark: the
// declaration read from the text itself, a GBK buffer of the text's length, the conversion
// straight from UTF-8 (ConvertMultiByte).
void BM_PhaseConvertIn(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const int length = static_cast<int>(doc.utf8.size());
    for (auto _ : state) {
        float version = 1.0f;
        const int codePage =
            ReadDeclarationOf(doc.utf8.data(), static_cast<size_t>(length), &version);
        char* gbk = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        const int bytes = platform::ConvertMultiByte(codePage, doc.utf8.data(), length,
                                                     kConfigMemoryCodePage, gbk, length);
        gbk[bytes > 0 ? bytes : 0] = '\0';
        benchmark::DoNotOptimize(gbk);
        std::free(gbk);
    }
    Label(state, doc.utf8.size());
}

// A fresh copy of the GBK text (the parser works in place), the document made, the parse,
// the document destroyed.
void BM_PhaseParse(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<char> text(doc.gbk.size() + 1);
    for (auto _ : state) {
        std::memcpy(text.data(), doc.gbk.c_str(), text.size());
        XmlDocument xml(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        benchmark::DoNotOptimize(xml.Parse(text.data(), 65001, 1.0f));
    }
    Label(state, doc.gbk.size());
}

// The whole LoadFromMemory (conversion and parse), against the two phases above.
void BM_PhaseLoadFromMemory(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    for (auto _ : state) {
        XmlDocument xml(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        benchmark::DoNotOptimize(
            xml.LoadFromMemory(doc.utf8.data(), static_cast<int>(doc.utf8.size())));
    }
    Label(state, doc.utf8.size());
}

XmlDocument* LoadedDocument(const CorpusDocument& doc) {
    XmlDocument* xml = new XmlDocument(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    xml->LoadFile(doc.plainName.c_str(), nullptr, platform::DefaultServices().files);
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

void BM_PhaseCopyOutWtDef(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    ProfileExchange exchange(xml.get(), 1, 0);
    XmlProfile item(&exchange, FindClassification(*xml, doc.tag.c_str()));
    ClassificationBlock block;
    ExchangeClassification(item, block);
    WtDefInfo info;
    for (auto _ : state) {
        FillWtDefInfo(block, info, 0);
        benchmark::DoNotOptimize(info.nBranchCount);
    }
}

// ---- Phases of a writing call (the call through its phase hook, and the pieces alone) ----

// The writing call with the library's phase hook reading a clock at the end of each step:
// one counter per phase in seconds per call, "phases" for their sum and "call" for the call
// from the outside. BM_WriteHosts times the same call without a hook.
void BM_WritePath(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    const bool xmb = Xmb(state);
    const std::string label = std::to_string(state.range(0)) + std::to_string(state.range(1));
    const std::string ours = PrivateCopy(doc, xmb, "pathcall" + label);
    JyHostTable table = OwnSiteTable(doc);
    std::vector<double> seconds(kWpCount, 0.0);
    TimedWriteCall(doc.tag.c_str(), ours, xmb, table, seconds.data());
    if (seconds[kWpFileWrite] <= 0) {
        state.SkipWithError("the writing call wrote no file");
        return;
    }
    std::fill(seconds.begin(), seconds.end(), 0.0);
    double call = 0;
    for (auto _ : state)
        call += TimedWriteCall(doc.tag.c_str(), ours, xmb, table, seconds.data());
    const double iterations = static_cast<double>(state.iterations());
    double total = 0;
    for (int phase = 0; phase < kWpCount; ++phase) {
        state.counters[WritePhaseName(phase)] = seconds[static_cast<size_t>(phase)] / iterations;
        total += seconds[static_cast<size_t>(phase)];
    }
    state.counters["phases"] = total / iterations;
    state.counters["call"] = call / iterations;
}

void BM_PhaseWatermark(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    char value[260];
    for (auto _ : state)
        benchmark::DoNotOptimize(xml->ComputeWatermark("ProfileOfSystem", value, sizeof(value), 1));
    Label(state, doc.utf8.size());
}

// The writer alone into a buffer of the measured size (no conversion).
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

// ---- Peers on the same bytes ----

const DES_cblock kK1 = {1, 35, 69, 103, 137, 171, 205, 239}, kK2 = {2, 4, 6, 8, 10, 12, 14, 16},
                 kK3 = {3, 5, 7, 9, 11, 13, 15, 17};

void PeerDes3(benchmark::State& state, int direction) {
    const CorpusDocument& doc = Doc(state);
    std::vector<unsigned char> units(doc.xmbBytes.begin() + 4, doc.xmbBytes.end());
    for (auto _ : state) {
        DES_key_schedule s1, s2, s3;  // the key set-up is part of a call, as ours is
        DES_set_key_unchecked(const_cast<DES_cblock*>(&kK1), &s1);
        DES_set_key_unchecked(const_cast<DES_cblock*>(&kK2), &s2);
        DES_set_key_unchecked(const_cast<DES_cblock*>(&kK3), &s3);
        for (size_t at = 0; at + 8 <= units.size(); at += 8) {
            DES_cblock* block = reinterpret_cast<DES_cblock*>(units.data() + at);
            DES_ecb3_encrypt(block, block, &s1, &s2, &s3, direction);
        }
        benchmark::DoNotOptimize(units.data());
    }
    Label(state, units.size());
}
void BM_PeerDes3(benchmark::State& state) { PeerDes3(state, DES_DECRYPT); }
void BM_PeerDes3Encrypt(benchmark::State& state) { PeerDes3(state, DES_ENCRYPT); }

// iconv straight from one encoding into the other, into an output buffer of its own.
void PeerIconv(benchmark::State& state, const char* to, const char* from, const std::string& text,
               size_t room) {
    for (auto _ : state) {
        iconv_t cd = iconv_open(to, from);
        char* out = static_cast<char*>(std::malloc(room));
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* at = out;
        size_t outLeft = room;
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &at, &outLeft));
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    Label(state, text.size());
}
// UTF-8 to GBK never grows the text; GBK to UTF-8 at most by half.
void BM_PeerIconv(benchmark::State& state) {
    PeerIconv(state, "GBK", "UTF-8", Doc(state).utf8, Doc(state).utf8.size() + 16);
}
void BM_PeerIconvOut(benchmark::State& state) {
    PeerIconv(state, "UTF-8", "GBK", Doc(state).gbk, 2 * Doc(state).gbk.size() + 16);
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

// The peer that does our parser's work: parse_minimal in place on a fresh copy, as ours.
void BM_PeerPugixmlMinimal(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    std::vector<char> text(doc.gbk.size() + 1);
    for (auto _ : state) {
        std::memcpy(text.data(), doc.gbk.c_str(), text.size());
        pugi::xml_document xml;
        benchmark::DoNotOptimize(xml.load_buffer_inplace(text.data(), doc.gbk.size(),
                                                         pugi::parse_minimal, pugi::encoding_utf8));
    }
    Label(state, doc.gbk.size());
}

struct PeerDocument {
    std::vector<char> text;
    pugi::xml_document xml;
    explicit PeerDocument(const CorpusDocument& doc, unsigned options = pugi::parse_minimal)
        : text(doc.gbk.begin(), doc.gbk.end()) {
        text.push_back('\0');
        xml.load_buffer_inplace(text.data(), doc.gbk.size(), options, pugi::encoding_utf8);
    }
};

void BM_PeerExchange(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    PeerDocument peer(doc);
    for (auto _ : state) {
        PeerClassification block;
        PeerReadClassification(PeerFindClassification(peer.xml, doc.tag.c_str()), block);
        benchmark::DoNotOptimize(&block);
    }
    Label(state, doc.utf8.size());
}

// The whole read in the peers' way: the file read, iconv into a buffer of its own, pugixml
// parse_minimal in place on that buffer, the records filled, everything released.
void PeerRead(benchmark::State& state, const CorpusDocument& doc) {
    for (auto _ : state) {
        PeerReadFile(doc.plainName, doc.tag.c_str());
    }
    Label(state, doc.utf8.size());
}
void BM_PeerRead(benchmark::State& state) { PeerRead(state, Doc(state)); }

// Storing the rows of the writing calls into "Site" and every other record back into its
// element, as our store does.
void BM_PeerStore(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    PeerDocument peer(doc);
    pugi::xml_node item = PeerFindClassification(peer.xml, doc.tag.c_str());
    PeerClassification block;
    PeerReadClassification(item, block);
    const JyHostTable table = OwnSiteTable(doc);
    block.site.resize(static_cast<size_t>(table.nHostCount));
    for (int i = 0; i < table.nHostCount; ++i)
        CopyRowToHostRecord(table, i, block.site[static_cast<size_t>(i)]);
    for (auto _ : state)
        PeerStoreClassification(item, block);
    Label(state, doc.utf8.size());
}

void BM_PeerWatermark(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    PeerDocument peer(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerWatermark(peer.xml.document_element()));
    Label(state, doc.utf8.size());
}

struct BufferWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// pugixml's save of the same tree with tab indents into memory of its own.
void BM_PeerSave(benchmark::State& state) {
    const CorpusDocument& doc = Doc(state);
    PeerDocument peer(doc, pugi::parse_default | pugi::parse_declaration | pugi::parse_pi);
    for (auto _ : state) {
        BufferWriter writer;
        writer.out.reserve(doc.gbk.size() + doc.gbk.size() / 8);
        peer.xml.save(writer, "\t", pugi::format_default);
        benchmark::DoNotOptimize(writer.out.data());
    }
    Label(state, doc.gbk.size());
}

// A plain file write: create, write the bytes, close; no flush.
void BM_PeerFileWrite(benchmark::State& state) {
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

// ---- Scaling with the number of records ----

void Records(benchmark::State& state, const CorpusDocument& doc) {
    state.counters["records"] = static_cast<double>(doc.records);
    state.counters["bytes"] = static_cast<double>(doc.utf8.size());
}

void BM_ScaleRead(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    JyHostTable table;
    for (auto _ : state)
        ProcessJYHostFromXML(doc.tag.c_str(), doc.plainName.c_str(), 1, 0, &table, 0);
    if (table.nHostCount != VELMORA_MAX_HOSTS)
        state.SkipWithError("the reading call did not fill the table");
    Records(state, doc);
}

void BM_ScaleReadWtDef(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    WtDefInfo info;
    for (auto _ : state)
        GetWtDefInfoFromXML(doc.tag.c_str(), doc.plainName.c_str(), &info, 0);
    Records(state, doc);
}

void BM_ScaleWrite(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    const std::string name = PrivateCopy(doc, false, "scale" + std::to_string(doc.records));
    JyHostTable table = WriteTable();
    for (auto _ : state)
        ProcessJYHostFromXML(doc.tag.c_str(), name.c_str(), 0, 1, &table, 0);
    Records(state, doc);
}

// The phases of the plain read at each record count: where the growth comes from. The
// conversion here is the tables' work into buffers made in each iteration.
void BM_ScaleConvertIn(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int length = static_cast<int>(doc.utf8.size());
        char16_t* wide =
            static_cast<char16_t*>(std::malloc(static_cast<size_t>(length) * sizeof(char16_t)));
        const int units = platform::MultiByteToWide(65001, doc.utf8.data(), length, wide, length);
        char* gbk = static_cast<char*>(std::malloc(2 * static_cast<size_t>(units) + 1));
        benchmark::DoNotOptimize(
            platform::WideToMultiByte(kConfigMemoryCodePage, wide, units, gbk, 2 * units));
        std::free(wide);
        std::free(gbk);
    }
    Records(state, doc);
}

void BM_ScaleParse(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    std::vector<char> text(doc.gbk.size() + 1);
    for (auto _ : state) {
        std::memcpy(text.data(), doc.gbk.c_str(), text.size());
        XmlDocument xml(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        benchmark::DoNotOptimize(xml.Parse(text.data(), 65001, 1.0f));
    }
    Records(state, doc);
}

void BM_ScaleExchange(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    std::unique_ptr<XmlDocument> xml(LoadedDocument(doc));
    for (auto _ : state) {
        ProfileExchange exchange(xml.get(), 1, 0);
        XmlProfile item(&exchange, FindClassification(*xml, doc.tag.c_str()));
        ClassificationBlock block;
        ExchangeClassification(item, block);
        benchmark::DoNotOptimize(&block);
    }
    Records(state, doc);
}

void BM_ScalePeerRead(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    PeerRead(state, doc);
    Records(state, doc);
}

// The peers' write at each record count: read as BM_PeerRead, store, save, iconv back, write.
void BM_ScalePeerWrite(benchmark::State& state) {
    const CorpusDocument& doc = RecordsDocument(static_cast<int>(state.range(0)));
    const std::string name = PrivateCopy(doc, false, "scalepeer" + std::to_string(doc.records));
    const JyHostTable table = WriteTable();
    for (auto _ : state) {
        std::string bytes = ReadFile(name);
        iconv_t cd = iconv_open("GBK", "UTF-8");
        std::vector<char> text(bytes.size() + 16);
        char* from = &bytes[0];
        size_t fromLeft = bytes.size();
        char* to = text.data();
        size_t toLeft = text.size();
        iconv(cd, &from, &fromLeft, &to, &toLeft);
        iconv_close(cd);
        pugi::xml_document xml;
        xml.load_buffer_inplace(text.data(), static_cast<size_t>(to - text.data()),
                                pugi::parse_default | pugi::parse_declaration | pugi::parse_pi,
                                pugi::encoding_utf8);
        pugi::xml_node item = PeerFindClassification(xml, doc.tag.c_str());
        PeerClassification block;
        PeerReadClassification(item, block);
        block.vipSite.resize(VELMORA_MAX_HOSTS);
        for (int i = 0; i < VELMORA_MAX_HOSTS; ++i)
            CopyRowToHostRecord(table, i, block.vipSite[static_cast<size_t>(i)]);
        PeerStoreClassification(item, block);
        BufferWriter writer;
        xml.save(writer, "\t", pugi::format_default);
        cd = iconv_open("UTF-8", "GBK");
        std::vector<char> out(2 * writer.out.size() + 16);
        from = &writer.out[0];
        fromLeft = writer.out.size();
        to = out.data();
        toLeft = out.size();
        iconv(cd, &from, &fromLeft, &to, &toLeft);
        iconv_close(cd);
        FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(out.data(), 1, static_cast<size_t>(to - out.data()), file);
        std::fclose(file);
    }
    Records(state, doc);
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

// Long enough that the 100,000 run takes a few iterations: its time per record is the
// growth figure's numerator.
void RecordCounts(benchmark::internal::Benchmark* b) {
    for (int records : {1000, 10000, 100000})
        b->Arg(records);
    b->MinTime(1.5)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ReadHosts)->Apply(SizesAndForms);
BENCHMARK(BM_ReadWtDef)->Apply(SizesAndForms);
BENCHMARK(BM_WriteHosts)->Apply(SizesAndForms);
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PhaseFileRead)->Apply(SizesAndForms);
BENCHMARK(BM_PhaseDecrypt)->Apply(SizesEncrypted);
BENCHMARK(BM_PhaseConvertTables)->Apply(Sizes);
BENCHMARK(BM_PhaseConvertIn)->Apply(Sizes);
BENCHMARK(BM_PhaseParse)->Apply(Sizes);
BENCHMARK(BM_PhaseLoadFromMemory)->Apply(Sizes);
BENCHMARK(BM_PhaseExchange)->Apply(Sizes);
BENCHMARK(BM_PhaseCopyOut)->Apply(Sizes);
BENCHMARK(BM_PhaseCopyOutWtDef)->Apply(Sizes);

BENCHMARK(BM_WritePath)->Apply(SizesAndForms);
BENCHMARK(BM_PhaseWatermark)->Apply(Sizes);
BENCHMARK(BM_PhaseWriteText)->Apply(Sizes);
BENCHMARK(BM_PhaseEncrypt)->Apply(SizesEncrypted);

BENCHMARK(BM_PeerDes3)->Apply(SizesEncrypted);
BENCHMARK(BM_PeerDes3Encrypt)->Apply(SizesEncrypted);
BENCHMARK(BM_PeerIconv)->Apply(Sizes);
BENCHMARK(BM_PeerIconvOut)->Apply(Sizes);
BENCHMARK(BM_PeerPugixml)->Apply(Sizes);
BENCHMARK(BM_PeerPugixmlMinimal)->Apply(Sizes);
BENCHMARK(BM_PeerExchange)->Apply(Sizes);
BENCHMARK(BM_PeerRead)->Apply(Sizes);
BENCHMARK(BM_PeerStore)->Apply(Sizes);
BENCHMARK(BM_PeerWatermark)->Apply(Sizes);
BENCHMARK(BM_PeerSave)->Apply(Sizes);
BENCHMARK(BM_PeerFileWrite)->Apply(SizesAndForms);

BENCHMARK(BM_ScaleRead)->Apply(RecordCounts);
BENCHMARK(BM_ScaleReadWtDef)->Apply(RecordCounts);
BENCHMARK(BM_ScaleWrite)->Apply(RecordCounts);
BENCHMARK(BM_ScaleConvertIn)->Apply(RecordCounts);
BENCHMARK(BM_ScaleParse)->Apply(RecordCounts);
BENCHMARK(BM_ScaleExchange)->Apply(RecordCounts);
BENCHMARK(BM_ScalePeerRead)->Apply(RecordCounts);
BENCHMARK(BM_ScalePeerWrite)->Apply(RecordCounts);

}  // namespace bench
}  // namespace velmora

int main(int argc, char** argv) {
    const std::string markdown = velmora::bench::TakeMarkdownPath(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::ResultStore store;
    benchmark::RunSpecifiedBenchmarks(&store);
    velmora::bench::EmitTables(velmora::bench::E2eSummary(store), markdown, "bench_e2e");
    benchmark::Shutdown();
    return 0;
}
