// Which classification a broker tag finds and where a new one goes: several brokers written
// into one new file, tags that a save changes, and tags longer than a classification holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conformance_support.h"
#include "velmora/settings.h"

namespace velmora {
namespace conformance {
namespace {

const char* const kOptionNames[] = {"SwapCombo",      "ColorYzm",      "ZJZHMaxLen", "MustDigitPwd",
                                    "MustAccountLen", "MaxAccountLen", "AqfsCombo",  "AuthPassInfo",
                                    "VipXMB",         "HasCXMode",     "MustTXMM"};
const char* const kSections[] = {"Site",      "VipSite",      "VipSite2",
                                 "LoginMode", "SecurityMode", "Branch"};

std::unique_ptr<JyHostTable> OneHost(const std::string& name) {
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

// The host list the tag reads back: its one host's name, "" when it reads no host.
std::string ReadBackHost(const std::string& tag, const std::string& path, int useXmb) {
    auto table = OneHost("stale");
    ProcessJYHostFromXML(tag.c_str(), path.c_str(), 1, 0, table.get(), useXmb);
    return table->nHostCount == 1 ? std::string(table->szHostName[0]) : std::string();
}

// The saved lines of a classification that a write of OneHost(host) made, at the depth of
// indent. name and tag are as stored.
std::string ClassificationLines(const std::string& indent, const std::string& name,
                                const std::string& tag, const std::string& host) {
    std::string text =
        indent + "<ITEM ClassificationName=\"" + name + "\" QsTag=\"" + tag + "\">\r\n";
    text += indent + "\t<Misc>\r\n" + indent + "\t\t<Option";
    for (const char* option : kOptionNames)
        text += std::string(" ") + option +
                (std::string(option) == "AuthPassInfo" ? "=\"\"" : "=\"0\"");
    text += "/>\r\n" + indent + "\t</Misc>\r\n";
    text += indent + "\t<Site>\r\n" + indent + "\t\t<ITEM Name=\"" + host +
            "\" Address=\"1.2.3.4\" Port=\"80\" Weight=\"1\" TradVer=\"NO\" HostType=\"2\" "
            "yybids=\"\" areas=\"\"/>\r\n" +
            indent + "\t</Site>\r\n";
    for (size_t i = 1; i < sizeof(kSections) / sizeof(kSections[0]); ++i)
        text += indent + "\t<" + kSections[i] + "/>\r\n";
    return text + indent + "</ITEM>\r\n";
}

// The same classification in the canonical text of a watermark.
void AddCanonicalClassification(WatermarkText& canonical, const std::string& tag,
                                const std::string& host) {
    canonical.Node("ITEM", "");
    canonical.Attribute("ClassificationName", tag);
    canonical.Attribute("QsTag", tag);
    canonical.Node("Misc", "");
    canonical.Node("Option", "");
    for (const char* option : kOptionNames)
        canonical.Attribute(option, std::string(option) == "AuthPassInfo" ? "" : "0");
    canonical.Node("Site", "");
    canonical.Node("ITEM", "");
    for (const auto& attribute :
         std::vector<std::pair<const char*, std::string>>{{"Name", host},
                                                          {"Address", "1.2.3.4"},
                                                          {"Port", "80"},
                                                          {"Weight", "1"},
                                                          {"TradVer", "NO"},
                                                          {"HostType", "2"},
                                                          {"yybids", ""},
                                                          {"areas", ""}})
        canonical.Attribute(attribute.first, attribute.second);
    for (size_t i = 1; i < sizeof(kSections) / sizeof(kSections[0]); ++i)
        canonical.Node(kSections[i], "");
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ClassificationLookup, BrokersWrittenIntoANewFileAllReadBack) {
    // The first write makes the classification the root element "ITEM"; the second broker
    // turns the document into the ordinary form with both classifications in write order.
    // A later write of the first broker rewrites it where it stands.
    struct Case {
        int useXmb;
        std::vector<std::string> tags;
    } const cases[] = {
        {0, {"A", "B"}},
        {1, {"A", "B"}},
        {0, {"A", "B", "C"}},
        {1, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tags.size() << " tags, xmb " << c.useXmb);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string name = folder.Path("brokers.xml");
        const std::string file = folder.Path(c.useXmb ? "brokers.xmb" : "brokers.xml");
        for (const std::string& tag : c.tags)
            ProcessJYHostFromXML(tag.c_str(), name.c_str(), 0, 0, OneHost("host-" + tag).get(),
                                 c.useXmb);
        for (const std::string& tag : c.tags)
            EXPECT_EQ("host-" + tag, ReadBackHost(tag, name, c.useXmb)) << tag;

        ProcessJYHostFromXML("a", name.c_str(), 0, 0, OneHost("again").get(), c.useXmb);
        std::string body = "<ProfileOfSystem>\r\n\t<Classification>\r\n";
        WatermarkText canonical;
        canonical.Node("ProfileOfSystem", "");
        canonical.Node("Classification", "");
        for (const std::string& tag : c.tags) {
            const std::string host = tag == "A" ? "again" : "host-" + tag;
            body += ClassificationLines("\t\t", tag, tag, host);
            AddCanonicalClassification(canonical, tag, host);
        }
        body += "\t</Classification>\r\n</ProfileOfSystem>\r\n";
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        if (c.useXmb == 0) {
            EXPECT_EQ(declaration + body, ReadFileBytes(file));
        } else {
            EXPECT_FALSE(FileExists(name));
            std::string text, padding;
            ASSERT_TRUE(OpenXmbFile(ReadFileBytes(file), &text, &padding));
            // The stored watermark is the library's own of what it saved, and the value an
            // independent computation gives for the canonical text: no longer empty.
            const std::string stored = LibraryWatermark(text);
            EXPECT_EQ(32u, stored.size());
            EXPECT_EQ(declaration + "<?watermark value=\"" + stored + "\"?>\r\n" + body, text);
            const std::string oracle = OracleWatermark(canonical.Text());
            if (!oracle.empty()) {
                EXPECT_EQ(oracle, stored);
            }
        }
        for (const std::string& tag : c.tags)
            EXPECT_EQ(tag == "A" ? "again" : "host-" + tag, ReadBackHost(tag, name, c.useXmb))
                << tag;
    }
}

TEST(ClassificationLookup, RewriteOfTheRootClassificationKeepsItsForm) {
    // The same tag in another ASCII case finds the root "ITEM": the document keeps the form
    // of a first write, with the tag as first written.
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("root.xml");
    ProcessJYHostFromXML("Root", path.c_str(), 0, 0, OneHost("first").get(), 0);
    ProcessJYHostFromXML("ROOT", path.c_str(), 0, 0, OneHost("second").get(), 0);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                  ClassificationLines("", "Root", "Root", "second"),
              ReadFileBytes(path));
}

const char kOtherBroker[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n\t<Classification>\r\n"
    "\t\t<ITEM ClassificationName=\"Other\" QsTag=\"Other\"/>\r\n\t</Classification>\r\n"
    "</ProfileOfSystem>\r\n";

TEST(ClassificationLookup, TagsThatASaveChangesAreFoundAgain) {
    // The writer stores a double quote as a single quote; a UTF-8 or UTF-16 file stores a
    // byte that is no GBK character as "?" (here a lead byte with no trail byte after it).
    // Each write after the first finds the stored form, so the file holds the tag once and
    // a read with the caller's tag gives the last write back.
    struct Case {
        std::string tag;
        std::string before;      // the file before the first write; "" for none
        size_t classifications;  // in the file after the writes
        std::string stored;      // the tag as the file holds it
    } const cases[] = {
        {"say \"hi\"", "", 1, "say 'hi'"},
        {"say \"hi\"", kOtherBroker, 2, "say 'hi'"},
        {"x\x81"
         "1",
         "", 1, "x?1"},
        {"tail\xFE", kOtherBroker, 2, "tail?"},
        {"q\"\xFE", "", 1, "q'?"},
        {"q\"\xFE",
         "\xFF\xFE" + Utf16LeBytes(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>"
                                   u"<ProfileOfSystem><Classification>"
                                   u"<ITEM QsTag=\"Other\"/>"
                                   u"</Classification></ProfileOfSystem>"),
         2, "q'?"},
        // A file in GBK itself stores the bytes as they are: only the quote changes.
        {"q\"\xFE", "<?xml version=\"1.0\" encoding=\"GBK\"?><ProfileOfSystem/>", 1, "q'\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + " into " + (c.before.empty() ? "a new file" : c.before.substr(0, 40)));
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string path = folder.Path("changed.xml");
        if (!c.before.empty()) {
            ASSERT_TRUE(WriteFileBytes(path, c.before));
        }
        for (const char* host : {"one", "two", "three"})
            ProcessJYHostFromXML(c.tag.c_str(), path.c_str(), 0, 0, OneHost(host).get(), 0);
        const std::string saved = ReadFileBytes(path);
        // Markup and these tags are ASCII or GBK bytes: a UTF-16 file holds them as units.
        const bool utf16 = c.before.compare(0, 2, "\xFF\xFE") == 0;
        const auto inFile = [utf16](const std::string& text) {
            return utf16 ? Utf16LeBytes(std::u16string(text.begin(), text.end())) : text;
        };
        EXPECT_EQ(c.classifications, Count(saved, inFile("QsTag=")));
        EXPECT_EQ(1u, Count(saved, inFile("QsTag=\"" + c.stored + "\"")));
        EXPECT_EQ("three", ReadBackHost(c.tag, path, 0));
        EXPECT_EQ("three", ReadBackHost(c.stored, path, 0));
        // A further write of the same host leaves the file byte for byte.
        ProcessJYHostFromXML(c.tag.c_str(), path.c_str(), 0, 0, OneHost("three").get(), 0);
        EXPECT_EQ(saved, ReadFileBytes(path));
    }
}

TEST(ClassificationLookup, LongTagsKeepTheirClassificationsApart) {
    // Two tags longer than the 63 bytes a classification's texts hold, alike in those 63
    // bytes (a double quote among them) and different behind them, each with a part that a
    // save changes: one classification each, whatever the order of writes, in a new file
    // that goes from the root "ITEM" to the ordinary form.
    const std::string common = Repeat('L', 60) + "q\"z";  // 63 bytes
    const std::string first = common + "-one\"";
    const std::string second = common + "-two\x81";
    const std::string storedCommon = Repeat('L', 60) + "q'z";
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("long.xml");
    ProcessJYHostFromXML(first.c_str(), path.c_str(), 0, 0, OneHost("first-1").get(), 0);
    ProcessJYHostFromXML(second.c_str(), path.c_str(), 0, 0, OneHost("second-1").get(), 0);
    ProcessJYHostFromXML(first.c_str(), path.c_str(), 0, 0, OneHost("first-2").get(), 0);
    ProcessJYHostFromXML(second.c_str(), path.c_str(), 0, 0, OneHost("second-2").get(), 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(2u, Count(text, "QsTag=")) << text;
    EXPECT_EQ(1u, Count(text, "QsTag=\"" + storedCommon + "-one'\""));
    EXPECT_EQ(1u, Count(text, "QsTag=\"" + storedCommon + "-two?\""));
    EXPECT_EQ(2u, Count(text, "ClassificationName=\"" + storedCommon + "\""));
    EXPECT_EQ(1u, Count(text, "<ProfileOfSystem>"));
    EXPECT_EQ("first-2", ReadBackHost(first, path, 0));
    EXPECT_EQ("second-2", ReadBackHost(second, path, 0));
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
