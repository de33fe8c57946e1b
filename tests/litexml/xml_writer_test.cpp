// The writer: the configuration layout, text children, quotes, indentation and long lines,
// and a measuring pass that matches the writing one, with short buffers filled completely.
#include <cstring>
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
using testkit::WriteOne;
using testkit::WriteTree;

TEST(XmlWriterTest, ConfigurationLayout) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    // The constructor has already made the root element, yet both instructions must come out ahead
    // of it, with the declaration before the watermark.
    XmlNode* decl = doc.MakePath("xml", kXmlInstruction, kXmlAddFirst);
    doc.SetAttribute(decl, "version", "1.0");
    doc.SetAttribute(decl, "encoding", "UTF-8");
    ASSERT_NE(nullptr, doc.MakePath("watermark", kXmlInstruction, kXmlAddDefault));
    ASSERT_EQ(1, doc.SetPathAttribute("watermark", "value", "0123456789abcdef0123456789abcdef"));
    // The expected text shows where this path lands: Classification becomes a child of the root,
    // one tab in, and not a second top-level node.
    XmlNode* cls = doc.MakePath("//Classification", kXmlElement, kXmlAddDefault);
    XmlNode* item = doc.AddChild(cls, "ITEM", kXmlElement, kXmlAddAlways | kXmlAddDefault);
    doc.SetAttribute(item, "ClassificationName", "Demo");
    doc.SetAttribute(item, "QsTag", "QS1");
    // Lines end in CRLF, the last one included, and a node gets one tab for each level below the
    // top. ITEM has attributes but no children, so it closes itself.
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<?watermark value=\"0123456789abcdef0123456789abcdef\"?>\r\n"
        "<ProfileOfSystem>\r\n"
        "\t<Classification>\r\n"
        "\t\t<ITEM ClassificationName=\"Demo\" QsTag=\"QS1\"/>\r\n"
        "\t</Classification>\r\n"
        "</ProfileOfSystem>\r\n",
        WriteTree(doc));
}

