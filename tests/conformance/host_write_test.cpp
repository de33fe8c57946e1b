// Writing host tables through ProcessJYHostFromXML: the saved text, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Fills host tables, writes them through ProcessJYHostFromXML with a third argument of 0, and
// checks what lands on disk, mostly as exact bytes. NewDocumentText and kDefaultOption supply the
// fixed parts of a new classification, so a change of layout or defaults shows up in many tests at
// once. Several tests call again with 1 to prove that the saved document can be read. Others start
// from an existing document and check what happens to the content the caller did not pass.
const char kDefaultOption[] =
    "<Option SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" "
    "MustAccountLen=\"0\" MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" VipXMB=\"0\" "
    "HasCXMode=\"0\" MustTXMM=\"0\"/>";

// Clears the table as raw memory, padding included, so that two tables filled alike also compare
// equal with memcmp.
std::unique_ptr<JyHostTable> EmptyTable() {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    return table;
}

// Fills one row but leaves nHostCount alone, so a test can store rows that the count does not
// cover. Text as long as its field is used to get a field without a terminator.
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

// The file a write of one classification produces when no document existed: the
// classification element becomes the root element, named "ITEM".
std::string NewDocumentText(const std::string& tag, const std::string& section,
                            const std::string& hostLines) {
    // The tag serves as both name and QsTag, which holds for short tags; a name is cut at 63
    // bytes. The first line assumes UTF-8, and a test that expects another declaration replaces
    // it.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    text += "<ITEM ClassificationName=\"" + tag + "\" QsTag=\"" + tag + "\">\r\n";
    text += "\t<Misc>\r\n\t\t" + std::string(kDefaultOption) + "\r\n\t</Misc>\r\n";
    // The order of the names is the order in the saved file, after "Misc".
    for (const char* name :
         {"Site", "VipSite", "VipSite2", "LoginMode", "SecurityMode", "Branch"}) {
        // A section without hosts is saved as an empty element and not as an open and a close tag,
        // so empty host lines have to take the other branch.
        if (section == name && !hostLines.empty())
            text += std::string("\t<") + name + ">\r\n" + hostLines + "\t</" + name + ">\r\n";
        else
            text += std::string("\t<") + name + "/>\r\n";
    }
    text += "</ITEM>\r\n";
    return text;
}

TEST(HostTableWrite, NewFileHoldsTheClassificationAsRootWithExactLayout) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("new.xml");

    auto table = EmptyTable();
    table->nHostCount = 2;
    // GBK "中文" goes to the UTF-8 file as E4 B8 AD E6 96 87; 70000 keeps its low 16 bits.
    PutRow(table.get(), 0, "\xD6\xD0\xCE\xC4-a", "10.0.0.1", 7709, 70000, "north,south", -5,
           "0001,0002");
    // Full, unterminated fields: names, addresses and areas keep 48 bytes, yybids 99.
    PutRow(table.get(), 1, Repeat('N', 50), Repeat('A', 49), 65535, 65535, Repeat('r', 50), 123456,
           Repeat('y', 100));
    // Double quotes become single quotes; "<", "&" and ">" are written as they stand.
    table->nHostCount = 3;
    // Row 2 counts because the count was raised to 3 just before. Its address checks that "&amp;"
    // is not escaped a second time on the way out.
    PutRow(table.get(), 2, "say \"x\"", "<&amp;>", 0, 0, "", 0, "");
    // The last-but-two argument 0 selects "Site", and the path names a file that does not exist
    // yet.
    ProcessJYHostFromXML("T1", path.c_str(), 0, 0, table.get(), 0);

    // clang-format off
    const std::string hosts =
        "\t\t<ITEM Name=\"\xE4\xB8\xAD\xE6\x96\x87-a\" Address=\"10.0.0.1\" Port=\"7709\" "
        "Weight=\"4464\" TradVer=\"NO\" HostType=\"-5\" yybids=\"0001,0002\" "
        "areas=\"north,south\"/>\r\n"
        "\t\t<ITEM Name=\"" + Repeat('N', 48) + "\" Address=\"" + Repeat('A', 48) +
        "\" Port=\"65535\" Weight=\"65535\" TradVer=\"NO\" HostType=\"123456\" yybids=\"" +
        Repeat('y', 99) + "\" areas=\"" + Repeat('r', 48) + "\"/>\r\n"
        "\t\t<ITEM Name=\"say 'x'\" Address=\"<&amp;>\" Port=\"0\" Weight=\"0\" TradVer=\"NO\" "
        "HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n";
    // clang-format on
    EXPECT_EQ(ReadFileBytes(path), NewDocumentText("T1", "Site", hosts));
    // Writing a new "xml" file must not produce an "xmb" twin beside it.
    EXPECT_FALSE(FileExists(folder.Path("new.xmb")));

    // The root element is found again as the classification, and the rows come back cut.
    auto back = EmptyTable();
    // Overwrites the zeros with 0xCC, so the comparison below also proves that the read clears
    // unused rows and the bytes behind each text.
    std::memset(back.get(), 0xCC, sizeof(JyHostTable));
    // The lower-case "t1" has to find the tag stored as "T1".
    ProcessJYHostFromXML("t1", path.c_str(), 1, 0, back.get(), 0);
    auto expected = EmptyTable();
    expected->nHostCount = 3;
    // The address comes back as "&amp;" and not as "&", since reading decodes entities no more
    // than writing encodes them. The quotes stay single, so a write and a read do not restore
    // double quotes.
    PutRow(expected.get(), 2, "say 'x'", "<&amp;>", 0, 0, "", 0, "");
    PutRow(expected.get(), 0, "\xD6\xD0\xCE\xC4-a", "10.0.0.1", 7709, 4464, "north,south", -5,
           "0001,0002");
    // The 50, 49 and 100 byte texts return as 48, 48 and 99 bytes, the lengths already cut when
    // the file was written.
    PutRow(expected.get(), 1, Repeat('N', 48), Repeat('A', 48), 65535, 65535, Repeat('r', 48),
           123456, Repeat('y', 99));
    EXPECT_EQ(0, std::memcmp(expected.get(), back.get(), sizeof(JyHostTable)));
}

