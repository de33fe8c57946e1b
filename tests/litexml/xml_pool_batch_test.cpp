// Parsing takes the tree's records from its pools a run at a time. The pools must end up
// handing out the same records in the same order as when the same tree is built one call
// at a time: the same places in the pool blocks, before and after a document is replaced.
// The parsed tree's texts stay in the text it keeps, so its string pool is compared on a
// tree built by hand inside a batch.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"
#include "litexml/xml_document.h"

namespace velmora {
namespace {

const char kText[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<R a=\"1\" bb=\"22\">\r\n"
    "\t<C x=\"a value longer than fifteen bytes\"/>\r\n"
    "\t<C y=\"2\">text</C>\r\n"
    "</R>\r\n";

// The same tree through the tree operations, in the parser's order.
void BuildByHand(XmlDocument& doc) {
    doc.RemoveNode(XmlTree::kWholeTree);
    XmlNode* decl = doc.InsertNode(nullptr, nullptr, "xml", 3, kXmlInstruction);
    doc.FillAttribute(doc.InsertAttribute(decl, nullptr), "version", "1.0");
    XmlNode* root = doc.InsertNode(nullptr, decl, "R", 1, kXmlOpenElement);
    XmlAttribute* a = doc.InsertAttribute(root, nullptr);
    doc.FillAttribute(a, "a", "1");
    doc.FillAttribute(doc.InsertAttribute(root, a), "bb", "22");
    doc.SetNodeType(root, kXmlElement);
    XmlNode* c1 = doc.InsertNode(root, nullptr, "C", 1, kXmlOpenElement);
    doc.FillAttribute(doc.InsertAttribute(c1, nullptr), "x", "a value longer than fifteen bytes");
    doc.SetNodeType(c1, kXmlEmptyElement);
    XmlNode* c2 = doc.InsertNode(root, c1, "C", 1, kXmlOpenElement);
    doc.FillAttribute(doc.InsertAttribute(c2, nullptr), "y", "2");
    doc.SetNodeType(c2, kXmlElement);
    doc.InsertNode(c2, nullptr, "text", 4, kXmlText);
}

void Parse(XmlDocument& doc) {
    std::vector<char> text(kText, kText + sizeof(kText));
    ASSERT_EQ(1, doc.Parse(text.data(), 65001, 1.0f));
}

// Where every record and pooled string of the tree lies, in document order, and where the
// next record of each pool would lie, as offsets from the lowest address of each pool.
std::vector<std::string> Layout(XmlDocument& doc) {
    std::vector<uintptr_t> places[3];  // nodes, attributes, pooled strings
    auto string = [&](XmlTextRef ref) {
        // The texts the tree made of up to 15 bytes are string-pool blocks.
        if (XmlTree::IsOwnedText(ref) && std::strlen(doc.TextOf(ref)) < 16)
            places[2].push_back(reinterpret_cast<uintptr_t>(doc.TextOf(ref)));
    };
    std::vector<XmlNode*> stack;
    for (XmlNode* n = doc.GetFirstChild(nullptr); n != nullptr; n = doc.GetNextSibling(n))
        stack.insert(stack.begin(), n);
    while (!stack.empty()) {
        XmlNode* n = stack.back();
        stack.pop_back();
        places[0].push_back(reinterpret_cast<uintptr_t>(n));
        string(n->name);
        for (XmlAttribute* a = n->pFirstAttribute; a != nullptr; a = a->pNext) {
            places[1].push_back(reinterpret_cast<uintptr_t>(a));
            string(a->name);
            string(a->value);
        }
        std::vector<XmlNode*> children;
        for (XmlNode* c = n->pFirstChild; c != nullptr; c = c->pNext)
            children.insert(children.begin(), c);
        stack.insert(stack.end(), children.begin(), children.end());
    }
    BlockPool* pools[3] = {doc.GetNodePool(), doc.GetAttributePool(), doc.GetStringPool()};
    std::vector<void*> next;
    for (int i = 0; i < 3; ++i) {
        next.push_back(pools[i]->Alloc());
        places[i].push_back(reinterpret_cast<uintptr_t>(next.back()));
    }
    std::vector<std::string> layout;
    for (int i = 0; i < 3; ++i) {
        uintptr_t low = places[i][0];
        for (uintptr_t p : places[i])
            low = p < low ? p : low;
        std::string line;
        for (uintptr_t p : places[i])
            line += std::to_string(p - low) + " ";
        layout.push_back(line);
    }
    for (size_t i = 0; i < 3; ++i)
        pools[i]->Free(next[i]);
    return layout;
}

TEST(XmlPoolBatchTest, ParsedTreeLiesWhereOneCallAtATimePutsIt) {
    XmlDocument parsed("ProfileOfSystem", 936, 65001);
    XmlDocument built("ProfileOfSystem", 936, 65001);
    XmlDocument batched("ProfileOfSystem", 936, 65001);
    // Round 1 fills fresh pool blocks; later rounds follow a tree emptied whole, whose
    // pools start again at their first block.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Parse(parsed);
        BuildByHand(built);
        {
            XmlTree::PoolBatch batch(&batched);
            BuildByHand(batched);
        }
        const std::vector<std::string> a = Layout(parsed);
        const std::vector<std::string> b = Layout(built);
        const std::vector<std::string> c = Layout(batched);
        EXPECT_EQ(b[0], a[0]) << "nodes";
        EXPECT_EQ(b[1], a[1]) << "attributes";
        EXPECT_EQ("0 ", a[2]) << "the parsed texts take no string-pool block";
        EXPECT_EQ(b, c) << "built in a batch";
        EXPECT_EQ(1, parsed.GetNodePool()->GetBlockCount());
    }
}

}  // namespace
}  // namespace velmora
