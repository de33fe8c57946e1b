// Document watermark: the canonical text (lines, order, what is left out), the growth and
// cutting rules of its buffer, the result and output rules, and very deep subtrees.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "crypto/md5.h"
#include "litexml/xml_tree.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"
#include "velmora/settings.h"

using namespace velmora;
using velmora::testkit::TestRandom;

namespace {

// The canonical text that AppendWatermarkText builds from an absent buffer.
struct CanonicalText {
    std::string text;
    int capacity;
};

CanonicalText TextOf(XmlTree& tree, XmlNode* node, int withAttributes) {
    char* text = nullptr;
    int capacity = 0;
    int length = 0;
    tree.AppendWatermarkText(node, &text, &capacity, &length, withAttributes);
    CanonicalText result{std::string(text != nullptr ? text : "", static_cast<size_t>(length)),
                         capacity};
    std::free(text);
    return result;
}

// The watermark of a canonical text: whole blocks enciphered under the key, then MD5.
std::string WatermarkOf(std::string text) {
    const BlowfishCipher cipher(reinterpret_cast<const unsigned char*>(VELMORA_WATERMARK_KEY),
                                VELMORA_WATERMARK_KEY_LENGTH);
    const unsigned int whole = static_cast<unsigned int>(text.size()) / 8 * 8;
    cipher.Encrypt(reinterpret_cast<unsigned char*>(&text[0]), whole);
    char hex[33];
    Md5Hex(reinterpret_cast<const unsigned char*>(text.data()),
           static_cast<unsigned int>(text.size()), hex);
    return hex;
}

std::string Compute(XmlTree& tree, const char* path, int withAttributes) {
    char out[260];
    EXPECT_EQ(1, tree.ComputeWatermark(path, out, sizeof out, withAttributes));
    return out;
}

bool DeliveredKey() { return std::strcmp(VELMORA_WATERMARK_KEY, "k7Rq-Velmora-wm-2026") == 0; }

// Element A with the text 1, holding an empty element B with the attribute k="v".
XmlNode* BuildSmallTree(XmlTree& tree) {
    XmlNode* a = tree.GetRootElement();
    EXPECT_EQ(1, tree.SetNodeText(a, "1"));
    XmlNode* b = tree.AddChild(a, "B", kXmlEmptyElement, kXmlAddDefault);
    EXPECT_EQ(1, tree.SetAttribute(b, "k", "v"));
    return a;
}

// The recursive description of the canonical text, without buffer limits.
void ReferenceText(XmlTree& tree, XmlNode* node, int withAttributes, std::string* out) {
    if (tree.GetNodeType(node) == kXmlText) {
        return;
    }
    const char* name = tree.GetNodeName(node);
    const char* value = tree.GetNodeText(node);
    *out += std::string("<") + (name ? name : "") + ":" + (value ? value : "") + ">\r\n";
    if (withAttributes) {
        for (XmlAttribute* a = tree.GetFirstAttribute(node); a; a = tree.GetNextAttribute(a)) {
            *out += std::string("<") + tree.GetAttributeName(a) + ":" + tree.GetAttributeValue(a) +
                    ">\r\n";
        }
    }
    for (XmlNode* c = tree.GetFirstChild(node); c; c = tree.GetNextSibling(c)) {
        ReferenceText(tree, c, withAttributes, out);
    }
}

}  // namespace

TEST(WatermarkTest, CanonicalTextWithAndWithoutAttributes) {
    XmlTree tree("A");
    XmlNode* a = BuildSmallTree(tree);

    const CanonicalText with = TextOf(tree, a, 1);
    EXPECT_EQ("<A:1>\r\n<B:>\r\n<k:v>\r\n", with.text);  // 20 characters: 16 enciphered
    EXPECT_EQ(10240, with.capacity);
    const CanonicalText without = TextOf(tree, a, 0);
    EXPECT_EQ("<A:1>\r\n<B:>\r\n", without.text);  // 13 characters: 8 enciphered

    EXPECT_EQ(WatermarkOf(with.text), Compute(tree, "A", 1));
    EXPECT_EQ(WatermarkOf(without.text), Compute(tree, "//", 0));
    if (DeliveredKey()) {
        // Computed independently with OpenSSL's Blowfish (halves reversed) and MD5.
        EXPECT_EQ("ae3cc61365c5d050269bbc7ac248d000", Compute(tree, "A", 1));
        EXPECT_EQ("1d5f6898ff155961e2136b0f8c0e7ba4", Compute(tree, "A", 0));
    }
}

