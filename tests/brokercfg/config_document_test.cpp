// The configuration document's operations: choosing the plain file or its encrypted twin,
// finding and adding classifications (also without a Classification element), the stored
// form of an attribute text, a store that keeps what it does not own, and the watermark of
// an encrypted save.
#include "brokercfg/config_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "broker_test_util.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/text.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

using testkit::ParseText;
using testkit::WriteOne;

using brokertest::FixturePath;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;

// Turns a missing attribute into "(none)", so that a failed comparison prints readable text and an
// absent attribute differs from one that is present but empty.
std::string Attr(XmlDocument& doc, XmlNode* node, const char* name) {
    const char* value = doc.GetAttribute(node, name);
    return value != nullptr ? value : "(none)";
}

// A null parent addresses the top level of the document, where instructions stand beside the root
// element. The result of NameEquals is added as a number, so the count relies on it being 1 for a
// match and 0 otherwise.
int CountTopLevel(XmlDocument& doc, const char* name) {
    int n = 0;
    for (XmlNode* node = doc.GetFirstChild(nullptr); node != nullptr;
         node = doc.GetNextSibling(node))
        n += NameEquals(doc.GetNodeName(node), name);
    return n;
}

TEST(ResolveConfigPathTest, ChoosesTheEncryptedTwinWhenAskedOrPresent) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    WriteFileBytes(folder.File("broker.xmb"), "x");
    std::filesystem::create_directory(folder.File("dir.xmb"));
    struct Case {
        std::string name;
        int useXmb;
        std::string path;
        int encrypted;
    };
    const Case kCases[] = {
        {folder.File("broker.XML"), 0, folder.File("broker.xmb"), 1},
        {folder.File("broker.xml"), 1, folder.File("broker.xmb"), 1},
        {folder.File("only.xml"), 0, folder.File("only.xml"), 0},
        {folder.File("only.XmL"), 1, folder.File("only.xmb"), 1},
        {folder.File("broker.xmb"), 1, folder.File("broker.xmb"), 0},  // read as plain text
        {folder.File("dir.xml"), 0, folder.File("dir.xml"), 0},        // a folder is no twin
        {folder.File("broker.txt"), 1, folder.File("broker.txt"), 0},
        {"xml", 1, "xml", 0},
        {".xml", 1, ".xmb", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name + " bUseXmb=" + std::to_string(c.useXmb));
        OwnedText path;
        ASSERT_TRUE(path.Assign("stale"));
        EXPECT_EQ(c.encrypted, ResolveConfigPath(c.name.c_str(), c.useXmb, path,
                                                 platform::DefaultServices().files));
        ASSERT_TRUE(path.IsSet());
        EXPECT_EQ(c.path, path.Get());
        EXPECT_EQ(c.path.size(), path.GetLength());
    }
    OwnedText path;
    ASSERT_TRUE(path.Assign("stale"));
    EXPECT_EQ(0, ResolveConfigPath(nullptr, 1, path, platform::DefaultServices().files));
    ASSERT_TRUE(path.IsSet());
    EXPECT_STREQ("", path.Get());

    EXPECT_EQ(
        1, ConfigFileExists(folder.File("broker.xmb").c_str(), platform::DefaultServices().files));
    EXPECT_EQ(0,
              ConfigFileExists(folder.File("dir.xmb").c_str(), platform::DefaultServices().files));
    EXPECT_EQ(0,
              ConfigFileExists(folder.File("none.xmb").c_str(), platform::DefaultServices().files));
    EXPECT_EQ(0, ConfigFileExists(nullptr, platform::DefaultServices().files));
}

// ABC and abc are the same tag when case is ignored, so the order of the items decides. The Other
// element carries the tag as well, to show that the element name counts too.
const char kTwoTags[] =
    "<ProfileOfSystem><Classification>"
    "<ITEM ClassificationName=\"one\" QsTag=\"ABC\"/>"
    "<Other QsTag=\"abc\"/>"
    "<ITEM ClassificationName=\"two\" QsTag=\"abc\"/>"
    "<ITEM ClassificationName=\"three\" QsTag=\"Xyz\"/>"
    "</Classification></ProfileOfSystem>";