TEST(HostTableWrite, SiteTypeChoosesTheSectionAndEmptyCountsEmptyIt) {
    // Values 1 and 2 alone select the VIP sections here; 3, -1 and the character '2', which is 50,
    // go to "Site". A count of -3 acts like 0.
    struct Case {
        int siteType;
        int16_t count;
        const char* section;
    } const cases[] = {
        {0, 1, "Site"},  {1, 1, "VipSite"}, {2, 1, "VipSite2"}, {3, 1, "Site"},
        {-1, 1, "Site"}, {'2', 1, "Site"},  {1, 0, "VipSite"},  {0, -3, "Site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "site type " << c.siteType << ", count " << c.count);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string path = folder.Path("types.xml");
        auto table = EmptyTable();
        table->nHostCount = c.count;
        // The row is filled even when the count is 0 or negative, so a writer that ignored the
        // count would save a host and fail.
        PutRow(table.get(), 0, "h", "a", 1, 2, "", 0, "");
        ProcessJYHostFromXML("K", path.c_str(), 0, static_cast<char>(c.siteType), table.get(), 0);
        const std::string hosts =
            c.count > 0
                ? "\t\t<ITEM Name=\"h\" Address=\"a\" Port=\"1\" Weight=\"2\" TradVer=\"NO\" "
                  "HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n"
                : "";
        EXPECT_EQ(ReadFileBytes(path), NewDocumentText("K", c.section, hosts));
    }
}

// "Alpha" is the classification that gets rewritten and "Beta" the bystander. The text differs
// from the saved layout in line ends, indentation, section order and number formats, and it
// carries attributes and elements that the host table has no place for.
const char kExistingDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    "<?watermark value=\"old\"?>\n"
    "<ProfileOfSystem Owner=\"ops\">\n"
    "  <Classification>\n"
    "    <ITEM ClassificationName=\"Alpha\" QsTag=\"AAA\" Extra=\"keep\">\n"
    "      <Comment text=\"c\"/>\n"
    "      <Branch>\n"
    "        <ITEM ID=\"SH0001\" NoPrefix=\"0x1\" HostType=\"-1\" Prefix=\"P\" Other=\"x\"/>\n"
    "      </Branch>\n"
    "      <LoginMode>\n"
    "        <ITEM AccountType=\"0x10\" Prompt=\"acct\" HostType=\"abc\"/>\n"
    "      </LoginMode>\n"
    "      <Misc>\n"
    "        <Option SwapCombo=\"0x10\" AuthPassInfo=\"pass\" Unknown=\"u\" aqfscombo=\"5\"/>\n"
    "      </Misc>\n"
    "      <Site>\n"
    "        <ITEM Name=\"s1\" Address=\"1.1.1.1\" Port=\"0x1E1C\" Weight=\"2\" HostType=\"0x10\" "
    "yybids=\"y\" areas=\"a\" Junk=\"j\"/>\n"
    "        <Comment/>\n"
    "        <ITEM Name=\"s2\" TradVer=\"no\" MustDigitPwd=\"-1\"/>\n"
    "      </Site>\n"
    "      <VipSite>\n"
    "        <ITEM Name=\"v1\"/><ITEM Name=\"v2\"/><ITEM Name=\"v3\"/><ITEM Name=\"v4\"/>"
    "<ITEM Name=\"v5\"/>\n"
    "      </VipSite>\n"
    "    </ITEM>\n"
    "    <ITEM ClassificationName=\"Beta\" QsTag=\"BBB\" Quote='say \"hi\"' Amp=\"a&amp;b<>\">\n"
    "      <Note>hello world</Note>\n"
    "      <Site><ITEM Name=\"b1\" Port=\"1\"/></Site>\n"
    "    </ITEM>\n"
    "  </Classification>\n"
    "</ProfileOfSystem>\n";

// Shows how far a write reaches: the caller passes hosts for one section, but all known sections
// of that classification are loaded and stored again in normal form, while other classifications
// change in layout and quotes alone.
TEST(HostTableWrite, ExistingDocumentKeepsOtherPartsAndRewritesTheClassification) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("broker.xml");
    ASSERT_TRUE(WriteFileBytes(path, kExistingDocument));

    auto table = EmptyTable();
    // Two rows replace the five hosts v1 to v5, so a write sets the whole list and does not merge
    // or append.
    table->nHostCount = 2;
    PutRow(table.get(), 0, "n1", "a1", 1, 10, "ar1", 7, "yb1");
    PutRow(table.get(), 1, "n2", "a2", 2, 20, "ar2", -7, "yb2");
    // Site type 1 selects "VipSite", and "aaa" finds "AAA" without changing how the tag is spelled
    // in the file.
    ProcessJYHostFromXML("aaa", path.c_str(), 0, 1, table.get(), 0);

    // Known records are rebuilt: the ID is cut to "SH000", the branch HostType -1 becomes 65535,
    // and "Other" and "Junk" disappear. "Option" instead keeps its attributes and gains the
    // missing ones; "aqfscombo" counts as present, so no second spelling is added. In "Site" the
    // hosts move behind "Comment", as old items are removed and new ones appended. Existing
    // sections keep their order, and the absent "VipSite2" and "SecurityMode" follow at the end.
    const std::string expected = CrLfLines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
        "<?watermark value=\"old\"?>",
        "<ProfileOfSystem Owner=\"ops\">",
        "\t<Classification>",
        "\t\t<ITEM ClassificationName=\"Alpha\" QsTag=\"AAA\" Extra=\"keep\">",
        "\t\t\t<Comment text=\"c\"/>",
        "\t\t\t<Branch>",
        "\t\t\t\t<ITEM ID=\"SH000\" AutoFill=\"\" Name=\"\" NoPrefix=\"1\" HostType=\"65535\" "
        "Prefix=\"P\"/>",
        "\t\t\t</Branch>",
        "\t\t\t<LoginMode>",
        "\t\t\t\t<ITEM AccountType=\"0\" Prompt=\"acct\" HostType=\"abc\"/>",
        "\t\t\t</LoginMode>",
        "\t\t\t<Misc>",
        "\t\t\t\t<Option SwapCombo=\"16\" AuthPassInfo=\"pass\" Unknown=\"u\" aqfscombo=\"5\" "
        "ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" MustAccountLen=\"0\" "
        "MaxAccountLen=\"0\" VipXMB=\"0\" HasCXMode=\"0\" MustTXMM=\"0\"/>",
        "\t\t\t</Misc>",
        "\t\t\t<Site>",
        "\t\t\t\t<Comment/>",
        "\t\t\t\t<ITEM Name=\"s1\" Address=\"1.1.1.1\" Port=\"7708\" Weight=\"2\" TradVer=\"YES\" "
        "HostType=\"0\" yybids=\"y\" areas=\"a\"/>",
        "\t\t\t\t<ITEM Name=\"s2\" Address=\"\" Port=\"7708\" Weight=\"0\" TradVer=\"NO\" "
        "HostType=\"0\" yybids=\"\" areas=\"\"/>",
        "\t\t\t</Site>",
        "\t\t\t<VipSite>",
        "\t\t\t\t<ITEM Name=\"n1\" Address=\"a1\" Port=\"1\" Weight=\"10\" TradVer=\"NO\" "
        "HostType=\"7\" yybids=\"yb1\" areas=\"ar1\"/>",
        "\t\t\t\t<ITEM Name=\"n2\" Address=\"a2\" Port=\"2\" Weight=\"20\" TradVer=\"NO\" "
        "HostType=\"-7\" yybids=\"yb2\" areas=\"ar2\"/>",
        "\t\t\t</VipSite>",
        "\t\t\t<VipSite2/>",
        "\t\t\t<SecurityMode/>",
        "\t\t</ITEM>",
        "\t\t<ITEM ClassificationName=\"Beta\" QsTag=\"BBB\" Quote=\"say 'hi'\" "
        "Amp=\"a&amp;b<>\">",
        "\t\t\t<Note>hello world</Note>",
        "\t\t\t<Site>",
        "\t\t\t\t<ITEM Name=\"b1\" Port=\"1\"/>",
        "\t\t\t</Site>",
        "\t\t</ITEM>",
        "\t</Classification>",
        "</ProfileOfSystem>",
    });
    // Comparing the full text also proves that "Beta" got no missing sections and that its "b1"
    // host got no default attributes.
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(HostTableWrite, MissingTagIsAppendedAsLastClassification) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("two.xml");
    // "First" has no sections, and "Other" stands behind it, so the result shows whether the new
    // element goes after the last classification or after the last child.
    ASSERT_TRUE(WriteFileBytes(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<ProfileOfSystem><Classification>"
                               "<ITEM ClassificationName=\"First\" QsTag=\"F\"/>"
                               "<Other/>"
                               "</Classification></ProfileOfSystem>"));
    auto table = EmptyTable();
    table->nHostCount = 1;
    PutRow(table.get(), 0, "x", "y", 7708, 0, "", 0, "");
    // Site type 2 puts the host into "VipSite2". "First" has to stay an empty element, because
    // sections are filled in just for the classification being written.
    ProcessJYHostFromXML("New", path.c_str(), 0, 2, table.get(), 0);

    // clang-format off
    const std::string expected = CrLfLines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<ProfileOfSystem>",
        "\t<Classification>",
        "\t\t<ITEM ClassificationName=\"First\" QsTag=\"F\"/>",
        "\t\t<Other/>",
        "\t\t<ITEM ClassificationName=\"New\" QsTag=\"New\">",
        "\t\t\t<Misc>",
    }) + "\t\t\t\t" + kDefaultOption + "\r\n" + CrLfLines({
        "\t\t\t</Misc>",
        "\t\t\t<Site/>",
        "\t\t\t<VipSite/>",
        "\t\t\t<VipSite2>",
        "\t\t\t\t<ITEM Name=\"x\" Address=\"y\" Port=\"7708\" Weight=\"0\" TradVer=\"NO\" "
        "HostType=\"0\" yybids=\"\" areas=\"\"/>",
        "\t\t\t</VipSite2>",
        "\t\t\t<LoginMode/>",
        "\t\t\t<SecurityMode/>",
        "\t\t\t<Branch/>",
        "\t\t</ITEM>",
        "\t</Classification>",
        "</ProfileOfSystem>",
    });
    // clang-format on
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(HostTableWrite, ClassificationContainerOrRootIsWhereTheNewClassificationGoes) {
    // An empty-element "Classification" takes the new classification as its child; without
    // any "Classification" the root element itself becomes the classification "ITEM".
    struct Case {
        // In the second document the root has an attribute and a child. Both survive when the root
        // is renamed to "ITEM", and the new sections are placed behind the old child.
        const char* before;
        const char* indent;  // of the classification's children
        const char* head;    // saved lines up to the classification's own children
        const char* tail;    // saved lines after them
    } const cases[] = {
        {"<ProfileOfSystem><Classification/></ProfileOfSystem>", "\t\t\t",
         "<ProfileOfSystem>\r\n\t<Classification>\r\n\t\t<ITEM ClassificationName=\"T\" QsTag=\"T\">\r\n",
         "\t\t</ITEM>\r\n\t</Classification>\r\n</ProfileOfSystem>\r\n"},
        {"<ProfileOfSystem Owner=\"x\"><Other/></ProfileOfSystem>", "\t",
         "<ITEM Owner=\"x\" ClassificationName=\"T\" QsTag=\"T\">\r\n\t<Other/>\r\n",
         "</ITEM>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string path = folder.Path("container.xml");
        ASSERT_TRUE(WriteFileBytes(path, c.before));
        auto table = EmptyTable();
        // The table is empty, so all six sections are saved as empty elements and the expected
        // text needs no host lines.
        ProcessJYHostFromXML("T", path.c_str(), 0, 0, table.get(), 0);
        const std::string indent = c.indent;
        std::string children = indent + "<Misc>\r\n" + indent + "\t" + kDefaultOption + "\r\n" +
                               indent + "</Misc>\r\n";
        for (const char* name :
             {"Site", "VipSite", "VipSite2", "LoginMode", "SecurityMode", "Branch"})
            children += indent + "<" + name + "/>\r\n";
        // The input has no declaration, so the saved one names an empty encoding, unlike a file
        // written where none existed, which says UTF-8.
        EXPECT_EQ(
            std::string("<?xml version=\"1.0\" encoding=\"\"?>\r\n") + c.head + children + c.tail,
            ReadFileBytes(path));
        // A later read finds the classification again.
        table->nHostCount = 7;
        // The count was set to 7 beforehand, so the 0 checked below has to come from this read.
        // The lower-case "t" must match the saved "T".
        ProcessJYHostFromXML("t", path.c_str(), 1, 0, table.get(), 0);
        EXPECT_EQ(0, table->nHostCount);
    }
}

TEST(HostTableWrite, LongTagsFindTheirClassificationAgain) {
    // A tag longer than the 63 bytes a classification holds: its name is cut, the tag is
    // kept whole so that later writes find the classification instead of adding another.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("longtag.xml");
    const std::string tag = Repeat('t', 80);
    auto table = EmptyTable();
    table->nHostCount = 1;
    PutRow(table.get(), 0, "h", "a", 1, 0, "", 0, "");
    // The first round creates the classification, and the next two have to find it by all 80 bytes
    // of the tag. Matching against a tag cut to 63 bytes would add another one per round.
    for (int round = 0; round < 3; ++round)
        ProcessJYHostFromXML(tag.c_str(), path.c_str(), 0, 0, table.get(), 0);
    const std::string text = ReadFileBytes(path);
    // The first hit of the full attribute is also the last hit of its name, so there is a single
    // classification and its tag was not cut.
    EXPECT_EQ(text.find("QsTag=\"" + tag + "\""), text.rfind("QsTag="));
    EXPECT_EQ(text.find("ClassificationName=\"" + Repeat('t', 63) + "\""),
              text.rfind("ClassificationName="));
    auto back = EmptyTable();
    ProcessJYHostFromXML(tag.c_str(), path.c_str(), 1, 0, back.get(), 0);
    // Reading with the same 80-byte tag must reach that classification too and find its one host.
    EXPECT_EQ(1, back->nHostCount);
}

TEST(HostTableWrite, TableIsOnlyReadAndAMissingFolderIsNotCreated) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    auto table = EmptyTable();
    // Filling with 'q' leaves no terminator anywhere in the table, so the writer has to stop at
    // the field widths. The count is set afterwards, as the fill overwrites it too.
    std::memset(table.get(), 'q', sizeof(JyHostTable));
    table->nHostCount = 2;
    auto copy = EmptyTable();
    std::memcpy(copy.get(), table.get(), sizeof(JyHostTable));
    ProcessJYHostFromXML("T", folder.Path("w.xml").c_str(), 0, 0, table.get(), 0);
    // The copy was taken after the count was set, so any change, even a terminator put into a full
    // field, would show here.
    EXPECT_EQ(0, std::memcmp(copy.get(), table.get(), sizeof(JyHostTable)));
    EXPECT_TRUE(FileExists(folder.Path("w.xml")));
    // The parent folder "none" does not exist. The write has to give up without creating it, and
    // the call reports nothing back.
    ProcessJYHostFromXML("T", folder.Path("none/w.xml").c_str(), 0, 0, table.get(), 0);
    EXPECT_FALSE(FileExists(folder.Path("none")));
}

