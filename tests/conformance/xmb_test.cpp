// The encrypted file form written by ProcessJYHostFromXML: length field, whole 24-byte
// units, the text inside and its "watermark" instruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"
#include "velmora/settings.h"

namespace velmora {
namespace conformance {
namespace {

// Drives ProcessJYHostFromXML on encrypted files, decrypts what it saves and compares the text
// with one built by hand. OneHostTable supplies the input, EncryptedDocumentText the document that
// should come out, and CanonicalText the line form that the watermark covers. The stored watermark
// is checked against the library's own result, against an independent computation when that gives
// a value, and against fixed values when the build has the delivered key. The string below holds
// the option attributes as written for a classification that had none; their order matters because
// texts are compared exactly.
const char kOptionAttributes[] =
    " SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" MustAccountLen=\"0\" "
    "MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" VipXMB=\"0\" HasCXMode=\"0\" "
    "MustTXMM=\"0\"";

// Clears the table first, so fields not set here stay zero. In the saved document they come out as
// empty yybids and areas and as TradVer "NO". The caller owns the table and lends its raw pointer
// to the call.
std::unique_ptr<JyHostTable> OneHostTable(const char* name) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 1;
    PutField(table->szHostName[0], 50, name);
    PutField(table->szHostAddress[0], 50, "1.2.3.4");
    table->wHostPort[0] = 80;
    table->dwHostWeight[0] = 1;
    table->nHostType[0] = 2;
    return table;
}

// Text of a document whose one classification "E1" holds one host in "Site".
std::string EncryptedDocumentText(const std::string& watermark, const std::string& host) {
    // clang-format off
    return CrLfLines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"}) +
           "<?watermark value=\"" + watermark + "\"?>\r\n" +
           CrLfLines({"<ProfileOfSystem>", "\t<Classification>",
                      "\t\t<ITEM ClassificationName=\"Enc\" QsTag=\"E1\">", "\t\t\t<Misc>"}) +
           "\t\t\t\t<Option" + kOptionAttributes + "/>\r\n" +
           CrLfLines({"\t\t\t</Misc>", "\t\t\t<Site>"}) +
           "\t\t\t\t<ITEM Name=\"" + host + "\" Address=\"1.2.3.4\" Port=\"80\" Weight=\"1\" "
           "TradVer=\"NO\" HostType=\"2\" yybids=\"\" areas=\"\"/>\r\n" +
           CrLfLines({"\t\t\t</Site>", "\t\t\t<VipSite/>", "\t\t\t<VipSite2/>",
                      "\t\t\t<LoginMode/>", "\t\t\t<SecurityMode/>", "\t\t\t<Branch/>",
                      "\t\t</ITEM>", "\t</Classification>", "</ProfileOfSystem>"});
    // clang-format on
}

// The canonical text of the same document's root element, attributes included.
std::string CanonicalText(const std::string& host) {
    // clang-format off
    return CrLfLines({
        "<ProfileOfSystem:>", "<Classification:>", "<ITEM:>", "<ClassificationName:Enc>",
        "<QsTag:E1>", "<Misc:>", "<Option:>", "<SwapCombo:0>", "<ColorYzm:0>",
        "<ZJZHMaxLen:0>", "<MustDigitPwd:0>", "<MustAccountLen:0>", "<MaxAccountLen:0>",
        "<AqfsCombo:0>", "<AuthPassInfo:>", "<VipXMB:0>", "<HasCXMode:0>", "<MustTXMM:0>",
        "<Site:>", "<ITEM:>"}) +
        "<Name:" + host + ">\r\n" +
        CrLfLines({"<Address:1.2.3.4>", "<Port:80>", "<Weight:1>", "<TradVer:NO>",
                   "<HostType:2>", "<yybids:>", "<areas:>", "<VipSite:>", "<VipSite2:>",
                   "<LoginMode:>", "<SecurityMode:>", "<Branch:>"});
    // clang-format on
}

// Watermarks of CanonicalText("h") and CanonicalText("second") under the delivered key.
const char kDeliveredKey[] = "k7Rq-Velmora-wm-2026";
// The fixed values depend on each byte of the canonical text, its order and line ends included. If
// CanonicalText changes on purpose, both must be computed anew.
const char kWatermarkH[] = "5626e2cba5025b6b10cd998d34b4db88";
const char kWatermarkSecond[] = "abb94092bc6b6bdc2e9f4bf0ed4f79fe";

// The key is set at build time. With another one the fixed watermarks do not hold, so the tests
// skip those comparisons and rely on the remaining ones.
bool DeliveredKey() { return std::string(VELMORA_WATERMARK_KEY) == kDeliveredKey; }

// Returns void because the ASSERT macros leave a function with a plain return. A fatal failure
// ends this helper but not the calling test, which goes on.
void ExpectXmbFile(const std::string& path, const std::string& expectedText) {
    const std::string file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 4u);
    // A length field of 4 bytes stands before units of 24, so the remainder is 4. A text of 100
    // bytes takes 5 units, or 120 bytes, and makes a file of 124.
    EXPECT_EQ(4u, file.size() % 24);
    // The field is little-endian and counts the text without its padding.
    uint32_t field = 0;
    // The cast to uint8_t comes first because, where char is signed, a byte of 0x80 or more would
    // be sign-extended and fill the upper bits with ones.
    for (size_t i = 0; i < 4; ++i)
        field |= static_cast<uint32_t>(static_cast<uint8_t>(file[i])) << (8 * i);
    EXPECT_EQ(expectedText.size(), field);
    std::string text, padding;
    ASSERT_TRUE(OpenXmbFile(file, &text, &padding));
    EXPECT_EQ(expectedText, text);
    // Padding only fills up the last unit: 100 bytes of text get 20 zero bytes, and 96 bytes get
    // none.
    EXPECT_LT(padding.size(), 24u);
    EXPECT_EQ(std::string(padding.size(), '\0'), padding);
}

TEST(XmbWrite, NewTwinIsCreatedWithAnEmptyWatermarkBeforeTheClassification) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The extension in mixed case still has to lead to "cfg.xmb".
    const std::string name = folder.Path("cfg.Xml");
    auto table = OneHostTable("h");
    // Both rounds expect the same text, so the second may add neither another host nor another
    // classification.
    for (int round = 0; round < 2; ++round) {
        // First with bUseXmb, then found as an existing twin: one watermark either way.
        ProcessJYHostFromXML("N", name.c_str(), 0, 0, table.get(), round == 0 ? 1 : 0);
        // The data goes to the twin; no plain file may appear beside it, whichever way the twin
        // was chosen.
        EXPECT_FALSE(FileExists(name));
        // In a new document the classification itself is the root element, and without a
        // ProfileOfSystem element the watermark value stays empty. The ITEM takes "N" as both its
        // name and its tag.
        const std::string expected =
            CrLfLines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?watermark value=\"\"?>",
                       "<ITEM ClassificationName=\"N\" QsTag=\"N\">", "\t<Misc>"}) +
            "\t\t<Option" + kOptionAttributes + "/>\r\n" +
            CrLfLines({"\t</Misc>", "\t<Site>",
                       "\t\t<ITEM Name=\"h\" Address=\"1.2.3.4\" Port=\"80\" Weight=\"1\" "
                       "TradVer=\"NO\" HostType=\"2\" yybids=\"\" areas=\"\"/>",
                       "\t</Site>", "\t<VipSite/>", "\t<VipSite2/>", "\t<LoginMode/>",
                       "\t<SecurityMode/>", "\t<Branch/>", "</ITEM>"});
        ExpectXmbFile(folder.Path("cfg.xmb"), expected);
    }
}

