// Reading host tables through ProcessJYHostFromXML: the caller's table, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Writes XML documents into a scratch folder, reads them back through ProcessJYHostFromXML with a
// third argument of 1, and checks the host table that results. The documents give host attributes
// as raw text and PutRow builds the table expected from them, so the two must change together.
// Where whole tables are compared, the target is pre-filled with 0xCC and the expected one starts
// from zeros. A byte the read fails to set, even behind a terminator or in an unused row, then
// fails the memcmp.
std::unique_ptr<JyHostTable> FilledTable(int byte) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), byte, sizeof(JyHostTable));
    return table;
}

// Stores one row as the table should hold it: callers pass text already cut and numbers already
// converted, and set nHostCount themselves.
void PutRow(JyHostTable* table, int row, const std::string& name, const std::string& address,
            uint16_t port, uint32_t weight, const std::string& areas, int32_t hostType,
            const std::string& yybids) {
    PutField(table->szHostName[row], 50, name);
    PutField(table->szHostAddress[row], 50, address);
    table->wHostPort[row] = port;
    table->dwHostWeight[row] = weight;
    PutField(table->szHostAreas[row], 50, areas);
    table->nHostType[row] = hostType;
    PutField(table->szHostYybids[row], 100, yybids);
}

// Two classifications match "abc" when case is ignored, so the document also settles which one
// wins. Section and host elements come in mixed case, and several values are longer than their
// field or do not fit 16 bits.
std::string ReadFixture() {
    // "中" is E4 B8 AD in the file and D6 D0 in memory, so 47 letters and it make 49 bytes.
    // clang-format off
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<ProfileOfSystem><Classification>\r\n"
           "<ITEM QsTag=\"ABC\" ClassificationName=\"first\">\r\n"
           "<Site>\r\n"
           "<ITEM Name=\"" + Repeat('n', 60) + "\" Address=\"a\" Port=\"0x1E1C\" Weight=\"70000\" "
           "HostType=\"0x10\" yybids=\"" + Repeat('y', 120) + "\" areas=\"" + Repeat('r', 60) +
           "\"/>\r\n"
           "<ITEM/>\r\n"
           "<ITEM Name=\"" + Repeat('A', 47) + "\xE4\xB8\xAD\" Port=\"-1\" HostType=\"-12\" "
           "Weight=\" 12 \" TradVer=\"NO\"/>\r\n"
           "<Other Name=\"not a host\"/>\r\n"
           "</Site>\r\n"
           "<vipsite><item Name=\"vip\" Port=\"1\"/></vipsite>\r\n"
           "<VipSite2><ITEM Name=\"vip2\" HostType=\" +9x\"/></VipSite2>\r\n"
           "</ITEM>\r\n"
           "<ITEM QsTag=\"abc\"><Site><ITEM Name=\"second\"/></Site></ITEM>\r\n"
           "</Classification></ProfileOfSystem>\r\n";
    // clang-format on
}

TEST(HostTableRead, SiteTypesFillTheTableByTheCopyRules) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("read.xml");
    ASSERT_TRUE(WriteFileBytes(path, ReadFixture()));

    auto site = FilledTable(0);
    site->nHostCount = 3;
    // Sixty letters are cut to 48 and the 120 of yybids to 99. Port 0x1E1C is 7708, Weight 70000 -
    // 65536 = 4464, and HostType "0x10" stops at the "x" and gives 0.
    PutRow(site.get(), 0, Repeat('n', 48), "a", 7708, 4464, Repeat('r', 48), 0, Repeat('y', 99));
    // An "ITEM" without attributes still takes a row. Its port falls back to 7708, the other
    // fields to zero or empty text.
    PutRow(site.get(), 1, "", "", 7708, 0, "", 0, "");
    // The cut at 48 bytes falls inside the two-byte character and keeps its first byte, D6. The
    // "Other" element after this host adds no row, hence a count of 3.
    PutRow(site.get(), 2, Repeat('A', 47) + "\xD6", "", 65535, 12, "", -12, "");
    auto vip = FilledTable(0);
    vip->nHostCount = 1;
    PutRow(vip.get(), 0, "vip", "", 1, 0, "", 0, "");
    auto vip2 = FilledTable(0);
    vip2->nHostCount = 1;
    PutRow(vip2.get(), 0, "vip2", "", 7708, 0, "", 9, "");

    // Values 1 and 2 select the VIP sections and the other values tried fall back to "Site". The
    // character '1' is 49, not 1, so it reads "Site" too.
    struct Case {
        int siteType;
        const JyHostTable* expected;
    } const cases[] = {
        {0, site.get()},   {3, site.get()}, {-1, site.get()},
        {'1', site.get()}, {1, vip.get()},  {2, vip2.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.siteType);
        auto table = FilledTable(0xCC);
        // The tag "aBc" fits both "ABC" and "abc"; the expected rows come from the first, so
        // document order decides.
        ProcessJYHostFromXML("aBc", path.c_str(), 1, static_cast<char>(c.siteType), table.get(), 0);
        EXPECT_EQ(0, std::memcmp(c.expected, table.get(), sizeof(JyHostTable)));
    }
    // Reading changes no file.
    EXPECT_EQ(ReadFixture(), ReadFileBytes(path));
}