TEST(XmlWriterTest, TextChildRules) {
    struct Case {
        const char* text;
        const char* written;
    };
    // An element whose only child is text stays on one line with it. A second child of whatever
    // kind moves the text to an indented line of its own, as for B, while C inside it keeps t3
    // inline. An element parsed from an empty pair of tags is written self-closed.
    const Case kCases[] = {
        {"<R>abc</R>", "<R>abc</R>\r\n"},
        // Text with other children: every child on a line of its own, in order.
        {"<R a=\"1\">abc<E/>def</R>", "<R a=\"1\">\r\n\tabc\r\n\t<E/>\r\n\tdef\r\n</R>\r\n"},
        {"<R><E/>abc</R>", "<R>\r\n\t<E/>\r\n\tabc\r\n</R>\r\n"},
        {"<R>abc<E/></R>", "<R>\r\n\tabc\r\n\t<E/>\r\n</R>\r\n"},
        {"<A>t1<B>t2<C>t3</C></B>t\"4\"<D/></A>",
         "<A>\r\n\tt1\r\n\t<B>\r\n\t\tt2\r\n\t\t<C>t3</C>\r\n\t</B>\r\n\tt'4'\r\n\t<D/>\r\n</A>\r\n"},
        {"<R></R>", "<R/>\r\n"},
        {"<R><?pi a=\"1\"?><E></E></R>", "<R>\r\n\t<?pi a=\"1\"?>\r\n\t<E/>\r\n</R>\r\n"},
        {"<R>a &amp; b &lt;c&gt;</R>", "<R>a &amp; b &lt;c&gt;</R>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc("R", 936, 65001);
        ASSERT_EQ(1, ParseText(doc, c.text));
        const std::string written = WriteTree(doc);
        EXPECT_EQ(c.written, written);
        // Read back, the text gives the same tree.
        XmlDocument back("R", 936, 65001);
        ASSERT_EQ(1, ParseText(back, written));
        // The writer turns t"4" into t'4', so the tree read back holds single quotes where the
        // source had double ones. The source tree is therefore described as written, not as
        // stored.
        EXPECT_EQ(testkit::DescribeAsWritten(doc), Describe(back));
    }
    // Built by hand: an empty first text before another child, an empty element that was
    // given text, a text node written on its own.
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    XmlNode* emptyText = t.AddChild(root, "EmptyText", kXmlElement, kXmlAddDefault);
    // The empty text still counts as a child: it takes a line holding just its two tabs, and After
    // follows on the next line.
    t.SetNodeText(emptyText, "");
    t.AddChild(emptyText, "After", kXmlEmptyElement, kXmlAddDefault);
    XmlNode* leaf = t.AddChild(root, "Leaf", kXmlEmptyElement, kXmlAddDefault);
    // The node kind decides here, not the children: an element of the empty kind is written as a
    // self-closed tag and its text is dropped.
    t.SetNodeText(leaf, "ignored");
    EXPECT_EQ(
        "<R>\r\n\t<EmptyText>\r\n\t\t\r\n\t\t<After/>\r\n\t</EmptyText>\r\n\t<Leaf/>\r\n</R>\r\n",
        WriteTree(t));
    // Text is written by the element that holds it, so WriteNode on the text node itself gives
    // nothing.
    EXPECT_EQ("", WriteOne(t, t.GetFirstChild(leaf)));
}

TEST(XmlWriterTest, DoubleQuotesBecomeSingleQuotes) {
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    // Only the double quote is replaced, since it would end the attribute value early. The angle
    // brackets and the ampersand go out exactly as they were set, without escaping.
    t.SetAttribute(root, "v", "say \"hi\" <b> & 'c'");
    // Names of attributes and elements go through the same replacement as values and texts.
    t.SetAttribute(root, "n\"m", "x");
    t.SetNodeText(t.AddChild(root, "T\"", kXmlElement, kXmlAddDefault), "\"quoted\"");
    EXPECT_EQ("<R v=\"say 'hi' <b> & 'c'\" n'm=\"x\">\r\n\t<T'>'quoted'</T'>\r\n</R>\r\n",
              WriteTree(t));
}

TEST(XmlWriterTest, IndentationStopsAt259Tabs) {
    struct Case {
        int depth;
        int tabs;
    };
    // The tab count is the depth held between 0 and 259: 260 and 300 both give 259 tabs, and -3
    // gives none.
    const Case kCases[] = {{0, 0}, {1, 1}, {258, 258}, {259, 259}, {260, 259}, {300, 259}, {-3, 0}};
    XmlTree t("R");
    XmlNode* e = t.AddChild(t.GetRootElement(), "E", kXmlEmptyElement, kXmlAddDefault);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(std::string(static_cast<size_t>(c.tabs), '\t') + "<E/>\r\n",
                  WriteOne(t, e, c.depth));
    }
    // A real node 300 levels down.
    XmlTree deep("R");
    XmlNode* n = deep.GetRootElement();
    // The root is at depth 0 and each pass goes one level down, so the last L sits at depth 300.
    // It alone has no child, which makes it the one line written as a self-closed tag.
    for (int i = 0; i < 300; ++i)
        n = deep.AddChild(n, "L", kXmlElement, kXmlAddAlways);
    const std::string text = WriteTree(deep);
    const std::string line = std::string(259, '\t') + "<L/>\r\n";
    // The CRLF in front anchors the match at the start of a line. Without it, 259 tabs would also
    // be found at the end of a longer run of tabs.
    EXPECT_NE(std::string::npos, text.find("\r\n" + line));
}