TEST(XmbWrite, ExistingDocumentGetsOneWatermarkOverItsRootElement) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string xmb = folder.Path("broker.xmb");
    // The input has bare line feeds and no indentation, while the saved text has "\r\n" and tabs,
    // so the layout comes from the writer and not from the source.
    ASSERT_TRUE(WriteFileBytes(xmb, MakeXmbFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<ProfileOfSystem>\n<Classification>\n"
                                                "<ITEM ClassificationName=\"Enc\" QsTag=\"E1\">\n"
                                                "</ITEM>\n</Classification>\n"
                                                "</ProfileOfSystem>\n")));
    const std::string name = folder.Path("broker.XML");
    // The second pass works on the file saved by the first. Its host must replace "h", and the
    // instruction already there must take the new value instead of getting a second one beside it.
    for (const char* host : {"h", "second"}) {
        SCOPED_TRACE(host);
        // The temporary table lives to the end of the full statement, so the pointer stays valid
        // throughout the call.
        ProcessJYHostFromXML("E1", name.c_str(), 0, 0, OneHostTable(host).get(), 0);
        const std::string file = ReadFileBytes(xmb);
        std::string text, padding;
        ASSERT_TRUE(OpenXmbFile(file, &text, &padding));
        // The stored value is the library's own watermark of what it saved ...
        const std::string stored = LibraryWatermark(text);
        EXPECT_EQ(32u, stored.size());
        // The recomputed value goes into the expected text, so this comparison also shows that the
        // file holds exactly that value.
        ExpectXmbFile(xmb, EncryptedDocumentText(stored, host));
        // ... and the value an independent computation gives for that canonical text.
        const std::string oracle = OracleWatermark(CanonicalText(host));
        // An empty result means that there is no independent value to compare with.
        if (!oracle.empty()) {
            EXPECT_EQ(oracle, stored);
        }
        if (DeliveredKey()) {
            EXPECT_EQ(std::string(host) == "h" ? kWatermarkH : kWatermarkSecond, stored);
        }
        EXPECT_FALSE(FileExists(name));
    }
}

