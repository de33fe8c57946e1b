// The parser: the shapes it takes and the texts it refuses, the tree it replaces, the
// caller's text left as it was, round trips of generated and hand-built trees, a million
// levels of nesting, and the fuzzers' inputs.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/common/config_generator.h"
#include "litexml/xml_document.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

using testkit::Describe;
using testkit::ParseText;
using testkit::WriteTree;

struct ParseCase {
    const char* text;
    int result;
    const char* tree;  // Describe() of the tree after a successful parse
};

TEST(XmlParserTest, AcceptedShapes) {
    const ParseCase kCases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"1\" b='2'><E/></R>", 1,
         "xml#0{version=1.0,encoding=UTF-8} R#2{a=1,b=2}[E#1]"},
        {"<R></R>", 1, "R#2"},
        {"<R/>", 1, "R#1"},
        {"<R>  text  </R>", 1, "R#2['text']"},
        {"<R>\t inner  words \r\n</R>", 1, "R#2['inner  words']"},
        {"<R> \r\n\t </R>", 1, "R#2"},
        {"<R>a<E/>b</R>", 1, "R#2['a' E#1 'b']"},
        {"<A><B><C>t</C></B><D/></A>", 1, "A#2[B#2[C#2['t']] D#1]"},
        {"<R v=\"&amp;&#x41;\">&lt;x&gt; &amp;</R>", 1, "R#2{v=&amp;&#x41;}['&lt;x&gt; &amp;']"},
        {"<R a='say \"hi\"' b=\"it's\" c=\"l1\r\nl2 <x> /?=\"/>", 1,
         "R#1{a=say \"hi\",b=it's,c=l1\r\nl2 <x> /?=}"},
        {"<R a=\"\"/>", 1, "R#1{a=}"},
        {"<ITEM></item>", 1, "ITEM#2"},
        {"<  R  a = \"1\"\r\n\tb\t=\t'2' ></  R  >", 1, "R#2{a=1,b=2}"},
        {"<R\ta=\"1\"/>", 1, "R#1{a=1}"},
        {"<R a=\"1\"b=\"2\"/>", 1, "R#1{a=1,b=2}"},
        {"<R a=\"1\" a=\"2\"/>", 1, "R#1{a=1,a=2}"},
        {"<? pi  x=\"1\" ?>", 1, "pi#0{x=1}"},
        {"<?a?><R/><?b?>", 1, "a#0 R#1 b#0"},
        {"<R><?inner?></R>", 1, "R#2[inner#0]"},
        {"<a:b x:y=\"1\" \xD6\xD0=\"\xCE\xC4\"/>", 1, "a:b#1{x:y=1,\xD6\xD0=\xCE\xC4}"},
        {"<R!/>", 1, "R!#1"},
        {"", 1, ""},
        {" \r\n\t ", 1, ""},
        {"<?xml version=\"1.0\"?>", 1, "xml#0{version=1.0}"},
        // Several top-level elements merge into the root element, which takes the last name;
        // one that holds children stays an element with children.
        {"<A><x/></A><X/>", 1, "X#2[x#1]"},
        {"<A/><B/>", 1, "B#1"},
        {"<A/><B><y/></B>", 1, "B#2[y#1]"},
        {"<A><x/></A><B><y/></B><C/>", 1, "C#2[x#1 y#1]"},
        {"<A a=\"1\"><x/></A><X b=\"2\"/>", 1, "X#2{b=2,a=1}[x#1]"},
        {"<?p?><A><x/></A><?q?><B/><?r?><C/><?s?>", 1, "p#0 C#2[x#1] q#0 r#0 s#0"},
    };
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(c.result, ParseText(doc, c.text));
        EXPECT_EQ(c.tree, Describe(doc));
    }
}