// Covers the hosts of a section that the caller did not choose, where the document and not the
// table supplies the values.
TEST(HostTableWrite, ListsNotWrittenAreStoredBackByTheirReadingRules) {
    // The "Site" hosts go through a load and a store while "VipSite" is written: "TradVer"
    // reads "YES", "TRUE" or "1" in any case as true and is stored as "YES" or "NO".
    struct Case {
        // The text is compared whole and untrimmed, so " YES" counts as false. A missing "TradVer"
        // is true, while "[default]" is plain text that matches no true word.
        const char* attributes;
        const char* tradVer;
        // A missing port gives 7708, but "[default]" is present and converts like any text without
        // digits, to 0.
        const char* port;
    } const cases[] = {
        {"TradVer=\"yes\"", "YES", "7708"},
        {"TradVer=\"on\"", "NO", "7708"},
        {"TradVer=\"1\"", "YES", "7708"},
        {"TradVer=\" YES\"", "NO", "7708"},
        {"TradVer=\"True\"", "YES", "7708"},
        {"", "YES", "7708"},
        {"TradVer=\"[default]\"", "NO", "7708"},
        {"Port=\"[default]\"", "YES", "0"},
        {"Port=\"-1\" TradVer=\"0\"", "NO", "65535"},
    };
    std::string text = "<ProfileOfSystem><Classification><ITEM QsTag=\"S\"><Site>";
    for (const Case& c : cases)
        text += std::string("<ITEM ") + c.attributes + "/>";
    text += "</Site></ITEM></Classification></ProfileOfSystem>";
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("stored.xml");
    ASSERT_TRUE(WriteFileBytes(path, text));
    auto table = EmptyTable();
    // Site type 1 with an empty table writes an empty "VipSite", so the "Site" hosts pass through
    // load and store with nothing from the caller.
    ProcessJYHostFromXML("S", path.c_str(), 0, 1, table.get(), 0);

    std::string expected;
    for (const Case& c : cases)
        expected += std::string("\t\t\t\t<ITEM Name=\"\" Address=\"\" Port=\"") + c.port +
                    "\" Weight=\"0\" TradVer=\"" + c.tradVer +
                    "\" HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n";
    const std::string saved = ReadFileBytes(path);
    // The three tabs and the line end tie the search to the saved layout and keep it from hitting
    // "VipSite".
    const size_t begin = saved.find("\t\t\t<Site>\r\n");
    const size_t end = saved.find("\t\t\t</Site>\r\n");
    // A failed search gives npos, and the offsets computed below would wrap around, so both
    // positions are asserted first.
    ASSERT_NE(std::string::npos, begin);
    ASSERT_NE(std::string::npos, end);
    // The 11 skipped bytes are three tabs, the six characters of "<Site>" and the line end.
    EXPECT_EQ(expected, saved.substr(begin + 11, end - begin - 11));
}