TEST(XmbWrite, WatermarkOfALongDocumentCutsAttributeLinesAtTheBufferStep) {
    // 150 hosts make about 14000 bytes of canonical text: the 10240-byte step falls inside
    // the attribute lines of a host, which are cut there instead of growing the buffer.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string name = folder.Path("long.xml");
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 150;
    // The row number enters the name, address, port and weight, so a host that is lost or out of
    // order changes the canonical text.
    for (int row = 0; row < 150; ++row) {
        PutField(table->szHostName[row], 50, "host-" + std::to_string(row));
        PutField(table->szHostAddress[row], 50, "192.168.100." + std::to_string(row));
        table->wHostPort[row] = static_cast<uint16_t>(7000 + row);
        table->dwHostWeight[row] = static_cast<uint32_t>(row);
        PutField(table->szHostAreas[row], 50, "area");
        PutField(table->szHostYybids[row], 100, "0001");
    }
    // Nothing exists under this name yet, so bUseXmb 1 is what makes the call start an encrypted
    // file.
    ProcessJYHostFromXML("L", name.c_str(), 0, 0, table.get(), 1);
    std::string text, padding;
    ASSERT_TRUE(OpenXmbFile(ReadFileBytes(folder.Path("long.xmb")), &text, &padding));
    // The classification became the root element, so no "ProfileOfSystem" is watermarked.
    EXPECT_NE(std::string::npos, text.find("<?watermark value=\"\"?>\r\n<ITEM "));

    // Again under a "ProfileOfSystem" root, which the watermark covers.
    const std::string xmb = folder.Path("root.xmb");
    // QsTag stands before ClassificationName here, the reverse of what is written for a new
    // classification. The order found in the document is kept, and the canonical text below has to
    // follow it.
    ASSERT_TRUE(WriteFileBytes(xmb, MakeXmbFile("<ProfileOfSystem><Classification>"
                                                "<ITEM QsTag=\"L\" ClassificationName=\"L\"/>"
                                                "</Classification></ProfileOfSystem>")));
    // The last argument can be 0 because the twin already exists.
    ProcessJYHostFromXML("L", folder.Path("root.xml").c_str(), 0, 0, table.get(), 0);
    ASSERT_TRUE(OpenXmbFile(ReadFileBytes(xmb), &text, &padding));
    const std::string stored = LibraryWatermark(text);
    // This checks the instruction alone; the long body is covered through the watermark and not
    // compared as text.
    EXPECT_NE(std::string::npos, text.find("<?watermark value=\"" + stored + "\"?>"));

    // The calls follow document order, elements before their attributes. Where the cut falls
    // depends on the length reached so far, so leaving out or moving a call gives a different
    // text.
    WatermarkText canonical;
    canonical.Node("ProfileOfSystem", "");
    canonical.Node("Classification", "");
    canonical.Node("ITEM", "");
    canonical.Attribute("QsTag", "L");
    canonical.Attribute("ClassificationName", "L");
    canonical.Node("Misc", "");
    canonical.Node("Option", "");
    for (const char* option : {"SwapCombo", "ColorYzm", "ZJZHMaxLen", "MustDigitPwd",
                               "MustAccountLen", "MaxAccountLen", "AqfsCombo"})
        canonical.Attribute(option, "0");
    canonical.Attribute("AuthPassInfo", "");
    for (const char* option : {"VipXMB", "HasCXMode", "MustTXMM"})
        canonical.Attribute(option, "0");
    canonical.Node("Site", "");
    for (int row = 0; row < 150; ++row) {
        canonical.Node("ITEM", "");
        canonical.Attribute("Name", "host-" + std::to_string(row));
        canonical.Attribute("Address", "192.168.100." + std::to_string(row));
        canonical.Attribute("Port", std::to_string(7000 + row));
        canonical.Attribute("Weight", std::to_string(row));
        canonical.Attribute("TradVer", "NO");
        // The cleared table gives host type 0, unlike the 2 set by OneHostTable.
        canonical.Attribute("HostType", "0");
        canonical.Attribute("yybids", "0001");
        canonical.Attribute("areas", "area");
    }
    // Sections without entries are written as well, and each adds a line.
    for (const char* section : {"VipSite", "VipSite2", "LoginMode", "SecurityMode", "Branch"})
        canonical.Node(section, "");
    // The step really falls inside an attribute line: of the 1374 lines one loses its end.
    const std::string& cut = canonical.Text();
    // Uncut, the text would have 18 lines up to the last option, 1 for Site, 9 for each of the 150
    // hosts and 5 for the empty sections: 18 + 1 + 1350 + 5 = 1374.
    size_t lineEnds = 0;
    for (size_t at = cut.find("\r\n"); at != std::string::npos; at = cut.find("\r\n", at + 2))
        ++lineEnds;
    // This guards the test itself. If the hosts became so few or short that no line was cut, the
    // comparisons below could pass without touching that rule.
    EXPECT_GT(1374u, lineEnds);
    const std::string oracle = OracleWatermark(cut);
    if (!oracle.empty()) {
        EXPECT_EQ(oracle, stored);
    }
    if (DeliveredKey()) {
        EXPECT_EQ("8e144629824702e89f1d576bd08cd9d7", stored);
    }
}

