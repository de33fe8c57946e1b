// Acts as the trading client: loads the shipped library at run time (Velmora.dll through
// LoadLibraryA, libvelmora.so through dlopen), binds the three exports by name and checks
// the caller's records and the written files byte for byte against expectations written
// down independently of the library. The static library is used only to prepare encrypted
// fixtures and to decipher written ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "broker_test_util.h"
#include "litexml/xml_document.h"
#include "testkit/encrypted_form.h"
#include "velmora/settings.h"
#include "velmora/velmora.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace velmora {
namespace {

using brokertest::CopyFixture;
using brokertest::FixturePath;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;

using ProcessJYHostFn = void(VELMORA_CALL*)(const char*, const char*, int, char, JyHostTable*, int);
using GetWtDefInfoFn = void(VELMORA_CALL*)(const char*, const char*, WtDefInfo*, int);
using GetXUserHardInfoFn = int(VELMORA_CALL*)(char*, int);

// The shipped library, loaded and bound by name as the client does it.
class ClientLibrary {
public:
    // A failed load or a missing export leaves null pointers and reports nothing here; the
    // fixture's SetUp and the binding test check for them.
    ClientLibrary() {
#if defined(_WIN32)
        m_module = LoadLibraryA(VELMORA_LIBRARY_FILE);
#else
        // RTLD_NOW makes an unresolved symbol fail the load instead of a later call, and
        // RTLD_LOCAL keeps the library's symbols from serving other modules' lookups.
        m_module = dlopen(VELMORA_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
#endif
        if (m_module == nullptr)
            return;
        m_processJyHost = reinterpret_cast<ProcessJYHostFn>(Bind("ProcessJYHostFromXML"));
        m_getWtDefInfo = reinterpret_cast<GetWtDefInfoFn>(Bind("GetWtDefInfoFromXML"));
        m_getXUserHardInfo = reinterpret_cast<GetXUserHardInfoFn>(Bind("GetXUserHardInfo"));
    }
    // The bound function pointers are dead once the module is unloaded, so this object has to
    // outlive every call made through them.
    ~ClientLibrary() {
        if (m_module == nullptr)
            return;
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(m_module));
#else
        dlclose(m_module);
#endif
    }
    // A copy would release the same module handle a second time.
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    ProcessJYHostFn processJyHost() const { return m_processJyHost; }
    GetWtDefInfoFn getWtDefInfo() const { return m_getWtDefInfo; }
    GetXUserHardInfoFn getXUserHardInfo() const { return m_getXUserHardInfo; }

private:
    // Gives null for a name that the module does not export. The constructor casts the result to
    // the signature by hand, so the compiler cannot notice a mismatch with the library.
    void* Bind(const char* name) {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_module), name));
#else
        return dlsym(m_module, name);
#endif
    }

    void* m_module = nullptr;
    ProcessJYHostFn m_processJyHost = nullptr;
    GetWtDefInfoFn m_getWtDefInfo = nullptr;
    GetXUserHardInfoFn m_getXUserHardInfo = nullptr;
};

// An expected record: zero bytes with fields put in at the interface's offsets.
class Expected {
public:
    // Starting from zeros makes the gaps part of the expectation: a stray byte in a field that no
    // call below sets is a difference too.
    explicit Expected(size_t size) : m_bytes(size, 0) {}
    Expected& U8(size_t offset, unsigned value) {
        // at() throws for an offset outside the record, so a mistyped offset cannot write past the
        // vector.
        m_bytes.at(offset) = static_cast<unsigned char>(value);
        return *this;
    }
    // The low byte comes first, whatever the host's order: port 7708 is 0x1E1C and is stored as 1C
    // 1E.
    Expected& U16(size_t offset, unsigned value) {
        return U8(offset, value & 0xFF).U8(offset + 1, (value >> 8) & 0xFF);
    }
    Expected& U32(size_t offset, uint32_t value) {
        return U16(offset, value & 0xFFFF).U16(offset + 2, value >> 16);
    }
    // No terminator is written; the zero bytes around the text supply it. Text that fills its
    // column completely would therefore run into the next one.
    Expected& Text(size_t offset, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i)
            U8(offset + i, static_cast<unsigned char>(text[i]));
        return *this;
    }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Compares a record with its expectation and names the first differing offsets.
