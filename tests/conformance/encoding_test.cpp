// Documents written back in their own encoding: byte-order marks, conversion and the
// declaration's "version" and "encoding" values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Writes one host into documents of different encodings and compares the saved bytes with an
// expected body built for that encoding. Names go in and come out of the exports as GBK bytes,
// whatever the file uses, so each test passes GBK in the record and looks for the converted form
// on disk. SavedBody gives the layout common to the byte-exact tests, which put the declaration,
// and for UTF-16 the mark, in front. The UTF-7 test reads the names back instead, and the last
// test only reads, to settle which combinations of mark and declaration load.
std::unique_ptr<JyHostTable> OneHostTable(const std::string& name) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 1;
    PutField(table->szHostName[0], 50, name);
    table->wHostPort[0] = 1;
    return table;
}

// Body of a saved document with classification "G" named `name` after a one-host write
// to "Site"; the declaration line comes first.
std::string SavedBody(const std::string& name, const std::string& host) {
    // Both names are pasted in as raw bytes, so the caller passes them in the encoding of the
    // file. QsTag stands before ClassificationName because the item was already in the source
    // document and keeps its attribute order.
    return "<ProfileOfSystem>\r\n\t<Classification>\r\n"
           "\t\t<ITEM QsTag=\"G\" ClassificationName=\"" +
           name +
           "\">\r\n"
           "\t\t\t<Misc>\r\n"
           "\t\t\t\t<Option SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" "
           "MustAccountLen=\"0\" MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" "
           "VipXMB=\"0\" HasCXMode=\"0\" MustTXMM=\"0\"/>\r\n"
           "\t\t\t</Misc>\r\n\t\t\t<Site>\r\n"
           "\t\t\t\t<ITEM Name=\"" +
           host +
           "\" Address=\"\" Port=\"1\" Weight=\"0\" "
           "TradVer=\"NO\" HostType=\"0\" yybids=\"\" areas=\"\"/>\r\n"
           "\t\t\t</Site>\r\n\t\t\t<VipSite/>\r\n\t\t\t<VipSite2/>\r\n\t\t\t<LoginMode/>\r\n"
           "\t\t\t<SecurityMode/>\r\n\t\t\t<Branch/>\r\n\t\t</ITEM>\r\n\t</Classification>\r\n"
           "</ProfileOfSystem>\r\n";
}

const char kGbkName[] = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
// The same two characters in UTF-8, three bytes each instead of two.
const char kUtf8Name[] = "\xE4\xB8\xAD\xE6\x96\x87";

// Known encodings come back in one fixed spelling, so "gbk" and "GB18030" both turn into "GB2312".
// An unknown name or a missing declaration is written as an empty encoding. In each case the bytes
// of the names stay untouched. A declaration without a version gets "1.0" added behind the
// attributes it has.
TEST(DocumentEncoding, SingleByteDeclarationsAreWrittenBackUnconverted) {
    struct Case {
        const char* declaration;  // "" for none
        const char* written;
    } const cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?>",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>"},
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>", "<?xml version=\"1.0\" encoding=\"GB2312\"?>"},
        {"<?xml version=\"1.0\" encoding=\"GB18030\"?>",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>"},
        {"<?xml version=\"1.0\" encoding=\"Big5\"?>", "<?xml version=\"1.0\" encoding=\"BIG5\"?>"},
        {"<?xml version=\"1.0\" encoding=\"latin1\"?>", "<?xml version=\"1.0\" encoding=\"\"?>"},
        {"", "<?xml version=\"1.0\" encoding=\"\"?>"},
        {"<?xml version=\"1.5\" encoding=\"GB2312\"?>",
         "<?xml version=\"1.5\" encoding=\"GB2312\"?>"},
        {"<?xml version=\"abc\" encoding=\"GB2312\"?>",
         "<?xml version=\"0.0\" encoding=\"GB2312\"?>"},
        {"<?xml encoding=\"GB2312\" standalone=\"no\"?>",
         "<?xml encoding=\"GB2312\" standalone=\"no\" version=\"1.0\"?>"},
        // Single quotes end the reading of the declaration: neither value is taken.
        {"<?xml version='2.0' encoding=\"GB2312\"?>", "<?xml version=\"1.0\" encoding=\"\"?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // A fresh folder for each case, so no case sees a file saved by the one before.
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string path = folder.Path("gbk.xml");
        ASSERT_TRUE(WriteFileBytes(path, std::string(c.declaration) +
                                             "<ProfileOfSystem><Classification>"
                                             "<ITEM QsTag=\"G\" ClassificationName=\"" +
                                             kGbkName + "\"/></Classification></ProfileOfSystem>"));
        ProcessJYHostFromXML("G", path.c_str(), 0, 0, OneHostTable(kGbkName).get(), 0);
        // The same GBK bytes are expected for each declaration, "BIG5" included: the name from the
        // document and the one from the record are both written without conversion.
        EXPECT_EQ(std::string(c.written) + "\r\n" + SavedBody(kGbkName, kGbkName),
                  ReadFileBytes(path));
    }
}