TEST(HostTableWrite, CountAboveTheTableTakesItsRowsOnly) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("many.xml");
    auto table = EmptyTable();
    // Fills the table to its last row, so h149 is the last host there is to save.
    for (int row = 0; row < VELMORA_MAX_HOSTS; ++row)
        PutRow(table.get(), row, "h" + std::to_string(row), "a", 1, 0, "", 0, "");
    // 151 is one past the table and 32767 the largest value the 16-bit count holds. The second
    // round also rewrites the 150 hosts saved by the first instead of adding to them.
    for (int16_t count : {int16_t(151), int16_t(32767)}) {
        table->nHostCount = count;
        ProcessJYHostFromXML("M", path.c_str(), 0, 0, table.get(), 0);
        auto back = EmptyTable();
        ProcessJYHostFromXML("M", path.c_str(), 1, 0, back.get(), 0);
        EXPECT_EQ(VELMORA_MAX_HOSTS, back->nHostCount) << count;
        // The last row has to arrive intact, which shows that the count was limited to 150 and not
        // to something lower.
        EXPECT_STREQ("h149", back->szHostName[149]);
    }
}

TEST(HostTableWrite, UnloadableExistingFileIsLeftAsItWas) {
    // A document that exists but does not load is not replaced by one holding only the
    // caller's classification.
    struct Case {
        // Name of the file put on disk; the call below is given "bad.xml" in all cases, so a
        // "bad.xmb" has to be picked up as its twin.
        const char* file;
        // The plain documents fail by an unclosed "ITEM", a byte order mark in front of the
        // declaration, and the encoding name "UNICODE". The last text is a valid encrypted file
        // with 24 zero bytes added behind it.
        std::string text;
    } const cases[] = {
        {"bad.xml", "<ProfileOfSystem><Classification><ITEM QsTag=\"Q\"></Classification>"},
        {"bad.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?><ProfileOfSystem/>"},
        {"bad.xml", "<?xml version=\"1.0\" encoding=\"UNICODE\"?><ProfileOfSystem/>"},
        {"bad.xmb", "<ProfileOfSystem/>"},  // the twin is read encrypted
        {"bad.xmb", MakeXmbFile("<ProfileOfSystem/>") + std::string(24, '\0')},  // too long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string path = folder.Path(c.file);
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        auto table = EmptyTable();
        table->nHostCount = 1;
        PutRow(table.get(), 0, "h", "a", 1, 0, "", 0, "");
        ProcessJYHostFromXML("Q", folder.Path("bad.xml").c_str(), 0, 0, table.get(), 0);
        // Compares raw bytes, so even a rewrite with the same meaning in another layout would
        // fail.
        EXPECT_EQ(c.text, ReadFileBytes(path));
    }
}