TEST(XmlWriterTest, LongLinesAreWrittenWhole) {
    XmlDocument doc("R", 936, 65001);
    XmlNode* root = doc.GetRootElement();
    std::string value;
    // Counting numbers make the value differ along its length, so a lost, repeated or swapped
    // piece shows up, which a run of one letter would reveal only by its length. The loop may
    // overshoot 5000 and the resize trims it.
    for (int i = 0; value.size() < 5000; ++i)
        value += std::to_string(i) + ",";
    value.resize(5000);
    const std::string name(3000, 'N');
    const std::string text(4000, 't');
    XmlNode* e = doc.AddChild(root, name.c_str(), kXmlElement, kXmlAddDefault);
    doc.SetAttribute(e, "big", value.c_str());
    // A short attribute behind the long one shows that writing goes on correctly after the long
    // value.
    doc.SetAttribute(e, "after", "1");
    doc.SetNodeText(doc.AddChild(root, "T", kXmlElement, kXmlAddDefault), text.c_str());
    doc.AddChild(root, "Last", kXmlEmptyElement, kXmlAddDefault);

    const std::string written = WriteTree(doc);
    EXPECT_EQ("<R>\r\n\t<" + name + " big=\"" + value + "\" after=\"1\"/>\r\n\t<T>" + text +
                  "</T>\r\n\t<Last/>\r\n</R>\r\n",
              written);
    // Reading the text back shows that the parser takes names, values and texts of these lengths
    // whole as well.
    XmlDocument back("R", 936, 65001);
    ASSERT_EQ(1, ParseText(back, written));
    XmlNode* e2 = back.FindChild(back.GetRootElement(), name.c_str());
    ASSERT_NE(nullptr, e2);
    EXPECT_EQ(value, back.GetAttribute(e2, "big"));
    EXPECT_STREQ("1", back.GetAttribute(e2, "after"));
    EXPECT_EQ(text, back.GetNodeText(back.FindChild(back.GetRootElement(), "T")));
}

