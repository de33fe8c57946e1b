// The two configuration exports through the static library: list limits, null arguments,
// write counts, round trips, files that do not load, and calls from several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "broker_test_util.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "litexml/xml_document.h"
#include "support/call_phase.h"
#include "support/format.h"
#include "testkit/bytes.h"
#include "testkit/records.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

using brokertest::CopyFixture;
using brokertest::FixturePath;
using testkit::AllZero;
using testkit::ByValue;
using testkit::NewHostTable;
using testkit::NewWtDefInfo;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;

// A classification "BIG" with hosts, account types and branches numbered in document order.
std::string BigDocument(int hosts, int accounts, int branches) {
    // The name is "big" and the tag "BIG", so a test can look the classification up by either
    // spelling.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n<Classification>\r\n"
        "<ITEM ClassificationName=\"big\" QsTag=\"BIG\">\r\n<Site>\r\n";
    // Name and weight both carry the index, so host 7 has weight 7. A row that is lost, moved or
    // paired with the wrong weight shows up at once.
    for (int i = 0; i < hosts; ++i)
        text += "<ITEM Name=\"host" + std::to_string(i) + "\" Weight=\"" + std::to_string(i) +
                "\"/>\r\n";
    text += "</Site>\r\n<LoginMode>\r\n";
    for (int i = 0; i < accounts; ++i)
        text += "<ITEM AccountType=\"" + std::to_string(i) + "\"/>\r\n";
    text += "</LoginMode>\r\n<Branch>\r\n";
    // ID and HostType of a branch are the same number, so one index checks both fields.
    for (int i = 0; i < branches; ++i)
        text +=
            "<ITEM ID=\"" + std::to_string(i) + "\" HostType=\"" + std::to_string(i) + "\"/>\r\n";
    return text + "</Branch>\r\n</ITEM>\r\n</Classification>\r\n</ProfileOfSystem>\r\n";
}

// Each test gets a scratch folder of its own, so file names may repeat between tests. A fatal
// failure in SetUp keeps the test body from running without a folder.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    ScratchFolder m_folder;
};

// The lists are longer than the records can hold: 200 hosts for 150 places, 120 account types for
// 100 and 350 branches for 300. The surplus must be dropped from the end.
TEST_F(ExportsTest, ReadingCutsLongListsKeepingDocumentOrder) {
    const std::string file = m_folder.File("big.xml");
    ASSERT_TRUE(WriteFileBytes(file, BigDocument(200, 120, 350)));
    auto table = NewHostTable(0x5A);
    // The lower-case "big" is the spelling of ClassificationName, and the "BIG" further down that
    // of QsTag. Both must lead to the same classification.
    ProcessJYHostFromXML("big", file.c_str(), 1, 0, table.get(), 0);
    ASSERT_EQ(150, ByValue(table->nHostCount));
    // Row i must be host i. This fails if the first 50 hosts were dropped instead of the last 50,
    // or if the order changed.
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ("host" + std::to_string(i), std::string(table->szHostName[i])) << i;
        ASSERT_EQ(static_cast<uint32_t>(i), ByValue(table->dwHostWeight[i]));
    }
    auto info = NewWtDefInfo(0x5A);
    GetWtDefInfoFromXML("BIG", file.c_str(), info.get(), 0);
    EXPECT_EQ(100, ByValue(info->nAccountTypeCount));
    // The last place, index 99, holds type 99, so types 0 to 99 were kept and 100 to 119 dropped.
    // The branch checks below work the same way with index 299.
    EXPECT_EQ(99, ByValue(info->nAccountType[99]));
    EXPECT_EQ(300, ByValue(info->nBranchCount));
    EXPECT_STREQ("299", info->szBranchId[299]);
    EXPECT_EQ(299u, ByValue(info->dwBranchHostType[299]));
}