TEST(XmbWrite, WatermarkInstructionTakesItsPlaceAmongTheTopLevelNodes) {
    // A new instruction goes behind the instructions that open the document; one that
    // exists keeps its place and gets the new value.
    struct Case {
        const char* before;  // top-level nodes in front of the root element
        const char* after;   // behind it
        // The saved forms hold one "@" where the computed watermark goes. They also expect a
        // missing declaration to be added with an empty encoding, and a foreign attribute such as
        // by="me" to be kept.
        const char* savedBefore;
        const char* savedAfter;
    } const cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><?app name=\"x\"?>", "",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?app name=\"x\"?>\r\n"
         "<?watermark value=\"@\"?>\r\n",
         ""},
        {"<?app name=\"x\"?>", "",
         "<?xml version=\"1.0\" encoding=\"\"?>\r\n<?app name=\"x\"?>\r\n<?watermark value=\"@\"?>\r\n",
         ""},
        {"", "", "<?xml version=\"1.0\" encoding=\"\"?>\r\n<?watermark value=\"@\"?>\r\n", ""},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?watermark value=\"old\" by=\"me\"?>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
         "<?watermark value=\"@\" by=\"me\"?>\r\n"},
        // A declaration that does not open the text is not read, but it is the one updated.
        {"<?watermark?><?xml encoding=\"UTF-8\"?>", "",
         "<?watermark value=\"@\"?>\r\n<?xml encoding=\"\" version=\"1.0\"?>\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.after);
        // A fresh folder for each case keeps out the twin saved by the case before.
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string xmb = folder.Path("top.xmb");
        ASSERT_TRUE(
            WriteFileBytes(xmb, MakeXmbFile(std::string(c.before) +
                                            "<ProfileOfSystem><Classification>"
                                            "<ITEM ClassificationName=\"Enc\" QsTag=\"E1\"/>"
                                            "</Classification></ProfileOfSystem>" +
                                            c.after)));
        ProcessJYHostFromXML("E1", folder.Path("top.xml").c_str(), 0, 0, OneHostTable("h").get(),
                             0);
        std::string text, padding;
        ASSERT_TRUE(OpenXmbFile(ReadFileBytes(xmb), &text, &padding));
        const std::string stored = LibraryWatermark(text);
        std::string body = EncryptedDocumentText("", "h");
        // Keeps just the root element of the helper's document. Its declaration and empty
        // watermark drop out, and the case supplies its own top-level nodes.
        body = body.substr(body.find("<ProfileOfSystem>"));
        std::string expected = c.savedBefore + body + c.savedAfter;
        // Replaces the 9 characters of value="@". A new case must contain them, because otherwise
        // find returns npos and replace throws.
        expected.replace(expected.find("value=\"@\""), 9, "value=\"" + stored + "\"");
        EXPECT_EQ(expected, text);
        if (DeliveredKey()) {
            // The five cases share one value: nodes beside the root element do not enter the
            // watermark, whose text begins at ProfileOfSystem.
            EXPECT_EQ(kWatermarkH, stored);
        }
    }
}