TEST(FindClassificationTest, MatchesTheTagIgnoringAsciiCaseFirstItemWins) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, ParseText(doc, kTwoTags));
    struct Case {
        const char* tag;
        const char* name;  // null: not found
    };
    // Both spellings of abc lead to "one", the first in document order. The tag is not trimmed, so
    // "XYZ " with its trailing space finds nothing, and neither does an empty or null tag.
    const Case kCases[] = {{"abc", "one"}, {"ABC", "one"},    {"xyz", "three"},  {"XYZ ", nullptr},
                           {"", nullptr},  {"nope", nullptr}, {nullptr, nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag != nullptr ? c.tag : "(null)");
        XmlNode* node = FindClassification(doc, c.tag);
        if (c.name == nullptr) {
            EXPECT_EQ(nullptr, node);
        } else {
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(c.name, Attr(doc, node, "ClassificationName"));
        }
    }
}

TEST(FindClassificationTest, WithoutAClassificationElementATopLevelItemIsFound) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    // The item is itself the root element here, so the search has to look at the top level when
    // there is no container.
    ASSERT_EQ(1, ParseText(doc, "<ITEM ClassificationName=\"T\" QsTag=\"T\"><Site/></ITEM>"));
    XmlNode* node = FindClassification(doc, "t");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(doc.GetRootElement(), node);
}

TEST(AddClassificationTest, AppendsTheLastItemWithNameAndTagSetToTheTag) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, ParseText(doc, kTwoTags));
    XmlNode* node = AddClassification(doc, "NEW");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, doc.GetNextSibling(node));
    EXPECT_EQ(doc.FindPath("//Classification"), doc.GetParent(node));
    // The order of the attributes is part of the expectation: ClassificationName first, QsTag
    // second and nothing after them.
    XmlAttribute* first = doc.GetFirstAttribute(node);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("ClassificationName", doc.GetAttributeName(first));
    EXPECT_STREQ("NEW", doc.GetAttributeValue(first));
    ASSERT_NE(nullptr, doc.GetNextAttribute(first));
    EXPECT_STREQ("QsTag", doc.GetAttributeName(doc.GetNextAttribute(first)));
    EXPECT_EQ(nullptr, doc.GetNextAttribute(doc.GetNextAttribute(first)));
    EXPECT_EQ(node, FindClassification(doc, "new"));
    EXPECT_EQ(nullptr, AddClassification(doc, nullptr));
}

TEST(AddClassificationTest, WithoutAClassificationElementTheRootBecomesTheItem) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    // A document that has parsed nothing already owns a root element. Adding reuses that node and
    // renames it, so the pointer taken here must equal the one returned.
    XmlNode* root = doc.GetRootElement();
    XmlNode* node = AddClassification(doc, "T");
    EXPECT_EQ(root, node);
    EXPECT_STREQ("ITEM", doc.GetNodeName(node));
    EXPECT_EQ(nullptr, doc.GetNextSibling(node));
    EXPECT_EQ(node, FindClassification(doc, "T"));
}

TEST(StoredAttributeTextTest, QuotesAlwaysAndBytesThatAreNotGbkInUnicodeForms) {
    struct Case {
        int fileCodePage;
        const char* text;
        const char* stored;
    };
    const Case kCases[] = {
        {65001, "plain", "plain"},
        {65001, "say \"hi\"", "say 'hi'"},
        {65001, "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},  // GBK characters pass
        {65001, "end\x81", "end?"},                       // a lead byte without its trail
        {65001,
         "\x81"
         "1\x81 <",
         "?1? <"},                   // lead bytes before ASCII below 0x40
        {-1, "q\"\xFE", "q'?"},      // UTF-16
        {65000, "q\"\xFE", "q'?"},   // UTF-7
        {936, "q\"\xFE", "q'\xFE"},  // GBK files keep the bytes
        {0, "q\"\xFE", "q'\xFE"},
        {65001, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.fileCodePage) + " " + c.text);
        XmlDocument doc(kConfigRootName, 936, c.fileCodePage);
        OwnedText stored;
        ASSERT_EQ(StoredForm::kKnown, StoredAttributeText(doc, c.text, stored));
        EXPECT_STREQ(c.stored, stored.Get());
    }
    XmlDocument doc(kConfigRootName, 936, 65001);
    OwnedText stored;
    ASSERT_EQ(StoredForm::kKnown, StoredAttributeText(doc, nullptr, stored));
    EXPECT_STREQ("", stored.Get());
}