TEST_F(ExportsTest, NullArgumentsDoNothingAndReadingGivesZeroedRecords) {
    const std::string file = CopyFixture(m_folder, "broker.xml", "broker.xml");
    const std::string before = ReadFileBytes(file);
    auto table = NewHostTable(0x5A);
    // A read without a tag finds nothing, yet it must still clear the record, so that the caller
    // does not take old contents for a result.
    ProcessJYHostFromXML(nullptr, file.c_str(), 1, 0, table.get(), 0);
    EXPECT_TRUE(AllZero(table.get(), sizeof(JyHostTable)));
    // The call before left the record all zero. Without filling it again, the next check would
    // pass even if the call did nothing.
    std::memset(table.get(), 0x5A, sizeof(JyHostTable));
    ProcessJYHostFromXML("HTZQ", nullptr, 1, 0, table.get(), 0);
    EXPECT_TRUE(AllZero(table.get(), sizeof(JyHostTable)));
    // None of these calls has all it needs, and each must return without touching memory or disk.
    // The later ones ask for a write, so the file is compared with its earlier bytes afterwards.
    ProcessJYHostFromXML("HTZQ", file.c_str(), 1, 0, nullptr, 0);
    ProcessJYHostFromXML("HTZQ", file.c_str(), 0, 0, nullptr, 0);
    ProcessJYHostFromXML(nullptr, file.c_str(), 0, 0, table.get(), 0);
    ProcessJYHostFromXML("HTZQ", nullptr, 0, 0, table.get(), 0);
    ProcessJYHostFromXML(nullptr, nullptr, 0, 0, nullptr, 1);
    EXPECT_EQ(before, ReadFileBytes(file));

    auto info = NewWtDefInfo(0x5A);
    GetWtDefInfoFromXML(nullptr, file.c_str(), info.get(), 0);
    EXPECT_TRUE(AllZero(info.get(), sizeof(WtDefInfo)));
    std::memset(info.get(), 0x5A, sizeof(WtDefInfo));
    GetWtDefInfoFromXML("HTZQ", nullptr, info.get(), 1);
    EXPECT_TRUE(AllZero(info.get(), sizeof(WtDefInfo)));
    GetWtDefInfoFromXML("HTZQ", file.c_str(), nullptr, 0);
    GetWtDefInfoFromXML(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(before, ReadFileBytes(file));
}

// Counts the direct children of the node at the path by walking the sibling chain. It does not
// look at the names of the children, so an element that is not a row counts too.
int CountChildren(XmlDocument& doc, const char* path) {
    int n = 0;
    for (XmlNode* c = doc.GetFirstChild(doc.FindPath(path)); c != nullptr;
         c = doc.GetNextSibling(c))
        ++n;
    return n;
}

TEST_F(ExportsTest, WritingTakesAtMost150RowsAndNoneForNegativeCounts) {
    struct Case {
        int16_t count;
        int written;
    };
    const Case kCases[] = {{200, 150}, {151, 150}, {150, 150}, {1, 1},
                           {0, 0},     {-1, 0},    {-32768, 0}};
    auto table = NewHostTable(0);
    for (int i = 0; i < 150; ++i)
        BoundedCopy(table->szHostName[i], 50, ("row" + std::to_string(i)).c_str());
    for (const Case& c : kCases) {
        SCOPED_TRACE("nHostCount=" + std::to_string(c.count));
        const std::string file = CopyFixture(m_folder, "write_base.xml", "count.xml");
        table->nHostCount = c.count;
        ProcessJYHostFromXML("A", file.c_str(), 0, 0, table.get(), 0);
        XmlDocument doc(kConfigRootName, 936, 65001);
        ASSERT_EQ(1, doc.LoadFile(file.c_str(), nullptr, platform::DefaultServices().files));
        EXPECT_EQ(c.written + 1,
                  CountChildren(doc, "//Classification/ITEM/Site"));  // and "Comment"
        auto back = NewHostTable(0x5A);
        ProcessJYHostFromXML("A", file.c_str(), 1, 0, back.get(), 0);
        ASSERT_EQ(c.written, ByValue(back->nHostCount));
        if (c.written > 0) {
            EXPECT_EQ("row" + std::to_string(c.written - 1),
                      std::string(back->szHostName[c.written - 1]));
        }
    }
}

TEST_F(ExportsTest, WriteThenReadGivesTheTableBackWithTextsCutAndWeightsNarrowed) {
    auto table = NewHostTable(0);
    table->nHostCount = 150;
    for (int i = 0; i < 150; ++i) {
        // Up to 49 bytes.
        std::memset(table->szHostName[i], 'a' + i % 26, static_cast<size_t>(i % 50));
        std::memset(table->szHostAddress[i], 'b', 49);
        std::memset(table->szHostYybids[i], 'y', static_cast<size_t>(i % 100));
        std::memset(table->szHostAreas[i], 'z', static_cast<size_t>(i % 50));
        table->wHostPort[i] = static_cast<uint16_t>(i * 437);
        table->dwHostWeight[i] = static_cast<uint32_t>(i) * 100003u;
        table->nHostType[i] = i - 75;
    }
    for (char siteType : std::initializer_list<char>{0, 1, 2}) {
        SCOPED_TRACE("nSiteType=" + std::to_string(static_cast<int>(siteType)));
        for (int useXmb : {0, 1}) {
            const std::string file = CopyFixture(m_folder, "write_base.xml", "round.xml");
            std::filesystem::remove(m_folder.File("round.xmb"));
            if (useXmb) {
                XmlDocument doc(kConfigRootName, 936, 65001);
                ASSERT_EQ(1,
                          doc.LoadFile(file.c_str(), nullptr, platform::DefaultServices().files));
                ASSERT_EQ(1,
                          doc.SaveFile(m_folder.File("round.xmb").c_str(), ConfigDocumentPassword(),
                                       platform::DefaultServices().files));
            }
            ProcessJYHostFromXML("A", file.c_str(), 0, siteType, table.get(), useXmb);
            auto back = NewHostTable(0x5A);
            ProcessJYHostFromXML("A", file.c_str(), 1, siteType, back.get(), useXmb);
            ASSERT_EQ(150, ByValue(back->nHostCount));
            for (int i = 0; i < 150; ++i) {
                ASSERT_EQ(std::string(table->szHostName[i],
                                      static_cast<size_t>(i % 50 < 48 ? i % 50 : 48)),
                          back->szHostName[i]);
                ASSERT_EQ(std::string(48, 'b'), back->szHostAddress[i]);
                ASSERT_EQ(std::string(static_cast<size_t>(i % 100), 'y'), back->szHostYybids[i]);
                ASSERT_EQ(ByValue(table->wHostPort[i]), ByValue(back->wHostPort[i]));
                ASSERT_EQ(ByValue(table->dwHostWeight[i]) & 0xFFFFu,
                          ByValue(back->dwHostWeight[i]));
                ASSERT_EQ(ByValue(table->nHostType[i]), ByValue(back->nHostType[i]));
            }
            // The other lists were written back as they were loaded.
            auto untouched = NewHostTable(0);
            ProcessJYHostFromXML("A", file.c_str(), 1, siteType == 0 ? 1 : 0, untouched.get(),
                                 useXmb);
            EXPECT_EQ(siteType == 0 ? 1 : 5, ByValue(untouched->nHostCount));
        }
    }
}

TEST_F(ExportsTest, AWriteIntoAFileThatDoesNotLoadChangesNothing) {
    // Encrypted under another password.
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, doc.LoadFile(FixturePath("write_base.xml").c_str(), nullptr,
                              platform::DefaultServices().files));
    ASSERT_EQ(1, doc.SaveFile(m_folder.File("other.xmb").c_str(),
                              "{00000000-0000-0000-0000-000000000000}",
                              platform::DefaultServices().files));
    const std::string otherBefore = ReadFileBytes(m_folder.File("other.xmb"));
    // A folder where the file should be.
    std::filesystem::create_directory(m_folder.File("folder.xml"));

    struct Case {
        std::string name;
        int useXmb;
        XmlLoadStatus cause;
    };
    const Case kCases[] = {
        {m_folder.File("other.xml"), 0, XmlLoadStatus::kNotDocumentText},
        {m_folder.File("folder.xml"), 0, XmlLoadStatus::kNotRegularFile},
    };
    auto table = NewHostTable(0);
    table->nHostCount = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProcessJYHostFromXML("A", c.name.c_str(), 0, 0, table.get(), c.useXmb);
        HostTableWrite result;
        WriteHostTable("A", c.name.c_str(), 0, *table, c.useXmb, nullptr, result,
                       platform::DefaultServices().files);
        EXPECT_EQ(HostWriteStatus::kNotLoaded, result.status);
        EXPECT_EQ(c.cause, result.load) << DescribeLoadStatus(result.load);
        EXPECT_EQ(0, result.createdFile);
    }
    EXPECT_EQ(otherBefore, ReadFileBytes(m_folder.File("other.xmb")));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("folder.xml")));

    // With the right password the same file loads and is written.
    HostTableWrite ok;
    WriteHostTable("A", m_folder.File("other.xml").c_str(), 0, *table, 0,
                   "{00000000-0000-0000-0000-000000000000}", ok, platform::DefaultServices().files);
    EXPECT_EQ(HostWriteStatus::kWritten, ok.status);
    EXPECT_EQ(XmlLoadStatus::kLoaded, ok.load);
    EXPECT_EQ(1, ok.encrypted);
    EXPECT_EQ(1, ok.rowsWritten);
}