::testing::AssertionResult SameBytes(const Expected& expected, const void* actual, size_t size) {
    // The sizes have to agree first, since the loop below indexes both sides with the same range.
    if (expected.Bytes().size() != size)
        return ::testing::AssertionFailure()
               << "size " << size << " expected " << expected.Bytes().size();
    const unsigned char* bytes = static_cast<const unsigned char*>(actual);
    std::string differences;
    int shown = 0;
    // Stops after eight differences, so that a shifted record does not flood the log with
    // thousands of entries.
    for (size_t i = 0; i < size && shown < 8; ++i) {
        if (bytes[i] != expected.Bytes()[i]) {
            differences += " [" + std::to_string(i) + "] " + std::to_string(bytes[i]) +
                           " expected " + std::to_string(expected.Bytes()[i]) + ";";
            ++shown;
        }
    }
    if (shown == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differing bytes:" << differences;
}

// Offsets of JyHostTable.
size_t HostName(int row) { return 12 + 50 * static_cast<size_t>(row); }
// The column starts show 150 rows: the names fill 12 to 7511 (150 * 50 bytes), the ports 15012 to
// 15311 (150 * 2) and the weights 15312 to 15911 (150 * 4). Row 1 of this column starts at 7562.
size_t HostAddress(int row) { return 7512 + 50 * static_cast<size_t>(row); }
size_t HostPort(int row) { return 15012 + 2 * static_cast<size_t>(row); }
size_t HostWeight(int row) { return 15312 + 4 * static_cast<size_t>(row); }
size_t HostAreas(int row) { return 15912 + 50 * static_cast<size_t>(row); }
size_t HostType(int row) { return 23412 + 4 * static_cast<size_t>(row); }
size_t HostYybids(int row) { return 24012 + 100 * static_cast<size_t>(row); }

// Fills one row across the separate columns of the table. The row count at offset 0 is not
// touched, so each expectation sets it itself; a type of -1 becomes four FF bytes.
void PutHost(Expected& e, int row, const std::string& name, const std::string& address,
             unsigned port, uint32_t weight, int32_t type, const std::string& yybids,
             const std::string& areas) {
    e.Text(HostName(row), name).Text(HostAddress(row), address).U16(HostPort(row), port);
    e.U32(HostWeight(row), weight).U32(HostType(row), static_cast<uint32_t>(type));
    e.Text(HostYybids(row), yybids).Text(HostAreas(row), areas);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// GBK bytes of the fixtures' Chinese texts.
const char kShanghaiMain[] = "\xC9\xCF\xBA\xA3\xB5\xE7\xD0\xC5\xD6\xF7\xD5\xBE";
const char kShenzhenUnicom[] = "\xC9\xEE\xDB\xDA\xC1\xAA\xCD\xA8";
const char kQuan[] = "\xC8\xAF";
const char kSpare[] = "\xB1\xB8\xD3\xC3";
const char kShanghai[] = "\xC9\xCF\xBA\xA3";
const char kShenzhen[] = "\xC9\xEE\xDB\xDA";

Expected HtzqSite() {
    Expected e(sizeof(JyHostTable));
    e.U16(0, 4);
    PutHost(e, 0, kShanghaiMain, "101.226.180.1", 7708, 10, 0, "0001,0002", kShanghai);
    PutHost(e, 1, kShenzhenUnicom, "58.250.1.2", 7708, 4464, -1, "", kShenzhen);
    // "A" and 30 double-byte characters: the record keeps all 61 bytes, the column 48, which
    // cuts the 24th character in two.
    std::string yybids;
    // The 24 pieces of five characters make 120; the cut to 99 below keeps "0000," to "0018," (95
    // characters) and then "0019", which leaves the last byte of the 100-byte column zero.
    for (int i = 0; i < 24; ++i) {
        char piece[8];
        std::snprintf(piece, sizeof(piece), "%04d,", i);
        yybids += piece;
    }
    // 1 + 23 * 2 + 1 = 48 bytes: the final C8 is the first half of the 24th character, and the
    // last two bytes of the 50-byte column stay zero.
    PutHost(e, 2, "A" + Repeat(kQuan, 23) + "\xC8", "trade.example.com", 7708, 3, 0,
            yybids.substr(0, 99), "");
    PutHost(e, 3, kSpare, "10.0.0.9", 443, 65535, 12, "", "");
    return e;
}

// The expected entrust record for tag HTZQ. The parameter decides a single byte, the one at 27015;
// everything else is the same whichever form of the document was read.
Expected HtzqWtDefInfo(int withVipXmb) {
    Expected e(sizeof(WtDefInfo));
    e.U16(0, 4);
    // The first list keeps its 16-bit values from offset 2, its texts from 202 in steps of 32 and
    // its single bytes from 26748, so entry 1 is spread over 4, 234 and 26749. The 31 letters of
    // that entry leave one byte for the terminator.
    e.U16(2, 1).Text(202, "\xD7\xCA\xBD\xF0\xD5\xCB\xBA\xC5").U8(26748, 12);
    e.U16(4, 0).Text(234, std::string(31, 'P')).U8(26749, 44);
    e.U16(6, 0xFFFF).Text(266, "\xBF\xCD\xBB\xA7\xBA\xC5").U8(26750, 255);
    e.U16(8, 8).U8(26751, 0);
    e.U8(3402, 1);                            // the empty ITEM: type 0
    e.U8(3404, 1).Text(3409 + 2 * 40, "xy");  // the later of two type 2
    // The texts lie 40 bytes apart from 3409, but the flag bytes do not follow the same order: the
    // flag at 3406 goes with text slot 3 and the one at 3405 with slot 5.
    e.U8(3406, 1).Text(3409 + 3 * 40, "\xC9\xEE\x41\xB9\xC9\xB6\xAB");
    e.U8(3405, 1).Text(3409 + 5 * 40, "\xBB\xA6\x41\xB9\xC9\xB6\xAB");
    e.U8(26707, 1).Text(26708, "\xC8\xFD\xB0\xE5");
    e.U8(26933, 1).Text(26934, "hundred");
    e.U8(26974, 1).Text(26975, "one-o-four");
    // The count of the second list, followed by its columns: texts of 6 bytes from 3691, texts of
    // 35 from 5491, single bytes from 15991, texts of 30 from 16291 and 32-bit values from 25291.
    // Entry 1 therefore starts at 3697, 5526, 15992, 16321 and 25295. The odd offsets mean that
    // the record has no alignment padding.
    e.U16(3689, 2);
    e.Text(3691, "SH000").Text(5491, "\xC9\xCF\xBA\xA3\xD3\xAA\xD2\xB5\xB2\xBF").U8(15991, 1);
    e.Text(16291, std::string(29, 'Q')).U32(25291, 65535);
    e.Text(3697, "8").Text(5526, kShenzhen).U8(15992, 1).Text(16321, "A").U32(25295, 3);
    e.U8(26491, 1).U8(26492, 0).U32(26493, 20).U8(26497, 0xFF).U32(26498, 10).U32(26502, 65535);
    e.U8(26506, 2).Text(26507, "\xC7\xEB\xCA\xE4\xC8\xEB\xC8\xCF\xD6\xA4\xBF\xDA\xC1\xEE");
    e.U8(27015, withVipXmb ? 1 : 0).U8(27016, 1).U8(27017, 1);
    return e;
}

// Deciphers an encrypted document file into its text.
std::string DecipherFile(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    std::string text;
    if (!testkit::OpenEncryptedFileForm(bytes, VELMORA_DOCUMENT_PASSWORD, &text, nullptr))
        return "(wrong length " + std::to_string(bytes.size()) + ")";
    return text;
}

// Writes the encrypted form of a plain fixture, as the library saves it.
bool EncryptFixture(const std::string& fixture, const std::string& path) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    return doc.LoadFile(FixturePath(fixture).c_str(), nullptr, platform::DefaultServices().files) ==
               1 &&
           doc.SaveFile(path.c_str(), VELMORA_DOCUMENT_PASSWORD,
                        platform::DefaultServices().files) == 1;
}

// The watermark that a fresh computation gives over an encrypted file's root element.
std::string FreshWatermark(const std::string& path) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    char value[260] = {};
    if (doc.LoadFile(path.c_str(), VELMORA_DOCUMENT_PASSWORD, platform::DefaultServices().files) !=
        1)
        return "(not loaded)";
    doc.ComputeWatermark("ProfileOfSystem", value, 260, 1);
    return value;
}