// A memory code page that no platform converts (12345 is none) gives a tag no stored form:
// that is told apart from memory that ran out, and the lookup finds the tag by itself alone.
TEST(StoredAttributeTextTest, ATextWithoutStoredFormIsNotOutOfMemory) {
    XmlDocument doc(kConfigRootName, 12345, 65001);
    ASSERT_EQ(1, doc.SetAttribute(AddClassification(doc, "A"), "Note", "n"));
    OwnedText stored;
    EXPECT_EQ(StoredForm::kUnknown, StoredAttributeText(doc, "B", stored));
    EXPECT_FALSE(stored.IsSet());
    int outOfMemory = -1;
    EXPECT_EQ(nullptr, FindClassification(doc, "B", &outOfMemory));
    EXPECT_EQ(0, outOfMemory);
    EXPECT_NE(nullptr, FindClassification(doc, "a", &outOfMemory));
    EXPECT_EQ(0, outOfMemory);
}

TEST(FindClassificationTest, ATagIsFoundByItsStoredFormWhenNotByItself) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, ParseText(doc,
                           "<ProfileOfSystem><Classification>"
                           "<ITEM ClassificationName=\"stored\" QsTag=\"a'b\"/>"
                           "<ITEM ClassificationName=\"exact\" QsTag='A\"B'/>"
                           "<ITEM ClassificationName=\"cut\" QsTag=\"x?\"/>"
                           "</Classification></ProfileOfSystem>"));
    struct Case {
        const char* tag;
        const char* name;  // null: not found
    };
    // The tag as given is tried before its stored form: a"b reaches "exact" although "stored",
    // which matches the converted a'b, comes earlier in the document. "x" with a lone 0x81 is
    // stored as "x?" and so finds "cut". The bytes 0x82 0x41 form a complete pair, stay unchanged,
    // and match nothing.
    const Case kCases[] = {{"a\"b", "exact"},
                           {"a'b", "stored"},
                           {"x\x81", "cut"},
                           {"x?", "cut"},
                           {"x\x82\x41", nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag);
        XmlNode* node = FindClassification(doc, c.tag);
        if (c.name == nullptr) {
            EXPECT_EQ(nullptr, node);
        } else {
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(c.name, Attr(doc, node, "ClassificationName"));
        }
    }
}