TEST(HostTableWrite, EmptyExistingFileIsWrittenWithoutEncoding) {
    // An empty file loads as a document without declaration: code page 0, written back
    // unconverted with an empty "encoding"; an empty encrypted file likewise.
    for (const char* file : {"empty.xml", "empty.xmb"}) {
        SCOPED_TRACE(file);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const bool encrypted = std::string(file) == "empty.xmb";
        // Four zero bytes stand for an encrypted file without content, while the plain file has no
        // bytes at all.
        ASSERT_TRUE(WriteFileBytes(folder.Path(file), encrypted ? std::string(4, '\0') : ""));
        auto table = EmptyTable();
        table->nHostCount = 1;
        // The name is in GBK. With code page 0 it is saved as the same two bytes, not as the UTF-8
        // form E4 B8 AD.
        PutRow(table.get(), 0, "\xD6\xD0", "a", 1, 0, "", 0, "");
        ProcessJYHostFromXML("E", folder.Path("empty.xml").c_str(), 0, 0, table.get(), 0);
        std::string expected = NewDocumentText(
            "E", "Site",
            "\t\t<ITEM Name=\"\xD6\xD0\" Address=\"a\" Port=\"1\" Weight=\"0\" TradVer=\"NO\" "
            "HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n");
        // Swaps the UTF-8 declaration for the one with an empty encoding. The line end stays, and
        // the insertion below relies on it.
        expected.replace(0, expected.find("\r\n"), "<?xml version=\"1.0\" encoding=\"\"?>");
        // An encrypted document also gets a watermark line. It belongs directly behind the
        // declaration, two bytes past the position of the first line end.
        if (encrypted)
            expected.insert(expected.find("\r\n") + 2, "<?watermark value=\"\"?>\r\n");
        std::string text = ReadFileBytes(folder.Path(file)), padding;
        if (encrypted) {
            // A copy is passed as input because the decrypted text goes back into the same
            // variable.
            ASSERT_TRUE(OpenXmbFile(std::string(text), &text, &padding));
        }
        EXPECT_EQ(expected, text);
    }
}