// The expected text of an encrypted save: the plain expectation with the watermark
// instruction after the declaration.
std::string WithWatermark(const std::string& plain, const std::string& value) {
    // Relies on the declaration being the first line and ending in CR LF; the instruction goes
    // right behind that line end.
    const size_t end = plain.find("\r\n") + 2;
    return plain.substr(0, end) + "<?watermark value=\"" + value + "\"?>\r\n" + plain.substr(end);
}

// Loads the library once for the whole suite, while every test gets a fixture object and scratch
// folder of its own. The helpers call the exports through the bound pointers, as a client would,
// and give back the raw records for comparison.
class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_library = new ClientLibrary; }
    static void TearDownTestSuite() {
        delete s_library;
        s_library = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test calls through a null
        // pointer. The hardware export is left to the one test that uses it.
        ASSERT_TRUE(s_library->Loaded()) << VELMORA_LIBRARY_FILE;
        ASSERT_NE(nullptr, s_library->processJyHost());
        ASSERT_NE(nullptr, s_library->getWtDefInfo());
        ASSERT_TRUE(m_folder.Ok());
    }

    std::unique_ptr<JyHostTable> ReadHosts(const std::string& tag, const std::string& file,
                                           char siteType, int useXmb) {
        std::unique_ptr<JyHostTable> table(new JyHostTable);
        // The A5 filling shows whether the library sets the whole record: a byte that it leaves
        // alone differs from the zero expected there.
        std::memset(table.get(), 0xA5, sizeof(JyHostTable));
        // The third argument is 1 for reading; WriteHosts passes 0 in the same place to save the
        // table.
        s_library->processJyHost()(tag.c_str(), file.c_str(), 1, siteType, table.get(), useXmb);
        return table;
    }
    std::unique_ptr<WtDefInfo> ReadWtDefInfo(const std::string& tag, const std::string& file,
                                             int useXmb) {
        std::unique_ptr<WtDefInfo> info(new WtDefInfo);
        std::memset(info.get(), 0xA5, sizeof(WtDefInfo));
        s_library->getWtDefInfo()(tag.c_str(), file.c_str(), info.get(), useXmb);
        return info;
    }
    // Calls the same export in its writing direction. The call gets a copy, and comparing that
    // with the original afterwards shows whether the library altered its input.
    void WriteHosts(const std::string& tag, const std::string& file, char siteType,
                    const JyHostTable& table, int useXmb) {
        JyHostTable copy = table;
        s_library->processJyHost()(tag.c_str(), file.c_str(), 0, siteType, &copy, useXmb);
        EXPECT_EQ(0, std::memcmp(&copy, &table, sizeof(table))) << "a write changed the table";
    }

    // Static because the suite's set-up runs before any fixture object exists.
    static ClientLibrary* s_library;
    ScratchFolder m_folder;
};