TEST(XmbWrite, WatermarkCoversTextsInstructionsAndOtherClassifications) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string xmb = folder.Path("mixed.xmb");
    // The call addresses "E1", so the classification "Other" has to survive with its note, mixed
    // content and instruction.
    ASSERT_TRUE(WriteFileBytes(xmb, MakeXmbFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<ProfileOfSystem Ver=\"2\"><Classification>\n"
                                                "<ITEM QsTag=\"Other\" ClassificationName=\"O\">\n"
                                                "  <Note>hello</Note>\n"
                                                "  <Mixed><B k=\"v\"/>tail</Mixed>\n"
                                                "  <?pi a=\"b\"?>\n"
                                                "</ITEM>\n"
                                                "<ITEM QsTag=\"E1\" ClassificationName=\"Enc\"/>\n"
                                                "</Classification></ProfileOfSystem>\n")));
    ProcessJYHostFromXML("E1", folder.Path("mixed.xml").c_str(), 0, 0, OneHostTable("h").get(), 0);
    std::string text, padding;
    ASSERT_TRUE(OpenXmbFile(ReadFileBytes(xmb), &text, &padding));
    const std::string stored = LibraryWatermark(text);

    std::string body = EncryptedDocumentText("", "h");
    // The helper's text is used from Misc on because its ITEM line has ClassificationName first,
    // while this document has QsTag first.
    body = body.substr(body.find("\t\t\t<Misc>"));
    // The text behind the B element gets a line of its own, while the lone text of Note stays
    // between its tags.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?watermark value=\"" + stored + "\"?>\r\n" +
        CrLfLines({"<ProfileOfSystem Ver=\"2\">", "\t<Classification>",
                   "\t\t<ITEM QsTag=\"Other\" ClassificationName=\"O\">",
                   "\t\t\t<Note>hello</Note>", "\t\t\t<Mixed>", "\t\t\t\t<B k=\"v\"/>",
                   "\t\t\t\ttail", "\t\t\t</Mixed>", "\t\t\t<?pi a=\"b\"?>", "\t\t</ITEM>",
                   "\t\t<ITEM QsTag=\"E1\" ClassificationName=\"Enc\">"}) +
        body;
    EXPECT_EQ(expected, text);

    // Element texts enter as values, instructions like elements; a text that follows an
    // element child does not enter.
    std::string canonical =
        CrLfLines({"<ProfileOfSystem:>", "<Ver:2>", "<Classification:>", "<ITEM:>", "<QsTag:Other>",
                   "<ClassificationName:O>", "<Note:hello>", "<Mixed:>", "<B:>", "<k:v>", "<pi:>",
                   "<a:b>", "<ITEM:>", "<QsTag:E1>", "<ClassificationName:Enc>"});
    // From Misc on, the lines equal those of the document with one host. The canonical form has no
    // line for the end of an element, so the two parts can simply be joined.
    const std::string tail = CanonicalText("h");
    canonical += tail.substr(tail.find("<Misc:>"));
    const std::string oracle = OracleWatermark(canonical);
    if (!oracle.empty()) {
        EXPECT_EQ(oracle, stored);
    }
    if (DeliveredKey()) {
        EXPECT_EQ("7aeb5c76971e933ce193eefa5648a426", stored);
    }
}