TEST(WatermarkTest, AttributesInStoredOrderBeforeChildren) {
    XmlTree tree("E");
    XmlNode* e = tree.GetRootElement();
    tree.SetAttribute(e, "z", "1");
    tree.SetAttribute(e, "a", "2");
    XmlNode* c = tree.AddChild(e, "C", kXmlElement, kXmlAddDefault);
    tree.SetAttribute(c, "c", "3");
    tree.AddChild(c, "D", kXmlEmptyElement, kXmlAddDefault);
    tree.AddChild(e, "F", kXmlEmptyElement, kXmlAddDefault);
    EXPECT_EQ("<E:>\r\n<z:1>\r\n<a:2>\r\n<C:>\r\n<c:3>\r\n<D:>\r\n<F:>\r\n",
              TextOf(tree, e, 1).text);

    // An attribute that was inserted but never filled has null name and value: both empty.
    XmlNode* f = tree.FindPath("E/F");
    ASSERT_NE(nullptr, tree.InsertAttribute(f, nullptr));
    EXPECT_EQ("<F:>\r\n<:>\r\n", TextOf(tree, f, 1).text);
}

TEST(WatermarkTest, OnlyALeadingTextChildCounts) {
    XmlTree tree("P");
    XmlNode* p = tree.GetRootElement();
    XmlNode* q = tree.AddChild(p, "Q", kXmlEmptyElement, kXmlAddDefault);
    tree.InsertNode(p, q, "tail", 4, kXmlText);  // text after an element
    XmlNode* r = tree.AddChild(p, "R", kXmlElement, kXmlAddDefault);
    tree.SetNodeText(r, "lead");
    XmlNode* s = tree.AddChild(r, "S", kXmlEmptyElement, kXmlAddDefault);
    tree.InsertNode(r, s, "more", 4, kXmlText);  // a second text child
    EXPECT_EQ("<P:>\r\n<Q:>\r\n<R:lead>\r\n<S:>\r\n", TextOf(tree, p, 1).text);

    // A start node that is a text node gives the empty text.
    char out[33];
    EXPECT_EQ(1, tree.ComputeWatermark("P/R/lead", out, sizeof out, 1));
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", out);
}

TEST(WatermarkTest, InstructionsCountOnlyInsideTheSubtree) {
    XmlTree tree("ProfileOfSystem");
    XmlNode* root = BuildSmallTree(tree);
    tree.SetAttribute(root, "Version", "2");
    const std::string before = Compute(tree, "ProfileOfSystem", 1);

    // The stored watermark lies outside the root element and never enters its own value.
    ASSERT_EQ(1, tree.SetPathAttribute("watermark", "value", before.c_str()));
    ASSERT_NE(nullptr, tree.FindPath("watermark"));
    EXPECT_EQ(before, Compute(tree, "ProfileOfSystem", 1));
    ASSERT_EQ(1, tree.SetPathAttribute("watermark", "value", "changed"));
    EXPECT_EQ(before, Compute(tree, "ProfileOfSystem", 1));

    // Any change inside the root element changes it.
    tree.SetAttribute(root, "Version", "3");
    EXPECT_NE(before, Compute(tree, "ProfileOfSystem", 1));

    // An instruction inside the subtree gives a line like an element.
    XmlNode* pi = tree.AddChild(root, "pi", kXmlInstruction, kXmlAddDefault);
    tree.SetAttribute(pi, "x", "y");
    EXPECT_EQ("<ProfileOfSystem:1>\r\n<Version:3>\r\n<B:>\r\n<k:v>\r\n<pi:>\r\n<x:y>\r\n",
              TextOf(tree, root, 1).text);
}

// Attribute lines never grow the buffer: at the 10240-byte step an attribute line is cut,
// the ones after it vanish, and the next node line grows the buffer again.
TEST(WatermarkTest, AttributeLineIsCutAtTheGrowthStep) {
    XmlTree tree("A");
    XmlNode* a = tree.GetRootElement();
    const std::string value(10229, 'w');  // node line of 10235 bytes leaves a room of 5
    tree.SetNodeText(a, value.c_str());
    tree.SetAttribute(a, "k", "vvvv");
    tree.SetAttribute(a, "x", "y");
    XmlNode* b = tree.AddChild(a, "B", kXmlEmptyElement, kXmlAddDefault);
    tree.SetAttribute(b, "m", "n");

    const CanonicalText text = TextOf(tree, a, 1);
    const std::string expected = "<A:" + value + ">\r\n" + "<k:v" + "<B:>\r\n<m:n>\r\n";
    EXPECT_EQ(expected, text.text);
    EXPECT_EQ(20480, text.capacity);
    EXPECT_EQ(WatermarkOf(expected), Compute(tree, "A", 1));

    // A buffer that always grows would give another watermark.
    std::string uncut;
    ReferenceText(tree, a, 1, &uncut);
    EXPECT_NE(uncut, text.text);
    EXPECT_NE(WatermarkOf(uncut), Compute(tree, "A", 1));
}