ClientLibrary* ClientTest::s_library = nullptr;

TEST_F(ClientTest, BindsTheThreeExportsByName) {
    ASSERT_NE(nullptr, s_library->getXUserHardInfo());
    char text[512];
    // Without zeros in the buffer, strlen can only stop at a terminator that the library wrote.
    std::memset(text, 'x', sizeof(text));
    const int length = s_library->getXUserHardInfo()(text, sizeof(text));
    EXPECT_EQ(static_cast<int>(std::strlen(text)), length);
#if !defined(_WIN32)
    // The functions bound are those of the shipped library, not the test's static copy.
    Dl_info where;
    // dladdr names the module that contains the address. It matters because the test also links
    // the library's code statically, where a call would succeed without touching the shipped file.
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(s_library->processJyHost()), &where));
    EXPECT_NE(nullptr, std::strstr(where.dli_fname, "libvelmora.so")) << where.dli_fname;
#endif
}

TEST_F(ClientTest, ReadsTheHostListsOfAPlainDocument) {
    const std::string file = CopyFixture(m_folder, "broker.xml", "broker.xml");
    // Types 0, 3 and -1 all have to give the same main list; only 1 and 2, checked below, select
    // other lists.
    for (char siteType : std::initializer_list<char>{0, 3, -1}) {
        SCOPED_TRACE("nSiteType=" + std::to_string(static_cast<int>(siteType)));
        auto table = ReadHosts("HTZQ", file, siteType, 0);
        EXPECT_TRUE(SameBytes(HtzqSite(), table.get(), sizeof(JyHostTable)));
    }
    Expected vip(sizeof(JyHostTable));
    vip.U16(0, 2);
    PutHost(vip, 0, "VIP\xD2\xBB", "10.1.1.1", 9001, 1, 5, "", "");
    PutHost(vip, 1, "VIP\xB6\xFE", "10.1.1.2", 9002, 2, 6, "", "");
    // The temporary unique_ptr lives to the end of the full expression, so the pointer from get()
    // stays valid during the comparison.
    EXPECT_TRUE(SameBytes(vip, ReadHosts("htzq", file, 1, 0).get(), sizeof(JyHostTable)));
    Expected vip2(sizeof(JyHostTable));
    vip2.U16(0, 1);
    PutHost(vip2, 0, "VIP2", "10.2.2.2", 9003, 0, 0, "", "");
    EXPECT_TRUE(SameBytes(vip2, ReadHosts("HtZq", file, 2, 0).get(), sizeof(JyHostTable)));

    // Tags ignore ASCII case and the first match wins; missing parts give an empty table.
    Expected first(sizeof(JyHostTable));
    first.U16(0, 1);
    PutHost(first, 0, "first abc", "1.1.1.1", 7708, 0, 0, "", "");
    EXPECT_TRUE(SameBytes(first, ReadHosts("ABC", file, 0, 0).get(), sizeof(JyHostTable)));
    const Expected empty(sizeof(JyHostTable));
    EXPECT_TRUE(SameBytes(empty, ReadHosts("EMPTY", file, 0, 0).get(), sizeof(JyHostTable)));
    // The tag exists and has a row for type 0, but asking for type 1 gives an empty table: there
    // is no falling back to the main list.
    EXPECT_TRUE(SameBytes(empty, ReadHosts("abc", file, 1, 0).get(), sizeof(JyHostTable)));
    EXPECT_TRUE(SameBytes(empty, ReadHosts("NOPE", file, 0, 0).get(), sizeof(JyHostTable)));
    EXPECT_TRUE(SameBytes(empty, ReadHosts("HTZQ", m_folder.File("missing.xml"), 0, 0).get(),
                          sizeof(JyHostTable)));
    // Reading creates and changes nothing.
    EXPECT_FALSE(testkit::FileExists(m_folder.File("missing.xml")));
    // Compares with the fixture itself, so even a rewrite that changed only the formatting would
    // fail.
    EXPECT_EQ(ReadFileBytes(FixturePath("broker.xml")), ReadFileBytes(file));
}