TEST(XmlWriterTest, MeasuringMatchesWritingAndShortBuffersFillCompletely) {
    bench::ConfigShape shape;
    shape.classifications = 2;
    shape.recordsPerSection = 5;
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(1, ParseText(doc, bench::GenerateConfigDocument(shape)));
    const std::string full = WriteTree(doc);
    int measured = 0;
    // A null parent gives the first top-level node. The count is not reset between siblings, so it
    // adds up to the length of the whole document.
    for (XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
        doc.WriteNode(n, nullptr, 0, &measured, 0);
    EXPECT_EQ(static_cast<int>(full.size()), measured);

    const int total = measured;
    // The capacities cover no room, one byte, cuts inside the text, one byte short and an exact
    // fit.
    for (int capacity : {0, 1, 37, total / 2, total - 1, total}) {
        SCOPED_TRACE(capacity);
        // The 16 spare bytes let a write past the full length show up as a changed '#' instead of
        // running off the vector.
        std::vector<char> buf(static_cast<size_t>(total) + 16, '#');
        int count = 0;
        for (XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
            doc.WriteNode(n, buf.data(), capacity, &count, 0);
        // The count keeps growing after the buffer is full, so a caller with too little room still
        // learns the full length.
        EXPECT_EQ(total, count);
        EXPECT_EQ(full.substr(0, static_cast<size_t>(capacity)),
                  std::string(buf.data(), static_cast<size_t>(capacity)));
        const size_t written = static_cast<size_t>(capacity);
        // The bytes behind the capacity must be untouched, which also rules out a terminating
        // zero.
        EXPECT_EQ(std::string(buf.size() - written, '#'),
                  std::string(buf.data() + written, buf.size() - written));
    }
}

// Every cut point through short and long names, values and texts with quotes in them,
// and counts that start inside, before and past the buffer.
TEST(XmlWriterTest, CutsAnywhereAndCountsFromAnyStart) {
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    XmlNode* e = t.AddChild(root, "Item", kXmlElement, kXmlAddDefault);
    // The quotes sit in a short value, a long value and a text, so cuts fall before, on and after
    // a replaced character in each.
    t.SetAttribute(e, "q", "a\"b");
    t.SetAttribute(e, "long", "a value of more than \"sixteen\" bytes, quoted \"twice\"");
    t.SetNodeText(e, "text with a \" in it and long enough");
    t.AddChild(root, "Empty", kXmlEmptyElement, kXmlAddDefault);
    int total = 0;
    t.WriteNode(root, nullptr, 0, &total, 0);
    std::vector<char> full(static_cast<size_t>(total));
    int count = 0;
    t.WriteNode(root, full.data(), total, &count, 0);
    ASSERT_EQ(total, count);
    const std::string text(full.begin(), full.end());
    EXPECT_NE(std::string::npos, text.find("q=\"a'b\""));
    EXPECT_NE(std::string::npos,
              text.find("long=\"a value of more than 'sixteen' bytes, quoted 'twice'\""));
    EXPECT_NE(std::string::npos, text.find(">text with a ' in it and long enough</Item>"));

    // For each capacity the output must be the same prefix of the full text. A cut never changes
    // the bytes before it.
    for (int capacity = 0; capacity <= total; ++capacity) {
        std::vector<char> buf(static_cast<size_t>(total) + 4, '#');
        int n = 0;
        t.WriteNode(root, buf.data(), capacity, &n, 0);
        ASSERT_EQ(total, n) << capacity;
        ASSERT_EQ(0, std::memcmp(full.data(), buf.data(), static_cast<size_t>(capacity)))
            << capacity;
        const size_t written = static_cast<size_t>(capacity);
        ASSERT_EQ(std::string(buf.size() - written, '#'),
                  std::string(buf.data() + written, buf.size() - written))
            << capacity;
    }
    struct Start {
        int count;
        int capacity;
        int expected;
        bool writes;
    };
    // Only the first row passes a buffer; the others just count. In the last row 15 more bytes
    // reach the largest int and the text is longer than that, so the count stays at 0x7FFFFFFF
    // instead of wrapping to a negative value.
    const Start starts[] = {
        {5, total + 5, total + 5, true},              // appends at offset 5
        {-3, total, total - 3, false},                // a negative count writes nothing
        {total, total, 2 * total, false},             // already full
        {0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, false},  // the count stops at the largest int
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.count);
        std::vector<char> buf(static_cast<size_t>(total) + 8, '#');
        int n = s.count;
        t.WriteNode(root, s.writes ? buf.data() : nullptr, s.capacity, &n, 0);
        EXPECT_EQ(s.expected, n);
        if (s.writes) {
            // The buffer is filled from the starting count, so the first byte of the text is at
            // index 5.
            EXPECT_EQ(0,
                      std::memcmp(full.data(), buf.data() + s.count, static_cast<size_t>(total)));
        }
    }
    // A buffer with a negative or past-the-end count is not touched.
    for (int start : {-3, total}) {
        std::vector<char> buf(static_cast<size_t>(total) + 8, '#');
        int n = start;
        t.WriteNode(root, buf.data(), total, &n, 0);
        EXPECT_EQ(std::string(buf.size(), '#'), std::string(buf.data(), buf.size())) << start;
    }
}

TEST(XmlWriterTest, AppendTextAndQuoteSafeCopy) {
    struct AppendCase {
        int capacity;
        int start;
        const char* text;
        int length;
        const char* buffer;
        int count;
    };
    // The count grows by the whole length even if only part fits: from 6 with capacity 8, two
    // bytes are copied and the count becomes 9. A zero or negative length changes neither the
    // buffer nor the count.
    const AppendCase kAppend[] = {
        {8, 0, "abc", 3, "abc#####", 3},  {8, 6, "abc", 3, "######ab", 9},
        {8, 8, "abc", 3, "########", 11}, {8, 9, "abc", 3, "########", 12},
        {8, 2, "abc", 0, "########", 2},  {8, 2, "abc", -4, "########", 2},
    };
    for (const AppendCase& c : kAppend) {
        SCOPED_TRACE(std::to_string(c.capacity) + "/" + std::to_string(c.start));
        // The ninth byte is the literal's own terminator. It lies outside the capacity of 8, so
        // AppendText must leave it alone for the string comparison to work.
        char buf[9] = "########";
        int count = c.start;
        XmlTree::AppendText(buf, c.capacity, &count, c.text, c.length);
        EXPECT_STREQ(c.buffer, buf);
        EXPECT_EQ(c.count, count);
        int measured = c.start;
        XmlTree::AppendText(nullptr, c.capacity, &measured, c.text, c.length);
        EXPECT_EQ(c.count, measured);
    }

    struct QuoteCase {
        int size;
        const char* text;
        const char* out;
    };
    // The size includes the terminator, so size 4 keeps three characters and size 1 gives an empty
    // string. A null text is copied as an empty one.
    const QuoteCase kQuote[] = {
        {16, "a\"b\"c", "a'b'c"}, {4, "a\"b\"c", "a'b"}, {1, "abc", ""},
        {16, nullptr, ""},        {16, "<&>", "<&>"},
    };
    for (const QuoteCase& c : kQuote) {
        char out[16];
        std::memset(out, '#', sizeof(out));
        // Both sides are pointers, so this checks that the function returns its output buffer; the
        // next line compares the contents.
        EXPECT_EQ(out, XmlTree::QuoteSafeCopy(out, c.size, c.text));
        EXPECT_STREQ(c.out, out);
    }
    // With size 0 there is no room even for the terminator, so nothing may be written.
    char untouched[4] = "xyz";
    XmlTree::QuoteSafeCopy(untouched, 0, "abc");
    EXPECT_STREQ("xyz", untouched);
}

// A loaded document is saved in one pass into a buffer sized from the text it was loaded
// from. Whatever it became since (the same, a little or much larger, emptied), stored as it
// stands or converted, it gives the bytes of the save that measures the text first.
TEST(XmlWriterTest, SaveAfterALoadGivesTheMeasuredSaveWhateverTheDocumentBecame) {
    struct Form {
        const char* text;  // in the file's encoding
        int filePage;      // the file code page the load finds: 0 stores the text as it stands
    };
    const Form kForms[] = {
        {"<ProfileOfSystem>\r\n\t<Classification>\r\n\t\t<ITEM QsTag=\"QS1\" "
         "Name=\"\xD6\xD0\xCE\xC4\"/>\r\n\t</Classification>\r\n</ProfileOfSystem>\r\n",
         0},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n\t<Classification>"
         "\r\n\t\t<ITEM QsTag=\"QS1\" Name=\"\xE4\xB8\xAD\xE6\x96\x87\"/>\r\n"
         "\t</Classification>\r\n</ProfileOfSystem>\r\n",
         65001},
    };
    struct Case {
        const char* label;
        int attributes;  // added to the root, about 40 bytes each; -1: its children removed
    };
    const Case kCases[] = {
        {"as loaded", 0}, {"grown within the room", 20}, {"grown past it", 400}, {"emptied", -1}};
    for (const Form& form : kForms) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.label) + ", file code page " +
                         std::to_string(form.filePage));
            XmlDocument doc("ProfileOfSystem", 936, 65001);
            ASSERT_EQ(1, doc.LoadFromMemory(form.text, static_cast<int>(std::strlen(form.text))));
            ASSERT_EQ(form.filePage, doc.GetFileCodePage());
            ASSERT_GT(doc.GetKeptTextSize(), 0u);
            XmlNode* root = doc.GetRootElement();
            if (c.attributes < 0)
                doc.RemoveChildren(root, "Classification");
            for (int i = 0; i < c.attributes; ++i) {
                const std::string key = "Key" + std::to_string(i);
                ASSERT_EQ(
                    1, doc.SetAttribute(root, key.c_str(), "a value of some thirty bytes\xB0\xA1"));
            }
            unsigned char* block = nullptr;
            int length = 0;
            ASSERT_EQ(XmlSaveStatus::kSaved, doc.SaveToBlock(&block, &length, false));
            const std::string once(reinterpret_cast<const char*>(block),
                                   static_cast<size_t>(length));
            delete[] block;

            int size = 0;
            ASSERT_EQ(XmlSaveStatus::kSaved, doc.SaveToMemoryWithStatus(nullptr, 0, &size));
            std::vector<char> measured(static_cast<size_t>(size));
            ASSERT_EQ(XmlSaveStatus::kSaved,
                      doc.SaveToMemoryWithStatus(measured.data(), size, &length));
            EXPECT_EQ(std::string(measured.data(), static_cast<size_t>(length)), once);
        }
    }
}

}  // namespace
}  // namespace velmora