TEST(XmbWrite, EncryptedUtf16DocumentStaysUtf16Inside) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string xmb = folder.Path("wide.xmb");
    // clang-format off
    ASSERT_TRUE(WriteFileBytes(xmb, MakeXmbFile("\xFF\xFE" + Utf16LeBytes(
        u"<?xml version=\"1.0\" encoding=\"UNICODE\"?><ProfileOfSystem><Classification>"
        u"<ITEM ClassificationName=\"Enc\" QsTag=\"E1\"/></Classification></ProfileOfSystem>"))));
    // clang-format on
    ProcessJYHostFromXML("E1", folder.Path("wide.xml").c_str(), 0, 0, OneHostTable("h").get(), 0);
    std::string text, padding;
    ASSERT_TRUE(OpenXmbFile(ReadFileBytes(xmb), &text, &padding));
    const std::string stored = LibraryWatermark(text);
    // The watermark covers the tree, whatever the file's encoding.
    if (DeliveredKey()) {
        EXPECT_EQ(kWatermarkH, stored);
    }
    // The expected text is built in single bytes and then widened one char to one unit, which
    // works because it is plain ASCII. The encoding name given as "UNICODE" is expected back in
    // lower case.
    std::string narrow = EncryptedDocumentText(stored, "h");
    narrow.replace(narrow.find("UTF-8"), 5, "unicode");
    // The byte order mark belongs to the text, so the length field counts it: 100 characters would
    // give 2 + 200 = 202 bytes.
    ExpectXmbFile(xmb, "\xFF\xFE" + Utf16LeBytes(std::u16string(narrow.begin(), narrow.end())));
}

TEST(XmbRead, TwinIsReadWithTheDocumentPassword) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // There is no "r.xml" here. The call below names it and passes 0 for bUseXmb, yet has to find
    // the twin.
    ASSERT_TRUE(WriteFileBytes(folder.Path("r.xmb"),
                               MakeXmbFile("<ProfileOfSystem><Classification><ITEM QsTag=\"R\">"
                                           "<Site><ITEM Name=\"enc\"/></Site>"
                                           "</ITEM></Classification></ProfileOfSystem>")));
    // The table is not cleared, so the values checked below have to come from the call.
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    // With 1 as the third argument the call reads into the table; the writing tests above pass 0
    // there.
    ProcessJYHostFromXML("R", folder.Path("r.xml").c_str(), 1, 0, table.get(), 0);
    EXPECT_EQ(1, table->nHostCount);
    EXPECT_STREQ("enc", table->szHostName[0]);
    // The ITEM has no Port attribute, so 7708 is the port filled in when none is given.
    EXPECT_EQ(7708, table->wHostPort[0]);
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