// A classification whose part is found as an instruction or a text of its name, and a text
// read only up to a NUL: the reads give what the client gets, and a write of the hosts saves
// nothing and says why, the file left byte for byte.
TEST_F(ExportsTest, AWriteTheDocumentCannotTakeSaysWhyAndChangesNothing) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem><Classification>"
        "<ITEM ClassificationName=\"a\" QsTag=\"A\">";
    const std::string tail = "</ITEM></Classification></ProfileOfSystem>\r\n";
    const std::string site = "<Site><ITEM Name=\"h1\" Address=\"10.1.1.1\"/></Site>";
    struct Case {
        const char* name;
        std::string text;
        HostWriteStatus status;
        int hostsRead;
    };
    const Case kCases[] = {
        {"an instruction named Site", head + "<?Site?>" + site + tail,
         HostWriteStatus::kStoreRefused, 0},
        {"a text Misc before Misc",
         head + "Misc<Misc><Option SwapCombo=\"1\"/></Misc>" + site + tail,
         HostWriteStatus::kStoreRefused, 1},
        {"a text Option before Option",
         head + "<Misc>Option<Option SwapCombo=\"1\"/></Misc>" + site + tail,
         HostWriteStatus::kStoreRefused, 1},
        {"an instruction Site, other parts fine", head + site + "<?VipSite?>" + tail,
         HostWriteStatus::kWritten, 1},
        {"a NUL byte, then text", head + site + tail + std::string(1, '\0') + "x",
         HostWriteStatus::kUnreadTail, 1},
    };
    auto table = NewHostTable(0);
    table->nHostCount = 2;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_folder.File("doc.xml");
        ASSERT_TRUE(WriteFileBytes(file, c.text));
        auto read = NewHostTable(0x5A);
        ProcessJYHostFromXML("A", file.c_str(), 1, 0, read.get(), 0);
        EXPECT_EQ(c.hostsRead, ByValue(read->nHostCount));
        HostTableWrite result;
        WriteHostTable("A", file.c_str(), 0, *table, 0, nullptr, result,
                       platform::DefaultServices().files);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(XmlLoadStatus::kLoaded, result.load);
        if (c.status == HostWriteStatus::kWritten)
            continue;
        EXPECT_EQ(c.text, ReadFileBytes(file)) << "left byte for byte";
        ProcessJYHostFromXML("A", file.c_str(), 0, 0, table.get(), 0);
        EXPECT_EQ(c.text, ReadFileBytes(file)) << "the export left it too";
    }
}