TEST(AddClassificationTest, ARootItemOfAnotherTagMovesWholeUnderClassification) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(
        1, ParseText(
               doc,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?watermark value=\"\"?>"
               "<Item ClassificationName=\"a\" QsTag=\"A\" Extra=\"1\" Extra=\"2\">note"
               "<Misc><Option SwapCombo=\"1\"/></Misc><?pi k=\"v\"?><Site><ITEM Name=\"h\"/></Site>"
               "<VipSite></VipSite></Item>"));
    XmlNode* root = doc.GetRootElement();
    // Written out before the call, because adding a second classification renames the root node
    // and strips its attributes.
    const std::string before = WriteOne(doc, root, 2);
    XmlNode* node = AddClassification(doc, "B");
    ASSERT_NE(nullptr, node);

    // Top level: the two instructions, then the root element, renamed and emptied of its
    // attributes, holding only the container.
    std::vector<std::string> top;
    // Each entry joins the node type and the name, so "0xml" is an instruction and
    // "2ProfileOfSystem" an element with content.
    for (XmlNode* n = doc.GetFirstChild(nullptr); n != nullptr; n = doc.GetNextSibling(n))
        top.push_back(std::to_string(doc.GetNodeType(n)) + doc.GetNodeName(n));
    EXPECT_EQ((std::vector<std::string>{"0xml", "0watermark", "2ProfileOfSystem"}), top);
    EXPECT_EQ(root, doc.GetRootElement());
    EXPECT_STREQ("ProfileOfSystem", doc.GetRootName());
    EXPECT_EQ(nullptr, doc.GetFirstAttribute(root));
    XmlNode* container = doc.FindPath("//Classification");
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(container, doc.GetFirstChild(root));
    EXPECT_EQ(nullptr, doc.GetNextSibling(container));

    // The old classification first, as it was; the new one behind it.
    XmlNode* moved = doc.GetFirstChild(container);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(node, doc.GetNextSibling(moved));
    EXPECT_EQ(nullptr, doc.GetNextSibling(node));
    // Comparing the written text covers what single lookups would miss: the repeated Extra
    // attribute, the text "note", the nested instruction, the order of the children and the
    // spelling "Item".
    EXPECT_EQ(before, WriteOne(doc, moved, 2));
    EXPECT_EQ(moved, FindClassification(doc, "a"));
    EXPECT_EQ(node, FindClassification(doc, "b"));
    EXPECT_EQ("B", Attr(doc, node, "QsTag"));

    // An empty-element root "ITEM" stays one; the root of the same tag is no other
    // classification and is taken as it is.
    XmlDocument empty(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, ParseText(empty, "<ITEM QsTag=\"A\"/>"));
    ASSERT_NE(nullptr, AddClassification(empty, "B"));
    XmlNode* kept = FindClassification(empty, "A");
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(kXmlEmptyElement, empty.GetNodeType(kept));
    EXPECT_EQ(nullptr, empty.GetFirstChild(kept));
    XmlDocument same(kConfigRootName, 936, 65001);
    ASSERT_EQ(1, ParseText(same, "<ITEM QsTag=\"A\"><Site/></ITEM>"));
    EXPECT_EQ(same.GetRootElement(), AddClassification(same, "a"));
    EXPECT_EQ(nullptr, same.FindPath("//Classification"));
}

TEST(ExchangeClassificationTest, StoringKeepsOtherChildrenOfASection) {
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(
        1,
        ParseText(
            doc,
            "<ProfileOfSystem><Classification><ITEM QsTag=\"A\"><Site>"
            "<ITEM Name=\"1\"/><ITEM Name=\"2\"/><Comment Text=\"keep\"/><ITEM Name=\"3\"/>"
            "<ITEM Name=\"4\"/><ITEM Name=\"5\"/></Site></ITEM></Classification></ProfileOfSystem>"));
    // The exchange starts in the loading direction, so the first call fills the block from the
    // node. The five ITEM children become list entries and the Comment between them does not.
    ProfileExchange px(&doc, 1, 0);
    XmlProfile item(&px, FindClassification(doc, "A"));
    ClassificationBlock block;
    ASSERT_EQ(1, ExchangeClassification(item, block));
    ASSERT_EQ(5, block.listSite.GetCount());
    // Three new entries replace five, so an old ITEM left behind by storing would appear in the
    // list of children.
    block.listSite.RemoveAll();
    for (const char* name : {"x", "y", "z"})
        std::strcpy(block.listSite.AppendZeroed()->szName, name);
    // The same function now runs the other way and writes the block into the node it was read
    // from.
    px.SetLoading(0);
    ExchangeClassification(item, block);

    std::vector<std::string> children;
    for (XmlNode* n = doc.GetFirstChild(doc.FindPath("//Classification/ITEM/Site")); n != nullptr;
         n = doc.GetNextSibling(n))
        children.push_back(std::string(doc.GetNodeName(n)) + ":" + Attr(doc, n, "Name"));
    // Storing removes the old ITEM elements and puts the new ones behind whatever else the section
    // held, which is why Comment moves to the front.
    EXPECT_EQ((std::vector<std::string>{"Comment:(none)", "ITEM:x", "ITEM:y", "ITEM:z"}), children);
    // A stored classification has every element.
    for (const char* path :
         {"Misc/Option", "Site", "VipSite", "VipSite2", "LoginMode", "SecurityMode", "Branch"})
        EXPECT_NE(nullptr, doc.FindPath((std::string("//Classification/ITEM/") + path).c_str()))
            << path;
}