TEST(XmlParserTest, RejectedTexts) {
    // clang-format off
    const char* const kCases[] = {
        // text at the top level, or text without a following tag
        "text", "<R/>x", "<R></R>x", "x<R/>", "<R>abc",
        // end tags
        "<R></", "<R></  ", "<R></>", "<R></ >", "<R></R", "</R>", "<R></S>", "<R></R S>",
        "<A><B></A></B>",
        // names of tags and instructions
        "<>", "< >", "<?>", "<? ?>", "<R", "<R\n/>", "<R\r\na=\"1\"/>", "<?pi\n?>", "<=/>",
        // attributes
        "<R a\n=\"1\"/>", "<R a", "<R a \"1\"/>", "<R a=1/>", "<R a=\"1/>", "<R a='1\"/>",
        "<R a=/>", "<R a", "<R a=", "<R a=\"",
        // how a tag ends
        "<?pi/>", "<?pi>", "<R?>", "<R/ >", "<R \"x\"/>", "<R !>", "<R", "<R/", "<?pi?",
        // comments, CDATA, document types
        "<!-- c -->", "<R><!-- c --></R>", "<![CDATA[x]]>", "<!DOCTYPE r>",
        // unclosed elements
        "<R>", "<R><E></R>", "<A><B/>",
    };
    // clang-format on
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(0, ParseText(doc, text));
    }
}

TEST(XmlParserTest, StoresCodePageAndVersionAlsoOnFailure) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    std::vector<char> bad = {'<', 'R', '>', '\0'};
    EXPECT_EQ(0, doc.Parse(bad.data(), 936, 1.5f));
    EXPECT_EQ(936, doc.GetFileCodePage());
    EXPECT_EQ(1.5f, doc.GetVersion());
    // The nodes read so far stay; Clear then gives the root element read from the text.
    EXPECT_STREQ("R", doc.GetRootName());
    doc.Clear();
    EXPECT_EQ("R#2", Describe(doc));
    EXPECT_EQ(0, doc.Parse(nullptr, 0, 1.0f));
    EXPECT_EQ(0, doc.GetFileCodePage());
}

TEST(XmlParserTest, ParseReplacesTheWholeTree) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(1, ParseText(doc, "<?xml v=\"1\"?><Old a=\"1\"><C/></Old>"));
    ASSERT_EQ(1, ParseText(doc, "<New/>"));
    EXPECT_EQ("New#1", Describe(doc));
    EXPECT_STREQ("New", doc.GetRootName());
    ASSERT_EQ(1, ParseText(doc, ""));
    EXPECT_EQ("", Describe(doc));
}

