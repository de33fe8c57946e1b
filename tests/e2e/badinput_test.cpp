// Bad documents handed to the exports: garbage, broken text, extreme nesting and lengths and
// wrong encrypted forms (the gigabyte files are in huge_file_test.cpp). Every read gives the
// empty classification, every write leaves the file as it was, and nothing crashes or takes
// memory far beyond the file.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brokercfg/host_table.h"
#include "e2e_support.h"
#include "litexml/xml_document.h"
#include "peak_memory.h"

namespace velmora_e2e {
namespace {

// Feeds a table of damaged documents, indexed by the test parameter, through the host and WtDef
// exports, and edits well-formed samples to extreme sizes. Each entry builds its bytes when its
// test runs; the test stores them in a scratch folder, reads, attempts writes, then compares file
// bytes and folder listing with those taken beforehand. Where a child process can be measured, one
// call's peak memory is held against the document size. The text below stops inside an open Site
// section, so a case can append its fault where host rows are expected.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n<Classification>\r\n"
    "<ITEM ClassificationName=\"A\" QsTag=\"QS_A\">\r\n<Site>\r\n";

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The standard fixes mt19937's output for a given seed, so a failing case gets the same bytes on
// every run and platform.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(generator() & 0xFF);
    return out;
}

// Writes the value low byte first whatever the machine's byte order: 25 (0x19) gives 19 00 00 00
// and 0x7FFFFFE8 gives E8 FF FF 7F.
std::string LengthField(uint32_t value) {
    std::string out(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The encrypted form of text under another password than the library's.
std::string EncryptedWithOtherPassword(const ScratchFolder& dir) {
    // A failed load or save returns an empty string, which the test's check for non-empty bytes
    // catches. On success both helper files are removed, so only the document under test is in the
    // folder when its listing is taken.
    const std::string plain = dir.File("other-plain.xml");
    const std::string xmb = dir.File("other.xmb");
    WriteFileBytes(plain, SampleDocument(1));
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    if (!doc.LoadFile(plain.c_str(), nullptr, velmora::platform::DefaultServices().files) ||
        !doc.SaveFile(xmb.c_str(), "not the document password",
                      velmora::platform::DefaultServices().files))
        return std::string();
    std::string bytes = ReadFileBytes(xmb);
    std::remove(plain.c_str());
    std::remove(xmb.c_str());
    return bytes;
}

// The content function gets the scratch folder because some rows must encrypt a real file to
// obtain their bytes. An empty result means that set-up failed. Rows that leave out memoryFactor
// keep the default of 8.
struct BadCase {
    const char* name;
    bool encrypted;  // stored as ".xmb", reached through its ".xml" name
    std::function<std::string(const ScratchFolder&)> content;
    // Bound of a read's peak memory in file sizes (plus 64 MiB). Text made of nothing but
    // three-byte tags costs a tree node (about 130 bytes) for every three bytes.
    int memoryFactor = 8;
};

// Called anew for the test count, for each test name and by each test, so the functions are only
// stored here and the large strings are built when a test calls content. Names must stay distinct
// after other characters become underscores, as gtest refuses duplicates.
std::vector<BadCase> BadCases() {
    return {
        {"random bytes", false, [](const ScratchFolder&) { return RandomBytes(64 * 1024, 1); }},
        {"truncated document", false,
         [](const ScratchFolder&) {
             const std::string doc = SampleDocument();
             return doc.substr(0, doc.size() / 2);
         }},
        {"zero byte inside", false,
         [](const ScratchFolder&) {
             std::string doc = SampleDocument();
             doc[doc.size() / 3] = '\0';
             return doc;
         }},
        {"unclosed nesting a million deep", false,
         [](const ScratchFolder&) { return std::string(kHead) + Repeat("<a>", 1000000); }, 64},
        {"nesting a million deep, then stray text", false,
         [](const ScratchFolder&) {
             return std::string("<ProfileOfSystem>") + Repeat("<a>", 1000000) +
                    Repeat("</a>", 1000000) + "</ProfileOfSystem>stray";
         },
         64},
        {"attribute name of 4 MiB without a value", false,
         [](const ScratchFolder&) {
             return std::string(kHead) + "<ITEM " + std::string(4 << 20, 'n') + ">";
         }},
        {"attribute value of 8 MiB without its closing quote", false,
         [](const ScratchFolder&) {
             return std::string(kHead) + "<ITEM Name=\"" + std::string(8 << 20, 'v');
         }},
        {"element name of 4 MiB ending in a line break", false,
         [](const ScratchFolder&) {
             return std::string(kHead) + "<" + std::string(4 << 20, 'e') + "\r\n/>";
         }},
        {"UTF-8 mark with a GBK declaration", false,
         [](const ScratchFolder&) {
             // The first UTF-8 in the sample is the one in the XML declaration, so the declaration
             // now says GBK while the three bytes put in front are the UTF-8 mark.
             std::string doc = SampleDocument();
             doc.replace(doc.find("UTF-8"), 5, "GBK");
             return "\xEF\xBB\xBF" + doc;
         }},
        {"UNICODE declaration without the mark", false,
         [](const ScratchFolder&) {
             std::string doc = SampleDocument();
             doc.replace(doc.find("UTF-8"), 5, "UNICODE");
             return doc;
         }},
        {"UTF-16 mark and one odd byte", false,
         [](const ScratchFolder&) { return std::string("\xFF\xFE<", 3); }},
        {"a comment", false,
         [](const ScratchFolder&) {
             // Comments are legal XML, but this row expects the same all-zero reads and refused
             // writes as the broken ones: a parser that began to accept comments would fail here.
             std::string doc = SampleDocument();
             doc.insert(doc.find("<Classification>"), "<!-- hosts below -->");
             return doc;
         }},
        {"encrypted file given as a plain one", false,
         [](const ScratchFolder& dir) {
             // Makes real ciphertext under the library's document password, which the test then
             // stores under the plain name, so the reads meet binary data where they expect XML
             // text.
             const std::string plain = dir.File("enc-plain.xml");
             const std::string xmb = dir.File("enc.xmb");
             WriteFileBytes(plain, SampleDocument(1));
             std::string bytes = EncryptDocument(plain, xmb) ? ReadFileBytes(xmb) : std::string();
             std::remove(plain.c_str());
             std::remove(xmb.c_str());
             return bytes;
         }},
        {"length field of 2 GiB - 1", true,
         [](const ScratchFolder&) { return LengthField(0x7FFFFFFFu) + std::string(24, 'x'); }},
        {"length field of 2 GiB", true,
         [](const ScratchFolder&) { return LengthField(0x80000000u) + std::string(24, 'x'); }},
        {"length field of 4 GiB - 1", true,
         [](const ScratchFolder&) { return LengthField(0xFFFFFFFFu); }},
        {"length field of 2 GiB - 24 in 28 bytes", true,
         [](const ScratchFolder&) { return LengthField(0x7FFFFFE8u) + std::string(24, 'x'); }},
        {"length field disagreeing with the size", true,
         [](const ScratchFolder&) { return LengthField(25) + std::string(24, 'x'); }},
        {"size that is no whole number of units", true,
         [](const ScratchFolder&) { return LengthField(30) + std::string(30, 'x'); }},
        {"three bytes", true, [](const ScratchFolder&) { return std::string("\x01\x02\x03"); }},
        {"random units", true,
         [](const ScratchFolder&) { return LengthField(2400) + RandomBytes(2400, 7); }},
        {"another password", true, EncryptedWithOtherPassword},
    };
}

class BadDocument : public ::testing::TestWithParam<int> {};

// The read helpers fill their record with 0xA5 before each call, so an all-zero result proves the
// export cleared the record itself instead of leaving it alone when the document was refused.
TEST_P(BadDocument, ReadsGiveNothingAndWritesChangeNothing) {
    const BadCase bad = BadCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(bad.name);
    ScratchFolder dir("bad");
    const std::string name = dir.File("bad.xml");
    const std::string stored = bad.encrypted ? dir.File("bad.xmb") : name;
    const std::string bytes = bad.content(dir);
    ASSERT_FALSE(bytes.empty());
    WriteFileBytes(stored, bytes);
    const std::vector<std::string> listing = dir.Names();

    // An encrypted row runs with both flag values. With 0 the named bad.xml does not exist, as the
    // bytes were stored only as bad.xmb; the reads must still be zero, and the listing check shows
    // that no write created the missing file.
    for (int useXmb = 0; useXmb <= (bad.encrypted ? 1 : 0); ++useXmb) {
        for (char site : std::initializer_list<char>{0, 1, 2})
            EXPECT_TRUE(AllZero(ReadHosts(name, "QS_A", site, useXmb))) << "site " << int(site);
        EXPECT_TRUE(AllZero(ReadWtDef(name, "QS_A", useXmb)));
        WriteHosts(name, "QS_A", 0, GeneratedTable(3, 1), useXmb);
        WriteHosts(name, "NEW_TAG", 1, GeneratedTable(150, 2), useXmb);
        EXPECT_TRUE(ReadFileBytes(stored) == bytes) << "a write changed the file";
        EXPECT_EQ(listing, dir.Names());
    }

    // For the unclosed nesting row the bound is about 3,000,000 bytes times 64, plus 64 MiB, or
    // some 259 MB, against roughly 130 MB for a million nodes. Without the fixed part, the
    // three-byte file would be allowed only 24 bytes.
    if (PeakMemoryAvailable() && !QuickMode()) {
        const long long peak =
            PeakExtraBytes([&] { ReadHosts(name, "QS_A", 0, bad.encrypted ? 1 : 0); });
        ASSERT_GE(peak, 0) << "the reading call died in the child";
        EXPECT_LE(peak, bad.memoryFactor * static_cast<long long>(bytes.size()) + (64 << 20))
            << "bytes of peak memory";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadDocument,
                         ::testing::Range(0, static_cast<int>(BadCases().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             std::string name = BadCases()[static_cast<size_t>(param.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Extreme but well-formed documents: the parts a call does not touch survive a write whole.
TEST(ExtremeDocument, LongValuesNamesAndDeepNestingSurviveAWrite) {
    ScratchFolder dir("extreme");
    const std::string name = dir.File("cfg.xml");
    const std::string longValue(1 << 20, 'v');
    const std::string longName = "attr" + std::string((1 << 20) - 4, 'n');
    const size_t depth = QuickMode() ? 2000 : 20000;
    std::string doc = SampleDocument(2);
    // The edits below all fall after qsB, so none of them shifts it and it can be reused. The
    // search for the end of the first host row starts at the Site tag because, from qsB alone, it
    // would stop at the Option element.
    const size_t qsB = doc.find("QsTag=\"QS_B\"");
    doc.insert(doc.find("/>", doc.find("<Site>", qsB)), " Extra=\"" + longValue + "\"");
    doc.insert(doc.find(">", qsB), " " + longName + "=\"kept\"");
    // The first match is in QS_B's Site section, ahead of the VipSite names that contain the same
    // text. The new name starts with 64 ASCII bytes, so the cut at 48 can't split a multi-byte
    // character.
    doc.replace(doc.find("Site host 1-0"), 4, "Host" + std::string(60, 'h'));
    doc.insert(doc.find("<LoginMode>", qsB), Repeat("<x>", depth) + Repeat("</x>", depth));
    WriteFileBytes(name, doc);

    const JyHostTable before = ReadHosts(name, "QS_B", 0, 0);
    ASSERT_EQ(2, before.nHostCount);
    EXPECT_EQ(48u, std::strlen(before.szHostName[0]))
        << "a long name reaches the table cut to 48 bytes";

    WriteHosts(name, "QS_A", 0, GeneratedTable(5, 3), 0);
    const std::string saved = ReadFileBytes(name);
    EXPECT_NE(std::string::npos, saved.find("Extra=\"" + longValue + "\""))
        << "a long value was cut";
    EXPECT_NE(std::string::npos, saved.find(longName + "=\"kept\"")) << "a long name was cut";
    // Every level but the innermost keeps its start tag; the innermost, empty, is written "<x/>".
    size_t opened = 0;
    for (size_t at = saved.find("<x>"); at != std::string::npos; at = saved.find("<x>", at + 3))
        ++opened;
    EXPECT_EQ(static_cast<size_t>(depth - 1), opened);
    EXPECT_NE(std::string::npos, saved.find("<x/>"));
    EXPECT_EQ(Bytes(before), Bytes(ReadHosts(name, "QS_B", 0, 0)));
    EXPECT_EQ(5, ReadHosts(name, "QS_A", 0, 0).nHostCount);
}

TEST(ExtremeDocument, AMillionLevelsReadWithoutCrashing) {
    ScratchFolder dir("deep");
    const std::string name = dir.File("deep.xml");
    std::string doc = SampleDocument(1);
    const size_t at = doc.find("<LoginMode>");
    // Placed ahead of the first LoginMode, that of QS_A: the five account types read below sit
    // behind the nested block, so they are found only if parsing comes back up from the full
    // depth.
    doc.insert(at, Repeat("<x>", 1000000) + Repeat("</x>", 1000000));
    WriteFileBytes(name, doc);
    EXPECT_EQ(1, ReadHosts(name, "QS_A", 0, 0).nHostCount);
    EXPECT_EQ(5, ReadWtDef(name, "QS_A", 0).nAccountTypeCount);

    // Written, its indentation alone would take more than 256 MiB: the write is refused as
    // too large from the writer's measure, before any text is built, and the file stays.
    const JyHostTable table = GeneratedTable(2, 5);
    // WriteHostTable is used here because WriteHosts returns nothing, and an unchanged file alone
    // can't tell a refusal for size from another failed save.
    velmora::HostTableWrite write;
    velmora::WriteHostTable("QS_A", name.c_str(), 0, table, 0, nullptr, write,
                            velmora::platform::DefaultServices().files);
    EXPECT_EQ(velmora::HostWriteStatus::kSaveFailed, write.status);
    EXPECT_EQ(velmora::XmlSaveStatus::kTooLarge, write.save)
        << velmora::DescribeSaveStatus(write.save);
    EXPECT_TRUE(doc == ReadFileBytes(name)) << "the file changed";
    if (PeakMemoryAvailable()) {
        // The document is about 7 MB (three plus four bytes for each of a million levels), so 20
        // times its size is about 140 MB: room for a tree of some 130 MB and the text, far below
        // the refused output.
        const long long peak = PeakExtraBytes([&] { WriteHosts(name, "QS_A", 0, table, 0); });
        ASSERT_GE(peak, 0) << "the writing call died in the child";
        std::printf(
            "peak memory of a refused write of a %zu-byte document a million deep: %lld "
            "bytes\n",
            doc.size(), peak);
        // The tree of a million elements and the file's text; the text it would have written
        // is over 500 MB.
        EXPECT_LE(peak, 20 * static_cast<long long>(doc.size()));
    }
}

}  // namespace
}  // namespace velmora_e2e