TEST(SaveConfigDocumentTest, EncryptedSavesKeepOneWatermarkOfTheRootElement) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("doc.xmb");
    {
        XmlDocument doc(kConfigRootName, 936, 65001);
        ASSERT_EQ(1, doc.LoadFile(FixturePath("write_base.xml").c_str(), nullptr,
                                  platform::DefaultServices().files));
        ASSERT_EQ(XmlSaveStatus::kSaved, SaveConfigDocument(doc, path.c_str(), 1, nullptr,
                                                            platform::DefaultServices().files));
    }
    for (int round = 0; round < 2; ++round) {
        XmlDocument doc(kConfigRootName, 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded, LoadConfigDocument(doc, path.c_str(), 1, nullptr,
                                                             platform::DefaultServices().files));
        doc.SetAttribute(FindClassification(doc, "B"), "Round", std::to_string(round).c_str());
        ASSERT_EQ(XmlSaveStatus::kSaved, SaveConfigDocument(doc, path.c_str(), 1, nullptr,
                                                            platform::DefaultServices().files));
    }
    XmlDocument doc(kConfigRootName, 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              LoadConfigDocument(doc, path.c_str(), 1, nullptr, platform::DefaultServices().files));
    EXPECT_EQ("1", Attr(doc, FindClassification(doc, "B"), "Round"));
    EXPECT_EQ(1, CountTopLevel(doc, "watermark"));
    // Instructions first: the declaration, then the watermark, then the root element.
    XmlNode* first = doc.GetFirstChild(nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("xml", doc.GetNodeName(first));
    XmlNode* mark = doc.GetNextSibling(first);
    ASSERT_NE(nullptr, mark);
    EXPECT_STREQ("watermark", doc.GetNodeName(mark));
    EXPECT_EQ(0, doc.GetNodeType(mark));
    char fresh[260] = {};
    ASSERT_EQ(1, doc.ComputeWatermark("ProfileOfSystem", fresh, 260, 1));
    EXPECT_EQ(32u, std::strlen(fresh));
    EXPECT_EQ(fresh, Attr(doc, mark, "value"));

    // Plain saves add no watermark; the encrypted file is not plain text.
    XmlDocument plain(kConfigRootName, 936, 65001);
    EXPECT_EQ(0, plain.LoadFile(path.c_str(), nullptr, platform::DefaultServices().files));
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              LoadConfigDocument(plain, FixturePath("write_base.xml").c_str(), 0, nullptr,
                                 platform::DefaultServices().files));
    ASSERT_EQ(XmlSaveStatus::kSaved,
              SaveConfigDocument(plain, folder.File("plain.xml").c_str(), 0, nullptr,
                                 platform::DefaultServices().files));
    XmlDocument again(kConfigRootName, 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              LoadConfigDocument(again, folder.File("plain.xml").c_str(), 0, nullptr,
                                 platform::DefaultServices().files));
    EXPECT_EQ(0, CountTopLevel(again, "watermark"));
}

TEST(SaveConfigDocumentTest, WithoutTheRootElementTheWatermarkIsEmpty) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    XmlDocument doc(kConfigRootName, 936, 65001);
    AddClassification(doc, "T");  // renames the root element to "ITEM"
    ASSERT_EQ(XmlSaveStatus::kSaved,
              SaveConfigDocument(doc, folder.File("new.xmb").c_str(), 1, nullptr,
                                 platform::DefaultServices().files));
    XmlDocument loaded(kConfigRootName, 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              LoadConfigDocument(loaded, folder.File("new.xmb").c_str(), 1, nullptr,
                                 platform::DefaultServices().files));
    XmlNode* mark = loaded.FindPath("watermark");
    ASSERT_NE(nullptr, mark);
    EXPECT_EQ("", Attr(loaded, mark, "value"));
    EXPECT_NE(nullptr, FindClassification(loaded, "T"));
}

}  // namespace
}  // namespace velmora