TEST(HostTableRead, TableTakesTheFirst150Hosts) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("many.xml");
    std::string text = "<ProfileOfSystem><Classification><ITEM QsTag=\"M\"><Site>";
    for (int i = 0; i < 200; ++i)
        text += "<ITEM Name=\"h" + std::to_string(i) + "\" Port=\"" + std::to_string(i) + "\"/>";
    text += "</Site></ITEM></Classification></ProfileOfSystem>";
    ASSERT_TRUE(WriteFileBytes(path, text));

    auto table = FilledTable(0xCC);
    ProcessJYHostFromXML("M", path.c_str(), 1, 0, table.get(), 0);
    auto expected = FilledTable(0);
    // Of the 200 hosts, h0 to h149 are kept in document order and the rest are dropped, with the
    // count stopping at 150.
    expected->nHostCount = 150;
    for (int i = 0; i < 150; ++i)
        PutRow(expected.get(), i, "h" + std::to_string(i), "", static_cast<uint16_t>(i), 0, "", 0,
               "");
    EXPECT_EQ(0, std::memcmp(expected.get(), table.get(), sizeof(JyHostTable)));
}

TEST(HostTableRead, NothingToReadGivesAZeroTable) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string good = folder.Path("good.xml");
    ASSERT_TRUE(WriteFileBytes(good, ReadFixture()));
    const std::string broken = folder.Path("broken.xml");
    // The cut at 200 bytes lands inside the first host's Name value. The "ABC" start tag is
    // already complete by then, yet a document that does not load must give no partial result.
    ASSERT_TRUE(WriteFileBytes(broken, ReadFixture().substr(0, 200)));
    const std::string empty = folder.Path("empty.xml");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    const std::string noSite = folder.Path("nosite.xml");
    ASSERT_TRUE(WriteFileBytes(noSite,
                               "<ProfileOfSystem><Classification><ITEM QsTag=\"Q\"/>"
                               "</Classification></ProfileOfSystem>"));

    // "AB" is a mere prefix of "ABC" and must not match it. "Q" exists but has no "Site" section,
    // which gives the same zero table as an unknown tag.
    struct Case {
        const char* tag;
        std::string path;
    } const cases[] = {
        {"ZZZ", good},   {"AB", good},   {"Q", noSite},
        {"ABC", broken}, {"ABC", empty}, {"ABC", folder.Path("missing.xml")},
    };
    const auto zero = FilledTable(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.tag);
        auto table = FilledTable(0xCC);
        ProcessJYHostFromXML(c.tag, c.path.c_str(), 1, 0, table.get(), 0);
        EXPECT_EQ(0, std::memcmp(zero.get(), table.get(), sizeof(JyHostTable)));
    }
    // Reading a missing document must create neither the file nor its "xmb" twin.
    EXPECT_FALSE(FileExists(folder.Path("missing.xml")));
    EXPECT_FALSE(FileExists(folder.Path("missing.xmb")));
}