// What a write of OneHostTable(kGbkName) into the classification "G" named "中文" stores in
// a UTF-16 document: little-endian with its mark, the declaration's encoding "unicode".
std::string SavedUtf16Document() {
    std::u16string body;
    for (char c : SavedBody("#", "##"))
        body += static_cast<char16_t>(static_cast<unsigned char>(c));
    body.replace(body.find(u"##"), 2, u"\u4E2D\u6587");
    body.replace(body.find(u"#"), 1, u"\u4E2D\u6587");
    return "\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"unicode\"?>\r\n" + body);
}

TEST(DocumentEncoding, Utf16DocumentIsWrittenBackAsUtf16WithItsMark) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("wide.xml");
    ASSERT_TRUE(WriteFileBytes(
        path, "\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n"
                                        u"<ProfileOfSystem><Classification>"
                                        u"<ITEM QsTag=\"G\" ClassificationName=\"\u4E2D\u6587\">"
                                        u"<Misc/><Site><ITEM Name=\"\u6587\"/></Site></ITEM>"
                                        u"</Classification></ProfileOfSystem>")));
    // Reading gives GBK texts.
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    ProcessJYHostFromXML("G", path.c_str(), 1, 0, table.get(), 0);
    ASSERT_EQ(1, table->nHostCount);
    EXPECT_STREQ("\xCE\xC4", table->szHostName[0]);

    ProcessJYHostFromXML("G", path.c_str(), 0, 0, OneHostTable(kGbkName).get(), 0);
    EXPECT_EQ(SavedUtf16Document(), ReadFileBytes(path));
}

TEST(DocumentEncoding, BigEndianUtf16IsWrittenBackLittleEndian) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("be.xml");
    std::string swapped;
    const std::string little = Utf16LeBytes(
        u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>"
        u"<ProfileOfSystem><Classification>"
        u"<ITEM QsTag=\"G\" ClassificationName=\"\u4E2D\u6587\"/>"
        u"</Classification></ProfileOfSystem>");
    for (size_t i = 0; i + 1 < little.size(); i += 2) {
        swapped += little[i + 1];
        swapped += little[i];
    }
    ASSERT_TRUE(WriteFileBytes(path, "\xFE\xFF" + swapped));
    ProcessJYHostFromXML("G", path.c_str(), 0, 0, OneHostTable(kGbkName).get(), 0);
    EXPECT_EQ(SavedUtf16Document(), ReadFileBytes(path));
}