TEST_F(ClientTest, ReadsTheEntrustInformationOfPlainAndEncryptedDocuments) {
    const std::string plain = CopyFixture(m_folder, "broker.xml", "plain.xml");
    EXPECT_TRUE(
        SameBytes(HtzqWtDefInfo(0), ReadWtDefInfo("HTZQ", plain, 0).get(), sizeof(WtDefInfo)));
    // bUseXmb takes "plain.xmb", which does not exist: all zero.
    const Expected empty(sizeof(WtDefInfo));
    EXPECT_TRUE(SameBytes(empty, ReadWtDefInfo("HTZQ", plain, 1).get(), sizeof(WtDefInfo)));
    EXPECT_TRUE(SameBytes(empty, ReadWtDefInfo("NOPE", plain, 0).get(), sizeof(WtDefInfo)));

    ASSERT_TRUE(EncryptFixture("broker.xml", m_folder.File("enc.xmb")));
    // The plain name is passed although no such file exists, which makes the library look for the
    // ".xmb" beside it.
    const std::string name = m_folder.File("enc.xml");  // only the twin exists
    EXPECT_TRUE(
        SameBytes(HtzqWtDefInfo(1), ReadWtDefInfo("HTZQ", name, 1).get(), sizeof(WtDefInfo)));
    // The twin is used even with bUseXmb 0, but the byte at 27015 then stays 0: it follows the
    // argument and not the file that was read.
    EXPECT_TRUE(
        SameBytes(HtzqWtDefInfo(0), ReadWtDefInfo("HTZQ", name, 0).get(), sizeof(WtDefInfo)));
    EXPECT_TRUE(SameBytes(HtzqSite(), ReadHosts("HTZQ", name, 0, 0).get(), sizeof(JyHostTable)));
    // An ".xmb" name is read as plain text: its enciphered bytes do not load.
    EXPECT_TRUE(SameBytes(empty, ReadWtDefInfo("HTZQ", m_folder.File("enc.xmb"), 1).get(),
                          sizeof(WtDefInfo)));
}