// Texts beside other children are saved as lines of their own: a write into a document with
// such mixed content keeps every classification, record and text, and its rows read back.
TEST_F(ExportsTest, WritesKeepMixedContent) {
    struct Case {
        const char* name;
        const char* document;
        const char* kept;  // a line that the saved file holds
    };
    const Case kCases[] = {
        // New rows land behind the section's text.
        {"text-only-section",
         "<ProfileOfSystem><Classification><ITEM ClassificationName=\"A\" QsTag=\"A\">"
         "<Site>A</Site></ITEM></Classification></ProfileOfSystem>",
         "\t\t\t\tA\r\n"},
        // A text before the classifications.
        {"text-before-classifications",
         "<ProfileOfSystem><Classification>note<ITEM ClassificationName=\"A\" QsTag=\"A\"/>"
         "<ITEM ClassificationName=\"B\" QsTag=\"B\"/></Classification></ProfileOfSystem>",
         "\t\tnote\r\n"},
        // A text behind the records of a section.
        {"text-behind-records",
         "<ProfileOfSystem><Classification><ITEM ClassificationName=\"A\" QsTag=\"A\">"
         "<VipSite><ITEM Name=\"h\"/>tail</VipSite></ITEM></Classification></ProfileOfSystem>",
         "\t\t\t\ttail\r\n"},
        // The login options' element with a note of its own.
        {"text-in-misc",
         "<ProfileOfSystem><Classification><ITEM ClassificationName=\"A\" QsTag=\"A\">"
         "<Misc>note</Misc></ITEM></Classification></ProfileOfSystem>",
         "\t\t\t\tnote\r\n"},
    };
    auto table = NewHostTable(0);
    table->nHostCount = 2;
    BoundedCopy(table->szHostName[0], 50, "first");
    BoundedCopy(table->szHostName[1], 50, "second");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_folder.File(std::string(c.name) + ".xml");
        WriteFileBytes(file, c.document);
        HostTableWrite result;
        WriteHostTable("A", file.c_str(), 0, *table, 0, nullptr, result,
                       platform::DefaultServices().files);
        EXPECT_EQ(HostWriteStatus::kWritten, result.status);
        const std::string saved = ReadFileBytes(file);
        EXPECT_NE(std::string::npos, saved.find(c.kept));
        auto back = NewHostTable(0x5A);
        ProcessJYHostFromXML("A", file.c_str(), 1, 0, back.get(), 0);
        ASSERT_EQ(2, ByValue(back->nHostCount));
        EXPECT_STREQ("second", back->szHostName[1]);
        // The other classification stays.
        XmlDocument doc(kConfigRootName, 936, 65001);
        ASSERT_EQ(1, doc.LoadFile(file.c_str(), nullptr, platform::DefaultServices().files));
        EXPECT_EQ(std::string(c.document).find("QsTag=\"B\"") != std::string::npos,
                  FindClassification(doc, "B") != nullptr);
    }
}