TEST(HostTableWrite, NameCutInsideADoubleByteCharacterStillSavesAReadableDocument) {
    // 47 letters and "中" make 49 bytes; the record keeps 48, half of the character.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("cut.xml");
    auto table = EmptyTable();
    table->nHostCount = 2;
    // The bytes after the name matter: a lone lead byte that took the closing quote with it would
    // damage the attributes that follow, so these all have values to check.
    PutRow(table.get(), 0, Repeat('A', 47) + "\xD6\xD0", "addr", 1, 2, "ar", 3, "yb");
    PutRow(table.get(), 1, "next", "b", 4, 5, "", 6, "");
    ProcessJYHostFromXML("C", path.c_str(), 0, 0, table.get(), 0);
    ASSERT_TRUE(FileExists(path));

    auto back = EmptyTable();
    ProcessJYHostFromXML("C", path.c_str(), 1, 0, back.get(), 0);
    ASSERT_EQ(2, back->nHostCount);
    // Compares the 47 letters and leaves open what becomes of the half character behind them.
    EXPECT_EQ(0, std::strncmp(back->szHostName[0], Repeat('A', 47).c_str(), 47));
    EXPECT_STREQ("addr", back->szHostAddress[0]);
    EXPECT_STREQ("ar", back->szHostAreas[0]);
    EXPECT_STREQ("yb", back->szHostYybids[0]);
    EXPECT_EQ(3, back->nHostType[0]);
    // The second row shows that the damage of a cut name does not spread to the next host.
    EXPECT_STREQ("next", back->szHostName[1]);
}

