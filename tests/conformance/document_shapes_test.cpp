// Document shapes that a write carries through from other classifications: mixed content,
// deep nesting, declarations with unusual versions, and unusual encrypted files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Compares whole saved files with literal text after a one-host write for "W" into a document that
// holds only the classification "Other". WriteBeside produces the real bytes and SavedWithOther
// the expected ones, so the two table-driven tests vary just the foreign content or the
// declaration. The deep-nesting test builds its own encrypted file and goes on to read it back.
// The record for each write comes from OneHostTable, which clears it so that the unset values have
// a fixed written form.
std::unique_ptr<JyHostTable> OneHostTable() {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 1;
    PutField(table->szHostName[0], 50, "h");
    return table;
}

// The saved text of a document with classification "Other" (holding `other`) followed by
// the new classification "W" that a one-host write appends.
std::string SavedWithOther(const std::string& declaration, const std::string& otherLines) {
    // otherLines is pasted in as it stands, so it has to bring its own three-tab indentation and
    // CR LF line ends. The zero and empty values of "W" follow from the cleared table.
    return declaration +
           "\r\n<ProfileOfSystem>\r\n\t<Classification>\r\n"
           "\t\t<ITEM QsTag=\"Other\">\r\n" +
           otherLines +
           "\t\t</ITEM>\r\n"
           "\t\t<ITEM ClassificationName=\"W\" QsTag=\"W\">\r\n\t\t\t<Misc>\r\n"
           "\t\t\t\t<Option SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" "
           "MustAccountLen=\"0\" MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" "
           "VipXMB=\"0\" HasCXMode=\"0\" MustTXMM=\"0\"/>\r\n"
           "\t\t\t</Misc>\r\n\t\t\t<Site>\r\n"
           "\t\t\t\t<ITEM Name=\"h\" Address=\"\" Port=\"0\" Weight=\"0\" TradVer=\"NO\" "
           "HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n"
           "\t\t\t</Site>\r\n\t\t\t<VipSite/>\r\n\t\t\t<VipSite2/>\r\n\t\t\t<LoginMode/>\r\n"
           "\t\t\t<SecurityMode/>\r\n\t\t\t<Branch/>\r\n\t\t</ITEM>\r\n\t</Classification>\r\n"
           "</ProfileOfSystem>\r\n";
}

// If the folder cannot be made, the empty result differs from the expected text, so the calling
// test fails instead of passing unnoticed.
std::string WriteBeside(const std::string& declaration, const std::string& other) {
    ScratchFolder folder;
    if (!folder.Ok())
        return std::string();
    const std::string path = folder.Path("shape.xml");
    WriteFileBytes(path, declaration + "<ProfileOfSystem><Classification><ITEM QsTag=\"Other\">" +
                             other + "</ITEM></Classification></ProfileOfSystem>");
    // The temporary table lives until the end of this statement, so the raw pointer is valid for
    // the whole call.
    ProcessJYHostFromXML("W", path.c_str(), 0, 0, OneHostTable().get(), 0);
    return ReadFileBytes(path);
}

const char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The pairs show the rules: blanks at the ends of a text go, inner ones stay, a double quote comes
// back as a single one, and an element without content is closed in its own tag.
TEST(DocumentShapes, ElementTextIsWrittenWithEveryChild) {
    struct Case {
        const char* other;
        const char* written;
    } const cases[] = {
        {"<Note>hello  world</Note>", "\t\t\t<Note>hello  world</Note>\r\n"},
        {"<Note>\n  spaced \t\n</Note>", "\t\t\t<Note>spaced</Note>\r\n"},
        {"<Note a=\"1\">x &amp; \"y\"</Note>", "\t\t\t<Note a=\"1\">x &amp; 'y'</Note>\r\n"},
        {"<Note></Note><Empty/>", "\t\t\t<Note/>\r\n\t\t\t<Empty/>\r\n"},
        // Texts beside element children: each child on a line of its own.
        {"<Note><B/>tail</Note>",
         "\t\t\t<Note>\r\n\t\t\t\t<B/>\r\n\t\t\t\ttail\r\n\t\t\t</Note>\r\n"},
        {"<Note>text<B/>more</Note>",
         "\t\t\t<Note>\r\n\t\t\t\ttext\r\n\t\t\t\t<B/>\r\n\t\t\t\tmore\r\n\t\t\t</Note>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(SavedWithOther(kUtf8Declaration, c.written),
                  WriteBeside(kUtf8Declaration, c.other));
    }
}

// The version behaves as a number read from the start of the text and written with one decimal:
// "1.96" gives 2.0, "1.04" gives 1.0, and "abc", having no number, gives 0.0.
TEST(DocumentShapes, DeclarationVersionIsKept) {
    struct Case {
        const char* version;
        const char* written;
    } const cases[] = {
        {"1.0", "1.0"},  {"1.5", "1.5"},  {"2", "2.0"},    {"abc", "0.0"},
        {" 1.1", "1.1"}, {"1.04", "1.0"}, {"1.96", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string declaration =
            std::string("<?xml version=\"") + c.version + "\" encoding=\"UTF-8\"?>";
        const std::string written =
            std::string("<?xml version=\"") + c.written + "\" encoding=\"UTF-8\"?>";
        EXPECT_EQ(SavedWithOther(written, "\t\t\t<A/>\r\n"), WriteBeside(declaration, "<A/>"));
    }
}

TEST(DocumentShapes, DeepNestingIsReadAndWrittenWithoutExhaustingTheStack) {
    // 10000 levels in another classification: the reads, the write, the watermark and the
    // release of the tree must all cope.
    const int depth = 10000;
    // One unbroken chain, each element the only child of the one before, so the depth equals the
    // number of elements.
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<D>";
    for (int i = 0; i < depth; ++i)
        deep += "</D>";
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string xmb = folder.Path("deep.xmb");
    ASSERT_TRUE(WriteFileBytes(xmb, MakeXmbFile("<ProfileOfSystem><Classification>"
                                                "<ITEM QsTag=\"Other\">" +
                                                deep +
                                                "</ITEM>"
                                                "</Classification></ProfileOfSystem>")));
    // Only the ".xmb" file exists. The calls below pass the ".xml" name with flag 0 and reach the
    // twin because an existing twin is preferred.
    const std::string name = folder.Path("deep.xml");
    ProcessJYHostFromXML("W", name.c_str(), 0, 0, OneHostTable().get(), 0);
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    ProcessJYHostFromXML("W", name.c_str(), 1, 0, table.get(), 0);
    // One host shows that the write reached the file and that the result, with the deep part still
    // in it, loads again.
    EXPECT_EQ(1, table->nHostCount);
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    // No field of info is checked; the call has to get through the nested classification and
    // return.
    GetWtDefInfoFromXML("Other", name.c_str(), info.get(), 0);

    std::string text, padding;
    // Opening it this way also shows that the write kept the encrypted form and a fitting length
    // field.
    ASSERT_TRUE(OpenXmbFile(ReadFileBytes(xmb), &text, &padding));
    // Indentation stops growing at 259 tabs.
    EXPECT_NE(std::string::npos, text.find("\n" + Repeat('\t', 259) + "<D>"));
    // A run of 259 tabs is present and one of 260 is absent, which fixes the limit exactly. At
    // 10000 levels, unlimited indentation would need about 50 million tabs for the opening tags
    // alone.
    EXPECT_EQ(std::string::npos, text.find(Repeat('\t', 260)));
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