TEST_F(ExportsTest, LoadFailuresAreToldApart) {
    const std::string plain = ReadFileBytes(FixturePath("write_base.xml"));
    WriteFileBytes(m_folder.File("cut.xml"), plain.substr(0, 100));
    // Length field 0, but 24 more bytes.
    WriteFileBytes(m_folder.File("short.xmb"), std::string(28, '\0'));
    WriteFileBytes(m_folder.File("odd.xmb"), std::string(30, 'x'));
    struct Case {
        std::string file;
        int encrypted;
        XmlLoadStatus expected;
    };
    const Case kCases[] = {
        {FixturePath("write_base.xml"), 0, XmlLoadStatus::kLoaded},
        {m_folder.File("missing.xml"), 0, XmlLoadStatus::kMissing},
        {m_folder.File("missing-folder/x.xmb"), 1, XmlLoadStatus::kMissing},
        {m_folder.File("cut.xml"), 0, XmlLoadStatus::kNotWellFormed},
        {m_folder.File("short.xmb"), 1, XmlLoadStatus::kWrongEncryptedLength},
        {m_folder.File("odd.xmb"), 1, XmlLoadStatus::kWrongEncryptedLength},
        {m_folder.File("cut.xml"), 1, XmlLoadStatus::kWrongEncryptedLength},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        XmlDocument doc(kConfigRootName, 936, 65001);
        const XmlLoadStatus result = LoadConfigDocument(doc, c.file.c_str(), c.encrypted, nullptr,
                                                        platform::DefaultServices().files);
        EXPECT_EQ(c.expected, result) << DescribeLoadStatus(result);
        EXPECT_EQ(nullptr, std::strstr(DescribeLoadStatus(result), ConfigDocumentPassword()));
    }
}