TEST(HostTableRead, NumbersFollowTheirConversionRules) {
    // Port and Weight are 16-bit numbers (trimmed, decimal or "0X" hexadecimal, low 16
    // bits, only the first 259 characters); HostType is a plain signed decimal.
    struct Case {
        // Used for Port, Weight and HostType of the same host, so one text shows both conversions.
        std::string port;
        // Hexadecimal letters go on past F: "0xG" is 16 and "0x1g" is 1 * 16 + 16 = 32. "0x12345"
        // keeps 0x2345, which is 9029. With 257 spaces in front of "123", 259 characters leave
        // "12".
        uint16_t expected;
    } const ports[] = {
        {"0x1E1C", 7708},
        {"0X1e1c", 7708},
        {"0xG", 16},
        {"0x1g", 32},
        {"0x12345", 9029},
        {"0x", 0},
        {"70000", 4464},
        {"-1", 65535},
        {"  12  ", 12},
        {"12abc", 12},
        {"abc", 0},
        {"+5", 5},
        {Repeat(' ', 257) + "123", 12},
        {"0x" + Repeat('0', 300) + "1", 0},
    };
    std::string text = "<ProfileOfSystem><Classification><ITEM QsTag=\"N\"><Site>";
    for (const Case& c : ports)
        text +=
            "<ITEM Port=\"" + c.port + "\" Weight=\"" + c.port + "\" HostType=\"" + c.port + "\"/>";
    text += "</Site></ITEM></Classification></ProfileOfSystem>";
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("numbers.xml");
    ASSERT_TRUE(WriteFileBytes(path, text));
    auto table = FilledTable(0xCC);
    ProcessJYHostFromXML("N", path.c_str(), 1, 0, table.get(), 0);
    // Same order as ports, so a new case needs an entry in both lists. Here "0x" texts stop at the
    // "x" and give 0, while 70000 and -1 keep their full value.
    const int32_t hostTypes[] = {0, 0, 0, 0, 0, 0, 70000, -1, 12, 12, 0, 5, 12, 0};
    // The loop below indexes ports and hostTypes by the count that was read, so a wrong count has
    // to end the test first.
    ASSERT_EQ(int(sizeof(ports) / sizeof(ports[0])), table->nHostCount);
    for (int i = 0; i < table->nHostCount; ++i) {
        SCOPED_TRACE(ports[i].port);
        EXPECT_EQ(ports[i].expected, table->wHostPort[i]);
        // The weight field is 32 bits wide but gets the 16-bit result: "-1" gives 65535 here, not
        // 4294967295.
        EXPECT_EQ(ports[i].expected, table->dwHostWeight[i]);
        EXPECT_EQ(hostTypes[i], table->nHostType[i]);
    }
}

TEST(HostTableRead, TagsAndNamesIgnoreTheCaseOfAsciiLettersOnly) {
    // "\xD6\xD0" and "\xF6\xF0" differ only in bit 5, like "A" and "a", but are not letters.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("case.xml");
    // Element and attribute names vary in case as well, such as "classification", "qstag" and
    // "SITE", and must still be found.
    ASSERT_TRUE(WriteFileBytes(path,
                               "<ProfileOfSystem><classification>"
                               "<ITEM QsTag=\"\xD6\xD0\"><Site><ITEM Name=\"d6\"/></Site></ITEM>"
                               "<item qstag=\"\xF6\xF0x\"><SITE><Item Name=\"f6\"/></SITE></item>"
                               "</classification></ProfileOfSystem>"));
    // "\xF6\xF0X" finds the tag ending in "x" because X is an ASCII letter. The last two tags
    // differ from a stored one by that letter or by the high bytes, and an empty name shows that
    // nothing matched.
    struct Case {
        const char* tag;
        const char* host;
    } const cases[] = {
        {"\xD6\xD0", "d6"},
        {"\xF6\xF0X", "f6"},
        {"\xF6\xF0", ""},
        {"\xD6\xD0X", ""},
    };
    for (const Case& c : cases) {
        auto table = FilledTable(0);
        ProcessJYHostFromXML(c.tag, path.c_str(), 1, 0, table.get(), 0);
        EXPECT_STREQ(c.host, table->szHostName[0]) << c.tag;
    }
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