TEST(DocumentEncoding, Utf7DocumentStaysReadableAfterAWrite) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("seven.xml");
    // "+Ti1lhw-" is "中文" in UTF-7.
    ASSERT_TRUE(WriteFileBytes(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-7\"?><ProfileOfSystem>"
                               "<Classification><ITEM QsTag=\"Other\"><Site>"
                               "<ITEM Name=\"+Ti1lhw-\"/></Site></ITEM>"
                               "</Classification></ProfileOfSystem>"));
    // "G" is not in the document yet, so the write appends it and has to carry the name inside
    // "Other" through a load and a save.
    ProcessJYHostFromXML("G", path.c_str(), 0, 0, OneHostTable(kGbkName).get(), 0);
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    ProcessJYHostFromXML("Other", path.c_str(), 1, 0, table.get(), 0);
    ASSERT_EQ(1, table->nHostCount);
    // The carried name still decodes to the same GBK bytes after being read from UTF-7 and written
    // again.
    EXPECT_STREQ(kGbkName, table->szHostName[0]);
    ProcessJYHostFromXML("G", path.c_str(), 1, 0, table.get(), 0);
    ASSERT_EQ(1, table->nHostCount);
    // The name that came from the record makes the same round trip from GBK to the file and back.
    EXPECT_STREQ(kGbkName, table->szHostName[0]);
    // D6 D0 is the first character of the name in GBK. Finding it in the file would mean that the
    // name was stored unconverted.
    EXPECT_EQ(std::string::npos, ReadFileBytes(path).find("\xD6\xD0"));
}

TEST(DocumentEncoding, Utf8MarkIsAcceptedWithItsDeclarationAndNotWrittenBack) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("bom.xml");
    ASSERT_TRUE(
        WriteFileBytes(path, std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                         "<ProfileOfSystem><Classification>"
                                         "<ITEM QsTag=\"G\" ClassificationName=\"") +
                                 kUtf8Name + "\"/></Classification></ProfileOfSystem>"));
    // The document holds the name in UTF-8 and the record holds it in GBK; both must end up as the
    // same UTF-8 bytes.
    ProcessJYHostFromXML("G", path.c_str(), 0, 0, OneHostTable(kGbkName).get(), 0);
    // The expected text begins with the declaration itself, so a mark kept in front of it would
    // fail the comparison.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + SavedBody(kUtf8Name, kUtf8Name),
              ReadFileBytes(path));
}

// A mark and the declared encoding have to agree: a UTF-8 mark with no encoding, or with another
// one, loads nothing, and so does a UTF-16 mark with "UTF-8". Without a mark, "UTF-8" or no
// declaration at all is enough, but "UNICODE" is not.
TEST(DocumentEncoding, MarksAndDeclarationsDecideWhetherATextLoads) {
    const std::string item =
        "<ProfileOfSystem><Classification><ITEM QsTag=\"G\"><Site>"
        "<ITEM Name=\"h\"/></Site></ITEM></Classification></ProfileOfSystem>";
    // Copies each char into a unit of its own, which is correct because item is pure ASCII.
    const std::u16string wideItem(item.begin(), item.end());
    struct Case {
        std::string text;
        int16_t hosts;
    } const cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + item, 1},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + item, 1},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>" + item, 0},  // a UTF-8 mark needs "UTF-8"
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?>" + item, 0},
        {"<?xml version=\"1.0\" encoding=\"UNICODE\"?>" + item, 0},  // UTF-16 needs its mark
        {"\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + wideItem), 0},
        {"\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"unicode\"?>" + wideItem), 1},
        // A last odd byte is ignored; a mark without a whole unit behind it loads nothing.
        {"\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>" + wideItem) +
             "\x20",
         1},
        {"\xFF\xFE\x20", 0},
        {item, 1},
    };
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("mark.xml");
    // One table serves all the cases and is not cleared between them. The third case expects 0
    // after two that left 1, so a read that loads nothing must still reset the count.
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    for (const Case& c : cases) {
        // Each case overwrites the same file, and the write truncates it, so nothing of a longer
        // earlier text stays behind a shorter one.
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        ProcessJYHostFromXML("G", path.c_str(), 1, 0, table.get(), 0);
        EXPECT_EQ(c.hosts, table->nHostCount) << c.text;
    }
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