TEST(WatermarkTest, NodeLineLargerThanTheStepGrowsByItsNeed) {
    XmlTree tree("A");
    XmlNode* a = tree.GetRootElement();
    const std::string value(20000, 'w');
    tree.SetNodeText(a, value.c_str());
    tree.SetAttribute(a, "k", "v");  // no room left for it
    tree.AddChild(a, "B", kXmlEmptyElement, kXmlAddDefault);
    const CanonicalText text = TextOf(tree, a, 1);
    EXPECT_EQ("<A:" + value + ">\r\n<B:>\r\n", text.text);
    EXPECT_EQ(20007 + 10240, text.capacity);
}

TEST(WatermarkTest, MissingPathAndOutputSizes) {
    XmlTree tree("A");
    BuildSmallTree(tree);
    const std::string full = Compute(tree, "A", 1);
    ASSERT_EQ(32u, full.size());

    char out[40];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(0, tree.ComputeWatermark("A/Missing", out, sizeof out, 1));
    EXPECT_EQ(std::string(40, '\0'), std::string(out, 40));
    EXPECT_EQ(0, tree.ComputeWatermark(nullptr, out, sizeof out, 1));

    struct SizeCase {
        int outSize;
        size_t digits;
    };
    for (const SizeCase& c :
         {SizeCase{40, 32}, SizeCase{33, 32}, SizeCase{32, 31}, SizeCase{10, 9}, SizeCase{1, 0}}) {
        SCOPED_TRACE("outSize " + std::to_string(c.outSize));
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(1, tree.ComputeWatermark("A", out, c.outSize, 1));
        EXPECT_EQ(full.substr(0, c.digits), std::string(out));
        for (int i = static_cast<int>(c.digits); i < c.outSize; ++i)
            EXPECT_EQ('\0', out[i]);
        for (int i = c.outSize; i < 40; ++i)
            EXPECT_EQ('x', out[i]);
    }
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(1, tree.ComputeWatermark("A", out, 0, 1));
    EXPECT_EQ(1, tree.ComputeWatermark("A", nullptr, 33, 1));
    EXPECT_EQ(std::string(40, 'x'), std::string(out, 40));
}

// The walk follows the links of the tree, not the machine stack, and gives the text of the
// recursive description.
TEST(WatermarkTest, WalkMatchesTheRecursiveDescriptionOnRandomTrees) {
    TestRandom random(65);
    for (int trial = 0; trial < 100; ++trial) {
        XmlTree tree("R");
        std::vector<XmlNode*> elements{tree.GetRootElement()};
        for (int i = 0; i < 60; ++i) {
            XmlNode* parent = elements[random.Next() % elements.size()];
            const std::string name = "n" + std::to_string(i);
            switch (random.Next() % 4) {
            case 0:
                tree.InsertNode(parent, tree.LastChildOf(parent), name.c_str(),
                                static_cast<int>(name.size()), kXmlText);
                break;
            case 1: tree.SetAttribute(parent, name.c_str(), "v"); break;
            case 2:
                tree.AddChild(parent, name.c_str(), kXmlInstruction,
                              kXmlAddAlways | kXmlAddDefault);
                break;
            default:
                elements.push_back(tree.AddChild(parent, name.c_str(), kXmlElement,
                                                 kXmlAddAlways | kXmlAddDefault));
                break;
            }
        }
        for (XmlNode* start : {elements[0], elements[elements.size() / 2], elements.back()}) {
            for (int withAttributes : {0, 1}) {
                std::string expected;
                ReferenceText(tree, start, withAttributes, &expected);
                ASSERT_EQ(expected, TextOf(tree, start, withAttributes).text) << "trial " << trial;
            }
        }
    }
}

TEST(WatermarkTest, MillionDeepSubtreeDoesNotOverflowTheStack) {
    const int kDepth = 1000000;
    XmlTree tree("Deep");
    XmlNode* node = tree.GetRootElement();
    for (int i = 0; i < kDepth; ++i) {
        node = tree.AddChild(node, "d", kXmlElement, kXmlAddDefault);
        ASSERT_NE(nullptr, node);
    }
    tree.SetAttribute(node, "end", "1");

    std::string expected = "<Deep:>\r\n";
    expected.reserve(expected.size() + 7u * kDepth + 16);
    for (int i = 0; i < kDepth; ++i)
        expected += "<d:>\r\n";
    expected += "<end:1>\r\n";
    EXPECT_EQ(WatermarkOf(expected), Compute(tree, "Deep", 1));
}