TEST(HostTableWrite, LongForeignLinesSurviveAWrite) {
    // Another classification holds an attribute longer than a written line can be; a write
    // of this classification must leave that classification readable.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("long.xml");
    // The 3000 letters belong to a classification that this write neither looks up nor changes.
    const std::string longValue = Repeat('v', 3000);
    // clang-format off
    ASSERT_TRUE(WriteFileBytes(path, "<ProfileOfSystem><Classification>"
                                     "<ITEM QsTag=\"Other\" Note=\"" + longValue + "\">"
                                     "<Site><ITEM Name=\"kept\"/></Site></ITEM>"
                                     "</Classification></ProfileOfSystem>"));
    // clang-format on
    auto table = EmptyTable();
    table->nHostCount = 1;
    PutRow(table.get(), 0, "mine", "a", 1, 0, "", 0, "");
    ProcessJYHostFromXML("Mine", path.c_str(), 0, 0, table.get(), 0);
    // The start tag has to come back on one line with its full value and no break or cut inside.
    EXPECT_NE(std::string::npos, ReadFileBytes(path).find("\t\t<ITEM QsTag=\"Other\" Note=\"" +
                                                          longValue + "\">\r\n"));

    auto back = EmptyTable();
    // Finding "kept" proves that the document still loads and that the section behind the long
    // attribute was not lost.
    ProcessJYHostFromXML("Other", path.c_str(), 1, 0, back.get(), 0);
    EXPECT_EQ(1, back->nHostCount);
    EXPECT_STREQ("kept", back->szHostName[0]);
    // Reuses the table from the read above. The count stays 1 and the name changes from "kept" to
    // "mine", so a read replaces the earlier content.
    ProcessJYHostFromXML("Mine", path.c_str(), 1, 0, back.get(), 0);
    EXPECT_EQ(1, back->nHostCount);
    EXPECT_STREQ("mine", back->szHostName[0]);
}