TEST_F(ClientTest, AnUpperCaseXmlNameTakesItsCommittedEncryptedTwin) {
    // Both files exist, with different hosts, so the rows returned tell which one was read. The
    // upper-case extension checks that finding the twin ignores case.
    const std::string name = CopyFixture(m_folder, "broker.xml", "broker.XML");
    CopyFixture(m_folder, "broker_twin.xmb", "broker.xmb");
    Expected twin(sizeof(JyHostTable));
    twin.U16(0, 1);
    PutHost(twin, 0, "\xC2\xCF\xC9\xFA\xD6\xF7\xD5\xBE", "192.168.0.1", 1234, 7, 9, "", "");
    EXPECT_TRUE(SameBytes(twin, ReadHosts("HTZQ", name, 0, 0).get(), sizeof(JyHostTable)));
    Expected info(sizeof(WtDefInfo));
    // One byte set and all others zero: none of the entries of the plain broker.XML may appear in
    // the record.
    info.U8(27015, 1);
    EXPECT_TRUE(SameBytes(info, ReadWtDefInfo("HTZQ", name, 1).get(), sizeof(WtDefInfo)));
}

TEST_F(ClientTest, ReadsADocumentStoredInGbk) {
    // The file is stored in GBK, yet the expected records hold GBK bytes just as for the other
    // fixtures: the encoding of the file must not show in the result.
    const std::string file = CopyFixture(m_folder, "broker_gb2312.xml", "gbk.xml");
    Expected hosts(sizeof(JyHostTable));
    hosts.U16(0, 1);
    PutHost(hosts, 0, "\xB9\xFA\xD0\xC5\xC9\xEE\xDB\xDA\xB5\xE7\xD0\xC5", "218.18.1.1", 7708, 5, 1,
            "", "\xC9\xEE\xDB\xDA\x2C\xB9\xE3\xD6\xDD");
    EXPECT_TRUE(SameBytes(hosts, ReadHosts("gxzq", file, 0, 0).get(), sizeof(JyHostTable)));
    Expected info(sizeof(WtDefInfo));
    info.U16(3689, 1).Text(3691, "0001");
    info.Text(
        5491,
        "\xB9\xFA\xD0\xC5\xC9\xEE\xDB\xDA\xBA\xEC\xC1\xEB\xD6\xD0\xC2\xB7\xD3\xAA\xD2\xB5\xB2\xBF");
    info.Text(16291, "\xB9\xFA\xD0\xC5");
    EXPECT_TRUE(SameBytes(info, ReadWtDefInfo("GXZQ", file, 0).get(), sizeof(WtDefInfo)));
}

// The rows of the writing tests, as the client fills its table.
void PutRow(JyHostTable& t, int row, const std::string& name, const std::string& address,
            uint16_t port, uint32_t weight, int32_t type, const std::string& yybids,
            const std::string& areas) {
    // Copies without a terminator or a length check, so the table has to be zeroed beforehand and
    // each text has to be shorter than its column.
    std::memcpy(t.szHostName[row], name.data(), name.size());
    std::memcpy(t.szHostAddress[row], address.data(), address.size());
    t.wHostPort[row] = port;
    t.dwHostWeight[row] = weight;
    t.nHostType[row] = type;
    std::memcpy(t.szHostYybids[row], yybids.data(), yybids.size());
    std::memcpy(t.szHostAreas[row], areas.data(), areas.size());
}