TEST_F(ExportsTest, ATagLongerThanItsFieldIsWrittenOnceAndFoundAgain) {
    const std::string file = CopyFixture(m_folder, "write_base.xml", "long.xml");
    const std::string tag(70, 'T');
    auto table = NewHostTable(0);
    table->nHostCount = 1;
    BoundedCopy(table->szHostName[0], 50, "h");
    for (int round = 0; round < 3; ++round)
        ProcessJYHostFromXML(tag.c_str(), file.c_str(), 0, 0, table.get(), 0);
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, doc.LoadFile(file.c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_EQ(3, CountChildren(doc, "//Classification"));  // "A", "B" and the new one
    XmlNode* node = FindClassification(doc, tag.c_str());
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(std::string(63, 'T'), doc.GetAttribute(node, "ClassificationName"));
    auto back = NewHostTable(0x5A);
    ProcessJYHostFromXML(tag.c_str(), file.c_str(), 1, 0, back.get(), 0);
    EXPECT_EQ(1, ByValue(back->nHostCount));
}

// A write ends each of its steps through the phase hook, in the order of the call: the
// benchmark that times them adds up a write from these reports.
TEST_F(ExportsTest, AWriteEndsItsPhasesInOrder) {
    using P = CallPhase;
    std::vector<P> xmbPhases = {
        P::kResolve,      P::kFileRead, P::kDecrypt,       P::kConvertIn, P::kParse,
        P::kExchangeLoad, P::kRows,     P::kExchangeStore, P::kWatermark, P::kWriteText,
        P::kConvertOut,   P::kEncrypt,  P::kOpenTemporary, P::kFileWrite};
#if !defined(_WIN32)
    // The Linux replace reports its own steps; the Windows one reports none.
    for (P p : {P::kFlushFile, P::kRename, P::kFlushFolder})
        xmbPhases.push_back(p);
#endif
    std::vector<P> plainPhases;
    for (P p : xmbPhases)
        if (p != P::kDecrypt && p != P::kWatermark && p != P::kEncrypt)
            plainPhases.push_back(p);

    auto table = NewHostTable(0);
    table->nHostCount = 1;
    for (int useXmb : {0, 1}) {
        SCOPED_TRACE(useXmb ? "xmb" : "xml");
        const std::string file = CopyFixture(m_folder, "write_base.xml", "phases.xml");
        if (useXmb) {
            XmlDocument doc(kConfigRootName, 936, 65001);
            ASSERT_EQ(1, doc.LoadFile(file.c_str(), nullptr, platform::DefaultServices().files));
            ASSERT_EQ(1, doc.SaveFile(m_folder.File("phases.xmb").c_str(), ConfigDocumentPassword(),
                                      platform::DefaultServices().files));
        }
        std::vector<P> ended;
        {
            const ScopedCallPhaseHook hook(
                [](void* context, P phase) {
                    static_cast<std::vector<P>*>(context)->push_back(phase);
                },
                &ended);
            ProcessJYHostFromXML("A", file.c_str(), 0, 0, table.get(), useXmb);
        }
        EXPECT_EQ(useXmb ? xmbPhases : plainPhases, ended);
        // Once the hook is gone, nothing is reported to it.
        ended.clear();
        ProcessJYHostFromXML("A", file.c_str(), 0, 0, table.get(), useXmb);
        EXPECT_TRUE(ended.empty());
    }
}

// Eight threads read one common file and each also writes a file of its own. The results are
// compared byte for byte with those of a single thread, so state shared between calls would show
// as a difference.
TEST_F(ExportsTest, CallsOnSeveralThreadsShareNothing) {
    const std::string shared = CopyFixture(m_folder, "broker.xml", "shared.xml");
    // Both reference records are made before the threads start and are only read after that.
    auto reference = NewHostTable(0);
    ProcessJYHostFromXML("HTZQ", shared.c_str(), 1, 0, reference.get(), 0);
    auto referenceInfo = NewWtDefInfo(0);
    GetWtDefInfoFromXML("HTZQ", shared.c_str(), referenceInfo.get(), 0);
    ASSERT_EQ(4, ByValue(reference->nHostCount));
    // What a write and a read of that list give back alone; the third host name ends in half a
    // double-byte character, which the UTF-8 document cannot keep as it is.
    const std::string alone = m_folder.File("alone.xml");
    // There is no such file yet, so this write creates the document and adds "T" to it.
    ProcessJYHostFromXML("T", alone.c_str(), 0, 0, reference.get(), 0);
    auto written = NewHostTable(0);
    ProcessJYHostFromXML("T", alone.c_str(), 1, 0, written.get(), 0);
    ASSERT_EQ(4, ByValue(written->nHostCount));

    const int kThreads = 8;
    const int kRounds = 20;
    // Each thread adds only to its own element, and the vector is not resized while they run, so
    // no lock is needed.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads start. The rest is held by
        // reference, which works because the threads are joined before these variables go out of
        // scope.
        threads.emplace_back([&, t] {
            // The number in the name keeps the writers apart. Threads with an odd number pass
            // bUseXmb as 1 in their writes and reads, so both settings run at the same time.
            const std::string own = m_folder.File("own" + std::to_string(t) + ".xml");
            auto table = NewHostTable(0);
            auto info = NewWtDefInfo(0);
            // In the first round the private file does not exist yet and is created. The later
            // rounds write over it and must give the same result.
            for (int round = 0; round < kRounds; ++round) {
                ProcessJYHostFromXML("HTZQ", shared.c_str(), 1, 0, table.get(), 0);
                failures[static_cast<size_t>(t)] +=
                    std::memcmp(table.get(), reference.get(), sizeof(JyHostTable)) != 0;
                GetWtDefInfoFromXML("HTZQ", shared.c_str(), info.get(), 0);
                failures[static_cast<size_t>(t)] +=
                    std::memcmp(info.get(), referenceInfo.get(), sizeof(WtDefInfo)) != 0;
                // Write the shared list into a private file and read it back.
                ProcessJYHostFromXML("T", own.c_str(), 0, 0, reference.get(), t % 2);
                ProcessJYHostFromXML("T", own.c_str(), 1, 0, table.get(), t % 2);
                failures[static_cast<size_t>(t)] +=
                    std::memcmp(table.get(), written.get(), sizeof(JyHostTable)) != 0;
            }
        });
    }
    // The counts may be read only after the join, when no thread can still be adding to them.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
}

}  // namespace
}  // namespace velmora