// A parsed tree's names, values and texts stay in the text it parsed. They must read the
// same through changes that hand them from record to record, replace them, or remove the
// records they came from, and go only with the tree's last node.
TEST(XmlParserTest, ParsedTextsSurviveTheChangesMadeAfterwards) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    const std::string text =
        "<R a=\"a value longer than sixteen bytes\" b=\"x\">"
        "<C n=\"1\">the text of C</C><D/></R>";
    ASSERT_EQ(1, doc.LoadFromMemory(text.data(), static_cast<int>(text.size())));
    XmlNode* root = doc.GetRootElement();
    XmlNode* c = doc.FindChild(root, "C");
    XmlNode* d = doc.FindChild(root, "D");
    ASSERT_EQ(1, doc.SetAttribute(root, "b", doc.GetAttribute(root, "a")));
    ASSERT_EQ(1, doc.SetAttribute(root, "a", "short"));
    ASSERT_EQ(1, doc.SetAttribute(d, "t", doc.GetNodeText(c)));
    ASSERT_EQ(1, doc.SetNodeText(c, doc.GetAttribute(c, "n")));
    XmlAttribute* b = doc.FindAttribute(root, "b");
    ASSERT_EQ(1, doc.FillAttribute(b, doc.GetAttributeName(b), doc.GetAttributeValue(b)));
    EXPECT_EQ(
        "R#2{a=short,b=a value longer than sixteen bytes}[C#2{n=1}['1'] D#1{t=the text of C}]",
        Describe(doc));
    ASSERT_EQ(1, doc.RemoveNode(c));
    EXPECT_EQ("R#2{a=short,b=a value longer than sixteen bytes}[D#1{t=the text of C}]",
              Describe(doc));
    // The last node goes: the tree makes its root element anew, by the name it read.
    ASSERT_EQ(1, doc.RemoveNode(doc.GetRootElement()));
    EXPECT_EQ("R#2", Describe(doc));
    ASSERT_EQ(1, doc.SetAttribute(doc.GetRootElement(), "k", "v"));
    ASSERT_EQ(1, doc.LoadFromMemory(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ("R#2{a=a value longer than sixteen bytes,b=x}[C#2{n=1}['the text of C'] D#1]",
              Describe(doc));
}

// Parse reads a copy: the caller's text is left as it was, also when the parse fails.
TEST(XmlParserTest, ParseLeavesTheCallersTextAsItWas) {
    const char* const kTexts[] = {"<R a=\"1\"><E>t</E></R>", "<R a=\"1\"><E>t</R>"};
    for (const char* original : kTexts) {
        SCOPED_TRACE(original);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        std::vector<char> text(original, original + std::strlen(original) + 1);
        doc.Parse(text.data(), 936, 1.0f);
        EXPECT_STREQ(original, text.data());
    }
}

struct Shape {
    int classifications;
    int records;
    bool declaration;
};

TEST(XmlParserTest, GeneratedDocumentsRoundTrip) {
    const Shape kShapes[] = {
        {0, 0, true}, {1, 0, false}, {1, 1, true}, {3, 7, true}, {2, 40, false}};
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.classifications) + "x" + std::to_string(s.records));
        bench::ConfigShape shape;
        shape.classifications = s.classifications;
        shape.recordsPerSection = s.records;
        shape.declaration = s.declaration;
        const std::string text = bench::GenerateConfigDocument(shape);

        XmlDocument first("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, ParseText(first, text));
        const std::string written = WriteTree(first);
        // The generator writes the writer's layout: the text comes back byte for byte.
        EXPECT_EQ(text, written);
        XmlDocument second("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, ParseText(second, written));
        EXPECT_EQ(Describe(first), Describe(second));
        EXPECT_EQ(written, WriteTree(second));
    }
}

TEST(XmlParserTest, HandBuiltTreesReadBackAsWritten) {
    // Trees the parser would not give as they stand: quotes, long values, loose text.
    XmlDocument doc("Root", 936, 65001);
    XmlNode* root = doc.GetRootElement();
    doc.SetAttribute(root, "q", "a \"quoted\" value");
    doc.SetAttribute(root, "long", std::string(5000, 'v').c_str());
    XmlNode* text = doc.AddChild(root, "Text", kXmlElement, kXmlAddDefault);
    doc.SetNodeText(text, "inner \"text\" &>");
    // After the text: a line of its own.
    doc.AddChild(text, "After", kXmlEmptyElement, kXmlAddDefault);
    XmlNode* empty = doc.AddChild(root, "EmptyText", kXmlElement, kXmlAddDefault);
    doc.SetNodeText(empty, "");
    doc.AddChild(root, "Childless", kXmlElement, kXmlAddDefault);
    doc.MakePath("xml", kXmlInstruction, kXmlAddFirst);

    const std::string written = WriteTree(doc);
    XmlDocument back("Root", 936, 65001);
    ASSERT_EQ(1, ParseText(back, written));
    EXPECT_EQ("xml#0 Root#2{q=a 'quoted' value,long=" + std::string(5000, 'v') +
                  "}[Text#2['inner 'text' &>' After#1] EmptyText#1 Childless#1]",
              Describe(back));
    EXPECT_EQ(written, WriteTree(back));
}