std::unique_ptr<JyHostTable> ExistingRows() {
    std::unique_ptr<JyHostTable> t(new JyHostTable);
    std::memset(t.get(), 0, sizeof(JyHostTable));
    // Row 3 is filled in although the count is 3, so that a writer that ignored the count would
    // put "beyond the count" into the file.
    t->nHostCount = 3;
    // The weight of 70000 does not fit in 16 bits, so a writer that narrowed it would store 4464.
    PutRow(*t, 0, "\xD6\xF7\xD5\xBE", "10.0.0.1", 7708, 70000, -1, "0001", kShanghai);
    // 49 characters are the longest name that leaves room for the terminator in a 50-byte column.
    PutRow(*t, 1, std::string(49, 'n'), "h", 0, 0, 0, "", "");
    // Empty texts beside the largest port and the largest 32-bit type: the row still counts and
    // has to be written.
    PutRow(*t, 2, "", "", 65535, 65535, 2147483647, "", "");
    PutRow(*t, 3, "beyond the count", "", 1, 1, 1, "", "");
    return t;
}

std::unique_ptr<JyHostTable> NewTagRows() {
    std::unique_ptr<JyHostTable> t(new JyHostTable);
    std::memset(t.get(), 0, sizeof(JyHostTable));
    t->nHostCount = 2;
    PutRow(*t, 0, "\xD0\xC2\xD6\xF7\xD5\xBE", "10.9.9.9", 7708, 1, 3, "", "\xB1\xB1\xBE\xA9");
    PutRow(*t, 1, "second", "10.9.9.10", 8080, 0, 0, "x", "");
    return t;
}

std::unique_ptr<JyHostTable> NewFileRows() {
    std::unique_ptr<JyHostTable> t(new JyHostTable);
    std::memset(t.get(), 0, sizeof(JyHostTable));
    t->nHostCount = 1;
    PutRow(*t, 0, "h", "127.0.0.1", 7708, 0, 0, "", "");
    return t;
}

TEST_F(ClientTest, WritesPlainDocumentsByteForByte) {
    const std::string existing = CopyFixture(m_folder, "write_base.xml", "existing.xml");
    // Tag and rows go into a document that exists already; the expected file covers the whole
    // document, so anything changed outside the host list shows up as well.
    WriteHosts("a", existing, 0, *ExistingRows(), 0);
    EXPECT_EQ(ReadFileBytes(FixturePath("write_existing.expected.xml")), ReadFileBytes(existing));

    const std::string newTag = CopyFixture(m_folder, "write_base.xml", "newtag.xml");
    // The tag is new to this document, and site type 1 is used so that the other kind of list is
    // written too.
    WriteHosts("NEW", newTag, 1, *NewTagRows(), 0);
    EXPECT_EQ(ReadFileBytes(FixturePath("write_new_tag.expected.xml")), ReadFileBytes(newTag));

    const std::string newFile = m_folder.File("new.xml");
    // The file does not exist yet: the write has to create the document from nothing.
    WriteHosts("T", newFile, 0, *NewFileRows(), 0);
    EXPECT_EQ(ReadFileBytes(FixturePath("write_new_file.expected.xml")), ReadFileBytes(newFile));
    // A later read finds the classification at the top level.
    Expected row(sizeof(JyHostTable));
    row.U16(0, 1);
    PutHost(row, 0, "h", "127.0.0.1", 7708, 0, 0, "", "");
    // Read back under "t" although "T" was written, since tags ignore case.
    EXPECT_TRUE(SameBytes(row, ReadHosts("t", newFile, 0, 0).get(), sizeof(JyHostTable)));
}

