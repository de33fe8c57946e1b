// Copies of subtrees within one tree: every node type and attribute in order, and a deep
// subtree copied without recursion.
#include "brokercfg/node_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "litexml/xml_document.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

using testkit::ParseText;

// One line per node of the subtree in document order: depth, type, name and attributes
// (a missing name or value as "(null)"). Walks the links, not the stack.
std::vector<std::string> Outline(XmlTree& tree, XmlNode* top) {
    std::vector<std::string> lines;
    XmlNode* node = top;
    int depth = 0;
    while (node != nullptr) {
        std::string line =
            std::to_string(depth) + " " + std::to_string(tree.GetNodeType(node)) + " ";
        const char* name = tree.GetNodeName(node);
        line += name != nullptr ? name : "(null)";
        for (XmlAttribute* a = tree.GetFirstAttribute(node); a != nullptr;
             a = tree.GetNextAttribute(a)) {
            const char* key = tree.GetAttributeName(a);
            const char* value = tree.GetAttributeValue(a);
            line += std::string(" ") + (key != nullptr ? key : "(null)") + "=" +
                    (value != nullptr ? value : "(null)");
        }
        lines.push_back(line);
        if (XmlNode* child = tree.GetFirstChild(node)) {
            node = child;
            ++depth;
            continue;
        }
        while (node != nullptr && node != top && tree.GetNextSibling(node) == nullptr) {
            node = tree.GetParent(node);
            --depth;
        }
        node = (node == nullptr || node == top) ? nullptr : tree.GetNextSibling(node);
    }
    return lines;
}

TEST(NodeCopyTest, SubtreeCopyHoldsEveryNodeTypeAndAttributeInOrder) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(
        1,
        ParseText(
            doc,
            "<ProfileOfSystem><From k=\"1\" k=\"2\" e=\"\">lead"
            "<Empty a=\"x\"/><Open></Open><?pi p=\"q\"?>"
            "<Deep><D1><D2 z='say \"z\"'/></D1>inner</Deep>tail</From><To t=\"1\"/></ProfileOfSystem>"));
    XmlNode* from = doc.FindPath("//From");
    XmlNode* to = doc.FindPath("//To");
    ASSERT_NE(nullptr, from);
    ASSERT_NE(nullptr, to);
    // An attribute without name and value, as InsertAttribute leaves one.
    XmlAttribute* last = doc.GetFirstAttribute(from);
    while (doc.GetNextAttribute(last) != nullptr)
        last = doc.GetNextAttribute(last);
    ASSERT_NE(nullptr, doc.InsertAttribute(from, last));
    const std::vector<std::string> before = Outline(doc, from);

    XmlNode* copy = AppendSubtreeCopy(doc, from, to);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(to, doc.GetParent(copy));
    EXPECT_EQ(copy, doc.GetFirstChild(to));
    EXPECT_EQ(nullptr, doc.GetNextSibling(copy));
    EXPECT_EQ(before, Outline(doc, copy));
    EXPECT_EQ(before, Outline(doc, from));  // the original is unchanged
    // The empty-element target became an element holding a child; the copy's own empty
    // elements stay empty elements.
    EXPECT_EQ(kXmlElement, doc.GetNodeType(to));

    // Attributes go behind the ones the target has.
    ASSERT_EQ(1, AppendAttributeCopies(doc, doc.FindPath("//From/Empty"), to));
    const std::vector<std::string> target = Outline(doc, to);
    EXPECT_EQ("0 2 To t=1 a=x", target.front());

    EXPECT_EQ(nullptr, AppendSubtreeCopy(doc, nullptr, to));
    EXPECT_EQ(nullptr, AppendSubtreeCopy(doc, from, nullptr));
}

TEST(NodeCopyTest, DeepSubtreeIsCopiedWithoutRecursion) {
    // Deep enough that one stack frame per level would overflow the machine stack.
    const int kDepth = 200000;
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    XmlNode* root = doc.GetRootElement();
    XmlNode* from = doc.AddChild(root, "From", kXmlElement, kXmlAddDefault);
    XmlNode* node = from;
    for (int i = 0; i < kDepth; ++i)
        node = doc.AddChild(node, "N", kXmlElement, kXmlAddDefault);
    doc.SetAttribute(node, "leaf", "yes");
    XmlNode* to = doc.AddChild(root, "To", kXmlElement, kXmlAddDefault);

    XmlNode* copy = AppendSubtreeCopy(doc, from, to);
    ASSERT_NE(nullptr, copy);
    int depth = 0;
    for (node = copy; doc.GetFirstChild(node) != nullptr; node = doc.GetFirstChild(node))
        ++depth;
    EXPECT_EQ(kDepth, depth);
    EXPECT_STREQ("yes", doc.GetAttribute(node, "leaf"));
}

}  // namespace
}  // namespace velmora