// "<a>" n times, then "</a>" n times.
std::string NestedText(int depth) {
    std::string text;
    text.reserve(static_cast<size_t>(depth) * 7);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// What the writer gives for levels [from, depth) of such a document, written from level
// `from` at indentation depth `from`; only the first `limit` bytes of it.
std::string ExpectedNested(int from, int depth, size_t limit = std::string::npos) {
    std::string out;
    auto tabs = [](int d) { return std::string(static_cast<size_t>(d < 259 ? d : 259), '\t'); };
    for (int d = from; d < depth - 1 && out.size() < limit; ++d)
        out += tabs(d) + "<a>\r\n";
    if (out.size() < limit)
        out += tabs(depth - 1) + "<a/>\r\n";
    for (int d = depth - 2; d >= from && out.size() < limit; --d)
        out += tabs(d) + "</a>\r\n";
    return out.substr(0, limit);
}

TEST(XmlParserTest, MillionLevelsDeepParseWriteAndDestroy) {
    const int kDepth = 1000000;
    {
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, ParseText(doc, NestedText(kDepth)));
        XmlNode* root = doc.GetRootElement();

        // The full length, measured, against the layout's formula.
        int64_t expected = 0;
        for (int d = 0; d < kDepth - 1; ++d)
            expected += 2 * (d < 259 ? d : 259) + 5 + 6;
        expected += 259 + 6;
        int count = 0;
        doc.WriteNode(root, nullptr, 0, &count, 0);
        EXPECT_EQ(expected, count);

        // The beginning of the text, written into a buffer too small for the rest.
        const int kPrefix = 1 << 20;
        std::string prefix(kPrefix, '\0');
        int written = 0;
        doc.WriteNode(root, &prefix[0], kPrefix, &written, 0);
        EXPECT_EQ(expected, written);
        EXPECT_EQ(ExpectedNested(0, kDepth, kPrefix), prefix);

        // The deepest thousand levels, written whole.
        XmlNode* deep = root;
        const int kFrom = kDepth - 1000;
        for (int d = 0; d < kFrom; ++d)
            deep = doc.GetFirstChild(deep);
        EXPECT_EQ(ExpectedNested(kFrom, kDepth), testkit::WriteOne(doc, deep, kFrom));

        // Removing a deep subtree leaves its parent without children.
        XmlNode* above = doc.GetParent(deep);
        EXPECT_EQ(1, doc.RemoveNode(deep));
        EXPECT_EQ(nullptr, doc.GetFirstChild(above));
        EXPECT_EQ(ExpectedNested(kFrom - 1, kFrom), testkit::WriteOne(doc, above, kFrom - 1));
    }  // destroyed here with 999,000 levels left
    {
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, ParseText(doc, NestedText(kDepth)));
        EXPECT_EQ(1, doc.RemoveNode(XmlTree::kWholeTree));
        EXPECT_EQ("", Describe(doc));
    }
}

// Every input the fuzzer was seeded with or has found: whatever parses writes out, reads
// back as the same tree and writes the same text again.
TEST(XmlParserTest, FuzzInputsKeepTheRoundTrip) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* sub : {"corpus/xml_parse", "regressions/xml_parse"}) {
        const fs::path dir = fs::path(VELMORA_FUZZ_DATA) / sub;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            text.resize(std::strlen(text.c_str()));
            XmlDocument doc("ProfileOfSystem", 936, 65001);
            ++files;
            if (ParseText(doc, text) != 1)
                continue;
            const std::string written = WriteTree(doc);
            XmlDocument back("ProfileOfSystem", 936, 65001);
            ASSERT_EQ(1, ParseText(back, written));
            EXPECT_EQ(testkit::DescribeAsWritten(doc), Describe(back));
            // Texts that follow each other come back as one, written on one line; from
            // there on the text stays.
            const std::string again = WriteTree(back);
            if (!testkit::HasAdjacentTexts(doc)) {
                EXPECT_EQ(written, again);
            }
            XmlDocument third("ProfileOfSystem", 936, 65001);
            ASSERT_EQ(1, ParseText(third, again));
            EXPECT_EQ(again, WriteTree(third));
        }
    }
    EXPECT_LT(0, files);
}

}  // namespace
}  // namespace velmora