TEST_F(ClientTest, WritesEncryptedDocumentsByteForByte) {
    // A new encrypted file: no "ProfileOfSystem" element, so the watermark is empty and the
    // whole file is fixed.
    const std::string newFile = m_folder.File("new.xml");
    // The caller names new.xml, but with bUseXmb 1 the data goes to new.xmb, and the plain name
    // must not appear.
    WriteHosts("T", newFile, 0, *NewFileRows(), 1);
    const std::string encrypted = m_folder.File("new.xmb");
    EXPECT_FALSE(testkit::FileExists(newFile));
    EXPECT_EQ(WithWatermark(ReadFileBytes(FixturePath("write_new_file.expected.xml")), ""),
              DecipherFile(encrypted));
    // The deciphered text was compared first because its differences are readable; this comparison
    // also covers the length prefix, the padding and the cipher itself.
    EXPECT_EQ(ReadFileBytes(FixturePath("write_new_file.expected.xmb")), ReadFileBytes(encrypted));

    // An existing encrypted document written twice: one watermark, that of its content.
    ASSERT_TRUE(EncryptFixture("write_base.xml", m_folder.File("existing.xmb")));
    const std::string name = m_folder.File("existing.xml");
    // The first save puts a watermark into the document, and the second loads it again with that
    // watermark in place. A second instruction, or a value that took in the old one, would break
    // the comparison below.
    WriteHosts("NEW", name, 1, *NewTagRows(), 1);
    WriteHosts("NEW", name, 1, *NewTagRows(), 0);  // the twin exists, so it is used again
    const std::string mark = FreshWatermark(m_folder.File("existing.xmb"));
    // An empty value or the "(not loaded)" text of FreshWatermark would fail here, before it is
    // used to build the expectation.
    EXPECT_EQ(32u, mark.size()) << mark;
    EXPECT_EQ(WithWatermark(ReadFileBytes(FixturePath("write_new_tag.expected.xml")), mark),
              DecipherFile(m_folder.File("existing.xmb")));
    EXPECT_FALSE(testkit::FileExists(name));
}

TEST_F(ClientTest, AWriteLeavesAFileThatDoesNotLoadAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
        int useXmb;
    };
    const std::string plain = ReadFileBytes(FixturePath("write_base.xml"));
    // Each case spoils the input in another way and has to leave the file's bytes as they are. The
    // 27 bytes of short.xmb are 24 + 3, while the encrypted form needs a multiple of 24 plus 4.
    const Case kCases[] = {
        {"cut.xml", plain.substr(0, plain.size() / 2), 0},  // not well-formed
        {"garbage.xml", std::string("\x01\x02<ProfileOfSystem>", 19), 0},
        {"short.xmb", std::string(27, 'x'), 0},  // wrong length for the encrypted form
        {"plain.xmb", plain, 0},                 // plain text where the encrypted form belongs
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        std::string name = path;
        // For the ".xmb" cases the ".xml" name is passed, which does not exist in the folder, so
        // the library arrives at the damaged twin by itself.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xmb") == 0)
            name.replace(name.size() - 4, 4, ".xml");  // reached through the twin rule
        WriteHosts("A", name, 0, *NewFileRows(), c.useXmb);
        EXPECT_EQ(c.bytes, ReadFileBytes(path));
    }
    // An encrypted file given by its own name is read as plain text, so it does not load.
    ASSERT_TRUE(EncryptFixture("write_base.xml", m_folder.File("direct.xmb")));
    const std::string before = ReadFileBytes(m_folder.File("direct.xmb"));
    // Even with bUseXmb 1 the name decides: only an ".xml" name leads to the encrypted form.
    WriteHosts("A", m_folder.File("direct.xmb"), 0, *NewFileRows(), 1);
    EXPECT_EQ(before, ReadFileBytes(m_folder.File("direct.xmb")));
}

#if defined(_WIN32)
TEST_F(ClientTest, AWriteLeavesAFileLockedByAnotherHandleAsItWas) {
    const std::string path = CopyFixture(m_folder, "write_base.xml", "locked.xml");
    const std::string before = ReadFileBytes(path);
    // Share mode 0 makes every other attempt to open the file fail until this handle is closed,
    // even one that only reads.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    WriteHosts("A", path, 0, *NewFileRows(), 0);
    // The read has to happen while the lock is held; its result is checked after the release.
    auto table = ReadHosts("A", path, 0, 0);
    // Closed before the checks, because ReadFileBytes has to open the file itself.
    CloseHandle(lock);
    EXPECT_EQ(0, table->nHostCount);  // it could not be read either
    EXPECT_EQ(before, ReadFileBytes(path));
    WriteHosts("A", path, 0, *NewFileRows(), 0);  // unlocked, the write goes through
    // Shows that the lock alone stopped the first write: the same call now changes the file.
    EXPECT_NE(before, ReadFileBytes(path));
}
#endif

}  // namespace
}  // namespace velmora