TEST(HostTableWrite, NullArgumentsNeitherCrashNorWrite) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("null.xml");
    auto table = EmptyTable();
    table->nHostCount = 1;
    // Write and read without a table. The path is valid here, so the final check that no file
    // exists covers this write.
    ProcessJYHostFromXML("T", path.c_str(), 0, 0, nullptr, 0);
    ProcessJYHostFromXML("T", path.c_str(), 1, 0, nullptr, 0);
    ProcessJYHostFromXML("T", nullptr, 0, 0, table.get(), 0);
    ProcessJYHostFromXML("T", nullptr, 1, 0, table.get(), 0);
    ProcessJYHostFromXML(nullptr, path.c_str(), 1, 0, table.get(), 0);
    // The count started at 1. After the two reads that have a table but lack a path or a tag, it
    // must be 0, so such a read empties the table instead of leaving old hosts in it.
    EXPECT_EQ(0, table->nHostCount);
    GetWtDefInfoFromXML("T", path.c_str(), nullptr, 0);
    GetWtDefInfoFromXML(nullptr, path.c_str(), nullptr, 0);
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    GetWtDefInfoFromXML("T", nullptr, info.get(), 1);
    // Without a path there is nothing to load, and the result has to say so with a count of 0.
    EXPECT_EQ(0, info->nAccountTypeCount);
    // Placed last so that it covers all the calls above that were given this path.
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
