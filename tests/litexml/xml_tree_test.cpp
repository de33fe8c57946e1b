// The tree's operations: the root element, adding children and paths, instructions, removals,
// attributes, node texts, the string pool, and the cached links under mixed operations.
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collection/block_pool.h"
#include "litexml/xml_document.h"
#include "support/verify.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

using testkit::Describe;
using testkit::ParseText;

// A document built from text, for tests that start from a known tree.
struct Fixture {
    // Parsing replaces the root element that this constructor call makes, so a text that holds
    // instructions alone leaves a document without a root element.
    XmlDocument doc{"ProfileOfSystem", 936, 65001};
    // A constructor cannot use the ASSERT macros, because they return from the function. A failed
    // parse is therefore recorded together with its text, and the test body still runs.
    explicit Fixture(const char* text) { EXPECT_EQ(1, ParseText(doc, text)) << text; }
};

// Collects reported messages through a plain function pointer plus a context pointer. The object
// is the context, so it has to outlive the reporter it is registered with.
struct CapturedReports {
    std::vector<std::string> messages;
    // Has to be static to match a callback without an object; the object comes back through the
    // context pointer. The text is copied into a std::string, so the message pointer need not stay
    // valid after the call.
    static void Capture(void* context, const char* message) {
        static_cast<CapturedReports*>(context)->messages.push_back(message);
    }
};

TEST(XmlTreeTest, NewTreeHoldsOneEmptyRootElement) {
    struct Case {
        const char* rootName;
        const char* expected;
    };
    // Declared before the table because the table keeps a pointer into this string.
    std::string longName(300, 'n');
    // A null root name falls back to "ROOT". The null in the expected column stands for a computed
    // value: 300 characters are cut to 255.
    const Case kCases[] = {
        {nullptr, "ROOT"}, {"ProfileOfSystem", "ProfileOfSystem"}, {longName.c_str(), nullptr}};
    for (const Case& c : kCases) {
        XmlTree tree(c.rootName);
        const std::string expected = c.expected ? c.expected : std::string(255, 'n');
        SCOPED_TRACE(expected.substr(0, 20));
        EXPECT_EQ(expected + "#2", Describe(tree));
        EXPECT_EQ(expected, tree.GetRootName());
        XmlNode* root = tree.GetRootElement();
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(root, tree.GetFirstChild(nullptr));
        // A path of just "//" has no segments and yields the root element itself.
        EXPECT_EQ(root, tree.FindPath("//"));
        EXPECT_EQ(nullptr, tree.GetNextSibling(root));
        EXPECT_EQ(nullptr, tree.GetParent(root));
    }
}

TEST(XmlTreeTest, TopLevelElementRenamesTheRootElement) {
    XmlTree tree(nullptr);
    // This pointer is compared after each step below: renaming has to keep the same node, because
    // callers may hold it.
    XmlNode* root = tree.GetRootElement();
    // Flag 8 (always create) is ignored at the top level.
    const int kFlags[] = {kXmlAddDefault, kXmlAddAlways | kXmlAddDefault};
    // The second pass adds a name that the root already has, with the always-create flag set, and
    // must still not produce a second element.
    for (int flags : kFlags) {
        EXPECT_EQ(root, tree.AddChild(nullptr, "ProfileOfSystem", kXmlElement, flags));
        EXPECT_STREQ("ProfileOfSystem", tree.GetRootName());
        EXPECT_EQ("ProfileOfSystem#2", Describe(tree));
    }
    // The parser's insertion renames the same way and keeps the type.
    EXPECT_EQ(root, tree.InsertNode(nullptr, nullptr, "Otherxxx", 5, kXmlOpenElement));
    // The length argument of 5 takes "Other" out of "Otherxxx"; the characters behind it are
    // ignored.
    EXPECT_STREQ("Other", tree.GetRootName());
    EXPECT_EQ("Other#2", Describe(tree));
    // An instruction at the top level is a new node behind the root element.
    XmlNode* pi = tree.AddChild(nullptr, "watermark", kXmlInstruction, kXmlAddDefault);
    ASSERT_NE(nullptr, pi);
    // AddChild appends the instruction at the end. MakePath differs: it places a new instruction
    // right after the leading ones.
    EXPECT_EQ("Other#2 watermark#0", Describe(tree));
    EXPECT_EQ(root, tree.GetRootElement());
    // A 300-byte name: root name and root element carry the first 255 bytes; still one root.
    const std::string longName(300, 'L');
    EXPECT_EQ(root, tree.AddChild(nullptr, longName.c_str(), kXmlElement, kXmlAddDefault));
    EXPECT_EQ(std::string(255, 'L'), tree.GetNodeName(root));
    // The second call passes 300 bytes while the stored name has 255. The mismatch in length must
    // not lead to another top-level element.
    EXPECT_EQ(root, tree.AddChild(nullptr, longName.c_str(), kXmlElement, kXmlAddDefault));
    EXPECT_EQ(root, tree.GetRootElement());
}

TEST(XmlTreeTest, AddChildFlagsAndRefusals) {
    Fixture f("<ProfileOfSystem><A k=\"v\"><B/></A><?pi?></ProfileOfSystem>");
    XmlTree& t = f.doc;
    XmlNode* root = t.GetRootElement();
    // Names match without regard to ASCII case, so "a" finds the element A.
    XmlNode* a = t.FindChild(root, "a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, t.AddChild(root, "A", kXmlElement, kXmlAddDefault));  // found, unchanged
    EXPECT_EQ("ProfileOfSystem#2[A#2{k=v}[B#1] pi#0]", Describe(t));
    // Found and cleared, type kept.
    EXPECT_EQ(a, t.AddChild(root, "A", kXmlEmptyElement, kXmlAddClear));
    // Clearing drops the attribute k and the child B. The type stays 2 although the call asked for
    // an empty element, because the type argument applies to new nodes.
    EXPECT_EQ("ProfileOfSystem#2[A#2 pi#0]", Describe(t));
    // Always a new one, last.
    XmlNode* second = t.AddChild(root, "A", kXmlEmptyElement, kXmlAddAlways | kXmlAddDefault);
    EXPECT_NE(a, second);
    XmlNode* front = t.AddChild(root, "F", kXmlElement, kXmlAddFirst | kXmlAddAlways);  // first
    // The added A has type 1, as requested, which tells it apart from the cleared A of type 2 in
    // the dump.
    EXPECT_EQ("ProfileOfSystem#2[F#2 A#2 pi#0 A#1]", Describe(t));
    // Below an instruction, below a text node, without a name: refused.
    EXPECT_EQ(nullptr, t.AddChild(t.FindChild(root, "pi"), "x", kXmlElement, kXmlAddDefault));
    // Gives F a text node as its first child, which the next call then uses as a parent that must
    // be refused.
    ASSERT_EQ(1, t.SetNodeText(front, "txt"));
    EXPECT_EQ(nullptr, t.AddChild(t.GetFirstChild(front), "x", kXmlElement, kXmlAddDefault));
    EXPECT_EQ(nullptr, t.AddChild(root, nullptr, kXmlElement, kXmlAddDefault));
    // A child below an empty element turns it into an element that holds children.
    ASSERT_NE(nullptr, t.AddChild(second, "C", kXmlEmptyElement, kXmlAddDefault));
    // The node was created with type 1, so this shows that adding C changed the type of the
    // parent.
    EXPECT_EQ(kXmlElement, t.GetNodeType(second));
}

TEST(XmlTreeTest, PathLookup) {
    Fixture f(
        "<?xml version=\"1.0\"?><ProfileOfSystem><Classification><ITEM QsTag=\"a\"/>"
        "</Classification><Other/></ProfileOfSystem>");
    XmlTree& t = f.doc;
    XmlNode* root = t.GetRootElement();
    XmlNode* cls = t.FindChild(root, "Classification");
    // Added by a call because markup text cannot carry a name with a space in it. The table below
    // needs it to show that blanks inside a segment count.
    XmlNode* spaced = t.AddChild(cls, "Class ification", kXmlEmptyElement, kXmlAddDefault);
    ASSERT_NE(nullptr, spaced);
    XmlNode* item = t.FindChild(cls, "ITEM");
    ASSERT_NE(nullptr, item);
    struct Case {
        const char* path;
        XmlNode* expected;
    };
    // Segments are trimmed of blanks and tabs, empty segments are skipped and case is ignored.
    // "//Classification//ITEM/" thus becomes Classification, then ITEM, searched from the root
    // element. The starting "//" is recognized behind leading blanks, but its two slashes must be
    // adjacent, so "/ /" does not count.
    const Case kCases[] = {
        {"//Classification", cls},
        {"  //  Classification  ", cls},
        {"\t//\tClassification\t", cls},
        {"///Classification", cls},
        {"//classification", cls},
        {"//Classification/item", item},
        {"//Classification//ITEM/", item},
        {"ProfileOfSystem/Classification/ITEM", item},
        {"PROFILEOFSYSTEM / Classification / ITEM ", item},
        {"Classification", nullptr},  // without "//" the first segment is top level
        {"//Classification/ITEM/none", nullptr},
        {"//Classification/ Class ification ", spaced},  // inner spaces stay in the name
        {"//Classification/Classification", nullptr},
        {"//", root},
        {"  //", root},
        {"/ /", nullptr},  // no segments, no "//": the top level
        {"", nullptr},
        {"xml", t.GetFirstChild(nullptr)},
        {nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(c.expected, t.FindPath(c.path));
    }
    // The caller's path is not changed.
    char path[] = " //Classification ";
    // Uses a writable array, so that trimming or cutting segments in place would show up in the
    // comparison that follows.
    EXPECT_EQ(cls, t.FindPath(path));
    EXPECT_STREQ(" //Classification ", path);
}

TEST(XmlTreeTest, DoubleSlashFallsBackToTopLevelWithoutRootElement) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(1, ParseText(doc, "<?a?><?b?>"));  // no element: no root
    EXPECT_EQ(nullptr, doc.GetRootElement());
    // The node b is the second top-level node. With no root element to start from, "//b" searches
    // the top level and finds it.
    EXPECT_EQ(doc.GetFirstChild(nullptr)->pNext, doc.FindPath("//b"));
    EXPECT_EQ(nullptr, doc.FindPath("//"));
}

TEST(XmlTreeTest, MakePathCreatesWhatIsMissing) {
    XmlTree t("ProfileOfSystem");
    XmlNode* root = t.GetRootElement();
    XmlNode* leaf = t.MakePath("//Misc/Option", kXmlEmptyElement, kXmlAddDefault);
    ASSERT_NE(nullptr, leaf);
    // Type 1 was asked for the whole path, yet Misc ends up as type 2 because it received Option;
    // the last segment alone keeps the requested type.
    EXPECT_EQ("ProfileOfSystem#2[Misc#2[Option#1]]", Describe(t));
    // Found, nothing created.
    EXPECT_EQ(leaf, t.MakePath("//misc/OPTION", kXmlEmptyElement, kXmlAddDefault));
    EXPECT_EQ("ProfileOfSystem#2[Misc#2[Option#1]]", Describe(t));
    // Below an existing element of type 1 nothing can be created.
    EXPECT_EQ(nullptr, t.MakePath("//Misc/Option/Deeper", kXmlElement, kXmlAddDefault));
    // The refused call must leave no partial path behind. AddChild behaves differently on an empty
    // element: it turns it into one that holds children.
    EXPECT_EQ("ProfileOfSystem#2[Misc#2[Option#1]]", Describe(t));
    // Bit 4 puts a new node first; path without "//" works from the top level.
    ASSERT_NE(nullptr, t.MakePath("//Early", kXmlElement, kXmlAddFirst));
    EXPECT_EQ("ProfileOfSystem#2[Early#2 Misc#2[Option#1]]", Describe(t));
    // Without "//" the first segment names a top-level node, here the existing root element, which
    // is returned as it is.
    EXPECT_EQ(root, t.MakePath("ProfileOfSystem", kXmlElement, kXmlAddDefault));
    EXPECT_EQ(nullptr, t.MakePath(nullptr, kXmlElement, kXmlAddDefault));
    // Every created node gets the type, except those that receive a created child.
    ASSERT_NE(nullptr, t.MakePath("//X/Y/Z", kXmlInstruction, kXmlAddDefault));
    // Type 0 goes after leading instructions, here to the front.
    EXPECT_EQ("ProfileOfSystem#2[X#2[Y#2[Z#0]] Early#2 Misc#2[Option#1]]", Describe(t));
}

TEST(XmlTreeTest, InstructionsGoAfterTheLeadingInstructions) {
    struct Case {
        const char* text;
        int flags;
        const char* expected;
    };
    // Leading instructions are those before the first element. In the second case xml and a are
    // leading and z is not, so watermark lands between a and R. With no leading instruction it
    // goes to the very front, and kXmlAddFirst puts it there even before xml.
    const Case kCases[] = {
        {"<?xml v=\"1\"?><R/>", kXmlAddDefault, "xml#0{v=1} watermark#0 R#1"},
        {"<?xml v=\"1\"?><?a?><R/><?z?>", kXmlAddDefault, "xml#0{v=1} a#0 watermark#0 R#1 z#0"},
        {"<R/><?z?>", kXmlAddDefault, "watermark#0 R#1 z#0"},
        {"<?xml v=\"1\"?><R/>", kXmlAddFirst, "watermark#0 xml#0{v=1} R#1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        Fixture f(c.text);
        XmlNode* pi = f.doc.MakePath("watermark", kXmlInstruction, c.flags);
        ASSERT_NE(nullptr, pi);
        EXPECT_EQ(c.expected, Describe(f.doc));
        // SetPathAttribute finds the instruction and sets its attribute.
        EXPECT_EQ(1, f.doc.SetPathAttribute("watermark", "value", "0123abcd"));
        // Reading through the pointer from MakePath proves that the attribute went to that node
        // and not to a second instruction of the same name.
        EXPECT_STREQ("0123abcd", f.doc.GetAttribute(pi, "value"));
    }
}

TEST(XmlTreeTest, RemovalsAndRecreationOfTheRootElement) {
    {
        XmlTree t("ProfileOfSystem");
        t.SetAttribute(t.GetRootElement(), "a", "1");
        t.AddChild(t.GetRootElement(), "Child", kXmlElement, kXmlAddDefault);
        // Removing the last top-level node makes the tree create an empty root element under the
        // stored root name. The old pointer is dead afterwards, so the root is fetched anew.
        EXPECT_EQ(1, t.RemoveNode(t.GetRootElement()));
        EXPECT_EQ("ProfileOfSystem#2", Describe(t));  // new, empty root
        // kWholeTree is the one removal here that leaves the tree truly empty, without a new root
        // element.
        EXPECT_EQ(1, t.RemoveNode(XmlTree::kWholeTree));
        EXPECT_EQ("", Describe(t));
        EXPECT_EQ(nullptr, t.GetRootElement());
        EXPECT_EQ(nullptr, t.FindPath("//"));
        // Creates one again.
        XmlNode* made = t.AddChild(nullptr, "New", kXmlElement, kXmlAddDefault);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ("New#2", Describe(t));
        EXPECT_EQ(0, t.RemoveNode(nullptr));
    }
    {
        Fixture f("<?xml v=\"1\"?><ProfileOfSystem><A/></ProfileOfSystem>");
        // The declaration remains at the top level, so the list is not empty and no root element
        // is created again.
        EXPECT_EQ(1, f.doc.RemoveNode(f.doc.GetRootElement()));
        EXPECT_EQ("xml#0{v=1}", Describe(f.doc));  // only the declaration
        EXPECT_EQ(1, f.doc.Clear());
        EXPECT_EQ("ProfileOfSystem#2", Describe(f.doc));  // instructions dropped
    }
    {
        Fixture f(
            "<R><ITEM QsTag=\"a\"/><ITEM/><Other QsTag=\"b\"/><ITEM QsTag=\"\" x=\"1\"/>"
            "<item QSTAG=\"c\"/></R>");
        XmlNode* root = f.doc.GetRootElement();
        // Element name, attribute name and value are all compared ignoring case: "C" removes the
        // last item with QSTAG="c" and leaves QsTag="a" alone.
        EXPECT_EQ(1, f.doc.RemoveChildrenWithAttribute(root, "ITEM", "QsTag", "C"));
        EXPECT_EQ("R#2[ITEM#1{QsTag=a} ITEM#1 Other#1{QsTag=b} ITEM#1{QsTag=,x=1}]",
                  Describe(f.doc));
        // A null value accepts any value, including the empty one, but the attribute must be
        // present. The first and the fourth ITEM go, and the one without QsTag stays.
        EXPECT_EQ(1, f.doc.RemoveChildrenWithAttribute(root, "ITEM", "QsTag", nullptr));
        EXPECT_EQ("R#2[ITEM#1 Other#1{QsTag=b}]", Describe(f.doc));
        // A null element name accepts every name, so Other goes because it has a QsTag.
        EXPECT_EQ(1, f.doc.RemoveChildrenWithAttribute(root, nullptr, "QsTag", nullptr));
        EXPECT_EQ("R#2[ITEM#1]", Describe(f.doc));
        EXPECT_EQ(1, f.doc.RemoveChildren(root, "item"));
        EXPECT_EQ("R#2", Describe(f.doc));
        // Removing every top-level node re-creates the root element.
        EXPECT_EQ(1, f.doc.RemoveChildrenWithAttribute(nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ("R#2", Describe(f.doc));
        EXPECT_EQ(1, f.doc.RemoveChildren(nullptr, "R"));
        EXPECT_EQ("R#2", Describe(f.doc));
    }
    {
        // A node that is not among its parent's children is left alone.
        Fixture f("<R><A/><B/></R>");
        XmlTree other("X");
        // It has the same name as a child of the other document, so a removal that matched by name
        // instead of by node would take the wrong A.
        XmlNode* stranger =
            other.AddChild(other.GetRootElement(), "A", kXmlEmptyElement, kXmlAddDefault);
        // The result is 1 even though nothing is removed, so it does not tell whether the node was
        // found.
        EXPECT_EQ(1, f.doc.RemoveNode(stranger));
        EXPECT_EQ("R#2[A#1 B#1]", Describe(f.doc));
    }
}

TEST(XmlTreeTest, AttributeOperations) {
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    // A null second argument inserts at the front; passing an attribute, as below, inserts right
    // behind it.
    XmlAttribute* a1 = t.InsertAttribute(root, nullptr);
    ASSERT_NE(nullptr, a1);
    EXPECT_EQ(nullptr, t.GetAttributeName(a1));  // no name or value before filling
    EXPECT_EQ(nullptr, t.GetAttributeValue(a1));
    t.FillAttribute(a1, "k", "1");
    XmlAttribute* a2 = t.InsertAttribute(root, a1);
    t.FillAttribute(a2, "j", "2");
    XmlAttribute* a3 = t.InsertAttribute(root, a2);
    // Inserting and filling does not look for duplicates, so k and K both exist. The lookups below
    // depend on this pair.
    t.FillAttribute(a3, "K", "3");
    EXPECT_EQ(1, t.FillAttribute(a3, nullptr, nullptr));  // nothing changes
    EXPECT_EQ(0, t.FillAttribute(nullptr, "x", "y"));
    EXPECT_EQ("R#2{k=1,j=2,K=3}", Describe(t));
    EXPECT_STREQ("1", t.GetAttribute(root, "K"));  // the first of that name
    EXPECT_EQ(1, t.SetAttribute(root, "K", "one"));
    EXPECT_EQ(1, t.SetAttribute(root, "new", "n"));
    // SetAttribute changed the first match and kept its stored spelling k. The later K=3 is
    // untouched, and a name without a match is appended.
    EXPECT_EQ("R#2{k=one,j=2,K=3,new=n}", Describe(t));
    // AddAttribute finds j under the name "J", returns that attribute and empties its value
    // instead of adding a second one.
    XmlAttribute* added = t.AddAttribute(root, "J");
    EXPECT_EQ(a2, added);
    EXPECT_STREQ("", t.GetAttributeValue(added));
    // A value may be set from the attribute's own text.
    EXPECT_EQ(1, t.SetAttribute(root, "new", t.GetAttribute(root, "new")));
    // The source of that call was the attribute's current value, so the new text has to be copied
    // before the old one is released.
    EXPECT_STREQ("n", t.GetAttribute(root, "new"));
    // Both attributes named k (any case) go; the others stay in order.
    EXPECT_EQ(1, t.RemoveAttribute(root, "k"));
    EXPECT_EQ("R#2{j=,new=n}", Describe(t));
    EXPECT_EQ(0, t.SetAttribute(nullptr, "a", "b"));
    EXPECT_EQ(0, t.SetAttribute(root, nullptr, "b"));
    EXPECT_EQ(0, t.SetAttribute(root, "a", nullptr));
    EXPECT_EQ(nullptr, t.AddAttribute(root, nullptr));
    EXPECT_EQ(0, t.RemoveAttribute(root, nullptr));
    EXPECT_EQ(nullptr, t.FindAttribute(root, nullptr));
    EXPECT_EQ(nullptr, t.GetAttribute(nullptr, "j"));
    EXPECT_EQ(1, t.RemoveAllAttributes(root));
    EXPECT_EQ(nullptr, t.GetFirstAttribute(root));
    // A null "after" on a node that has attributes still keeps them all.
    t.SetAttribute(root, "a", "1");
    t.FillAttribute(t.InsertAttribute(root, nullptr), "b", "2");
    EXPECT_EQ("R#2{b=2,a=1}", Describe(t));
    // FindChildWithAttribute compares name and value ignoring ASCII case.
    Fixture f("<R><ITEM QsTag=\"x\"/><ITEM QsTag=\"QS1\"/><ITEM/></R>");
    XmlNode* second = f.doc.GetNextSibling(f.doc.GetFirstChild(f.doc.GetRootElement()));
    EXPECT_EQ(second, f.doc.FindChildWithAttribute(f.doc.GetRootElement(), "item", "qstag", "qs1"));
    EXPECT_EQ(nullptr, f.doc.FindChildWithAttribute(f.doc.GetRootElement(), "ITEM", "QsTag", "y"));
    // Here a null value finds nothing, while in RemoveChildrenWithAttribute it stands for any
    // value.
    EXPECT_EQ(nullptr,
              f.doc.FindChildWithAttribute(f.doc.GetRootElement(), "ITEM", "QsTag", nullptr));
}

TEST(XmlTreeTest, NodeTextRules) {
    Fixture f("<R><Text>abc<E/>def</Text><Elem><E/>late</Elem><Empty/><Two></Two></R>");
    XmlTree& t = f.doc;
    XmlNode* root = t.GetRootElement();
    XmlNode* text = t.FindChild(root, "Text");
    XmlNode* elem = t.FindChild(root, "Elem");
    XmlNode* empty = t.FindChild(root, "Empty");
    EXPECT_STREQ("abc", t.GetNodeText(text));  // text first, elements after
    EXPECT_EQ(nullptr, t.GetNodeText(elem));   // text only after an element
    EXPECT_EQ(nullptr, t.GetNodeText(empty));
    EXPECT_EQ(nullptr, t.GetNodeText(nullptr));
    EXPECT_EQ(0, t.SetNodeText(elem, "x"));  // first child is an element
    // The refused call changed nothing. The dump also shows how parsing sets types: <Empty/> gives
    // 1, while <Two></Two> gives 2 although it has no children.
    EXPECT_EQ("R#2[Text#2['abc' E#1 'def'] Elem#2[E#1 'late'] Empty#1 Two#2]", Describe(t));
    EXPECT_EQ(1, t.SetNodeText(text, "new"));  // replaces the first child's text
    EXPECT_STREQ("new", t.GetNodeText(text));
    EXPECT_EQ(1, t.SetNodeText(empty, "made"));  // creates the text child
    EXPECT_STREQ("made", t.GetNodeText(empty));
    // Unlike AddChild, SetNodeText can leave an element of type 1 that has a child.
    EXPECT_EQ(kXmlEmptyElement, t.GetNodeType(empty));  // the element's type is not changed
    EXPECT_EQ(0, t.SetNodeText(nullptr, "x"));
    EXPECT_EQ(0, t.SetNodeText(empty, nullptr));
    // A text node is found by its text.
    EXPECT_EQ(t.GetFirstChild(empty), t.FindChild(empty, "MADE"));
}

TEST(XmlTreeTest, ShortStringsComeFromTheStringPool) {
    struct Case {
        int length;
        int pooled;
    };
    // A pooled block holds 16 bytes including the terminator. Length 15 needs exactly 16 and fits;
    // length 16 needs 17 and is allocated elsewhere.
    const Case kCases[] = {{0, 1}, {1, 1}, {15, 1}, {16, 0}, {17, 0}, {5000, 0}};
    XmlTree t("R");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        const std::string name(static_cast<size_t>(c.length), 'x');
        XmlString s = t.MakeString(name.c_str(), c.length);
        ASSERT_NE(nullptr, s.pText);
        EXPECT_EQ(c.pooled, s.bPooled);
        EXPECT_EQ(name, s.pText);
        t.FreeString(&s);
        EXPECT_EQ(nullptr, s.pText);
    }
    // Only length bytes are copied; the source need not be terminated there.
    XmlString cut = t.MakeString("abcdef", 3);
    EXPECT_STREQ("abc", cut.pText);
    t.FreeString(&cut);
    XmlString none = t.MakeString(nullptr, 10);
    // A null source counts as empty text whatever length is passed, so the 10 is not used to read
    // anything.
    EXPECT_STREQ("", none.pText);
    t.FreeString(&none);
    // The string pool serves 16-byte blocks.
    EXPECT_EQ(16u, t.GetStringPool()->GetElementSize());
    EXPECT_EQ(sizeof(XmlNode), t.GetNodePool()->GetElementSize());
    EXPECT_EQ(sizeof(XmlAttribute), t.GetAttributePool()->GetElementSize());
}

// A tree emptied whole makes its pools free at once: the texts it made (short ones in the
// string pool, long ones on the heap, whose release the leak checker of the sanitizer build
// watches) go with it, also inside a pool batch that still holds records, and what is built
// next lies at the start of the same blocks and reads back as built.
TEST(XmlTreeTest, TreeEmptiedWholeStartsItsPoolsAgain) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched);
        XmlTree t("R");
        XmlNode* first = nullptr;
        for (int round = 0; round < 3; ++round) {
            XmlTree::PoolBatch batch(batched ? &t : nullptr);
            XmlNode* root = t.GetRootElement();
            for (int i = 0; i < 300; ++i) {
                XmlNode* c = t.AddChild(root, "C", kXmlEmptyElement, kXmlAddAlways);
                ASSERT_EQ(1, t.SetAttribute(c, "short", "v"));
                ASSERT_EQ(1, t.SetAttribute(c, "long", std::string(40, 'x').c_str()));
            }
            XmlNode* c = t.GetFirstChild(root);
            if (round == 0)
                first = c;
            EXPECT_EQ(first, c) << "round " << round;
            EXPECT_STREQ("v", t.GetAttribute(c, "short"));
            EXPECT_EQ(3, t.GetNodePool()->GetBlockCount());
            EXPECT_EQ(1, t.RemoveNode(XmlTree::kWholeTree));
            EXPECT_EQ(nullptr, t.GetFirstChild(nullptr));
            EXPECT_EQ(nullptr, t.GetRootElement());
            t.Clear();
        }
        EXPECT_EQ("R#2", testkit::Describe(t));
    }
}

// The texts the tree makes are held through a table that grows and reuses the slots of
// texts released: values set, replaced and removed in rounds, short and long mixed, read
// back as last set; a slot reused must never show another record's text.
TEST(XmlTreeTest, TextsSetReplacedAndRemovedReadBackAsLastSet) {
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    std::map<std::string, std::string> expected;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 150; ++i) {
            const std::string key = "k" + std::to_string(i);
            if ((i + round) % 3 == 0) {
                ASSERT_EQ(1, t.RemoveAttribute(root, key.c_str()));
                expected.erase(key);
                continue;
            }
            const std::string value(static_cast<size_t>((i * 7 + round) % 40),
                                    static_cast<char>('a' + round));
            ASSERT_EQ(1, t.SetAttribute(root, key.c_str(), value.c_str()));
            expected[key] = value;
        }
        std::map<std::string, std::string> seen;
        for (XmlAttribute* a = t.GetFirstAttribute(root); a != nullptr; a = t.GetNextAttribute(a))
            seen[t.GetAttributeName(a)] = t.GetAttributeValue(a);
        ASSERT_EQ(expected, seen) << "round " << round;
    }
}

TEST(XmlTreeTest, CreatingBelowAParentInAnEmptyTreeIsReported) {
    XmlTree t("R");
    // A zeroed record outside the tree's pools serves as the parent, so any write to its links
    // would be visible.
    XmlNode stray;
    std::memset(&stray, 0, sizeof(stray));
    ASSERT_EQ(1, t.RemoveNode(XmlTree::kWholeTree));
    CapturedReports reports;
    {
        // Declared after the reports and in an inner block, so it is gone before the messages are
        // examined and never outlives its context.
        ScopedVerifyReporter scope(&CapturedReports::Capture, &reports);
        XmlNode* made = t.NewNodeRecord(&stray, nullptr);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(made, t.GetFirstChild(nullptr));
        EXPECT_EQ(nullptr, t.GetParent(made));
        EXPECT_EQ(nullptr, stray.pFirstChild);  // the stray parent is not written to
    }
    ASSERT_EQ(1u, reports.messages.size());
    // The whole report is compared, including its file and line fields, so a change to either in
    // the report breaks this test.
    EXPECT_EQ("FILE:litexml/xml LINE:630 EXCEPTION: pParentNode==NULL", reports.messages[0]);
}

// The cached last-child links and the cached root element must match the lists after any
// mix of operations.
void ExpectCachedLinksConsistent(XmlTree& t) {
    // An explicit work list replaces recursion, so depth costs no machine stack. It first holds
    // the top-level nodes, which makes its last entry the expected last child of the tree.
    std::vector<XmlNode*> work;
    XmlNode* root = nullptr;
    for (XmlNode* n = t.GetFirstChild(nullptr); n; n = n->pNext) {
        work.push_back(n);
        // The root element is by definition the first top-level node that is not an instruction.
        if (root == nullptr && n->nType != kXmlInstruction)
            root = n;
    }
    EXPECT_EQ(work.empty() ? nullptr : work.back(), t.LastChildOf(nullptr));
    // A failed ASSERT leaves just this helper. The caller has to ask HasFatalFailure to stop as
    // well.
    ASSERT_EQ(root, t.GetRootElement());
    while (!work.empty()) {
        XmlNode* n = work.back();
        work.pop_back();
        XmlNode* last = nullptr;
        for (XmlNode* c = n->pFirstChild; c; c = c->pNext) {
            EXPECT_EQ(n, c->pParent);
            last = c;
            work.push_back(c);
        }
        ASSERT_EQ(last, n->pLastChild) << t.GetNodeName(n);
    }
}

TEST(XmlTreeTest, CachedLinksStayInStepUnderMixedOperations) {
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 rng(301);
    XmlDocument doc("R", 936, 65001);
    std::vector<std::string> names = {"A", "B", "C", "ITEM"};
    for (int step = 0; step < 4000; ++step) {
        // Collected anew in each step, because the previous operation may have freed nodes.
        std::vector<XmlNode*> all;
        for (XmlNode* n = doc.GetFirstChild(nullptr); n; n = n->pNext)
            all.push_back(n);
        // Goes by index because the vector grows during the loop, which would invalidate
        // iterators. Appending children while advancing visits the whole tree level by level.
        for (size_t i = 0; i < all.size(); ++i)
            for (XmlNode* c = all[i]->pFirstChild; c; c = c->pNext)
                all.push_back(c);
        XmlNode* pick = all[rng() % all.size()];
        // Text nodes cannot take children, so their parent stands in for them. Removal and type
        // changes still use the picked node itself.
        XmlNode* parent = pick->nType == kXmlText ? pick->pParent : pick;
        const char* name = names[rng() % names.size()].c_str();
        switch (rng() % 17) {
        case 0: doc.AddChild(parent, name, kXmlElement, kXmlAddDefault); break;
        case 1: doc.AddChild(parent, name, kXmlElement, kXmlAddAlways | kXmlAddDefault); break;
        case 2: doc.AddChild(parent, name, kXmlElement, kXmlAddFirst | kXmlAddAlways); break;
        case 3: doc.MakePath("pi", kXmlInstruction, kXmlAddDefault); break;
        case 4: doc.RemoveNode(pick); break;
        case 5: doc.RemoveChildren(parent, name); break;
        case 6: doc.SetNodeText(parent, "t"); break;
        case 7: doc.AddChild(parent, name, kXmlEmptyElement, kXmlAddClear); break;
        // Length 1 takes just the first letter, so "ITEM" is inserted as "I".
        case 8: doc.InsertNode(parent, doc.LastChildOf(parent), name, 1, kXmlElement); break;
        case 9:
            // Clearing is rare on purpose of the test's reach: about 4000 / 17 / 50, or five times
            // in a run, so the tree has time to grow between resets.
            if (rng() % 50 == 0)
                doc.Clear();
            break;
        // The top level: instructions and elements in front of, behind and instead of the
        // root element, and changes of type there.
        case 10:
            // The language does not fix the order in which these arguments draw from the
            // generator, so the sequence may differ between compilers.
            doc.MakePath(rng() % 2 ? "pi" : "Top", rng() % 2 ? kXmlInstruction : kXmlElement,
                         rng() % 2 ? kXmlAddFirst : kXmlAddDefault);
            break;
        case 11:
            doc.InsertNode(nullptr, rng() % 2 ? nullptr : doc.LastChildOf(nullptr), "q", 1,
                           kXmlInstruction);
            break;
        // Two of three draws make the node an instruction. At the top level this can move the role
        // of root element to another node or leave none.
        case 12: doc.SetNodeType(pick, rng() % 3 == 0 ? kXmlElement : kXmlInstruction); break;
        case 13: doc.InsertNode(nullptr, doc.LastChildOf(nullptr), name, 1, kXmlElement); break;
        // There may be no root element at this point; removing null returns 0 and changes nothing.
        case 14: doc.RemoveNode(doc.GetRootElement()); break;
        case 15:
            doc.AddChild(nullptr, rng() % 2 ? "pi" : name,
                         rng() % 2 ? kXmlInstruction : kXmlElement,
                         rng() % 2 ? kXmlAddFirst : kXmlAddDefault);
            break;
        case 16:
            if (rng() % 100 == 0)
                doc.RemoveNode(XmlTree::kWholeTree);
            break;
        }
        // Keeps at least one node in the tree, because the next step takes a remainder by the
        // number of nodes.
        if (doc.GetFirstChild(nullptr) == nullptr)
            doc.AddChild(nullptr, "R", kXmlElement, kXmlAddDefault);
        ExpectCachedLinksConsistent(doc);
        if (HasFatalFailure())
            return;
    }
}

TEST(XmlTreeTest, RepeatedAppendsKeepDocumentOrder) {
    XmlTree t("R");
    XmlNode* section = t.AddChild(t.GetRootElement(), "Site", kXmlElement, kXmlAddDefault);
    for (int i = 0; i < 1000; ++i) {
        // Without the always-create flag each call would return the first ITEM, and the section
        // would hold one child.
        XmlNode* item = t.AddChild(section, "ITEM", kXmlElement, kXmlAddAlways | kXmlAddDefault);
        t.SetAttribute(item, "n", std::to_string(i).c_str());
    }
    int i = 0;
    for (XmlNode* c = t.GetFirstChild(section); c; c = t.GetNextSibling(c), ++i)
        ASSERT_EQ(std::to_string(i), t.GetAttribute(c, "n"));
    // The loop compares just the nodes it meets, so the count is what reveals missing ones.
    EXPECT_EQ(1000, i);
}

TEST(XmlTreeTest, AddPathCreatesEachSegment) {
    XmlTree t("R");
    XmlNode* root = t.GetRootElement();
    // "//" is just separators here.
    XmlNode* leaf = t.AddPath(root, "//Misc//Option", kXmlEmptyElement, kXmlAddDefault);
    ASSERT_NE(nullptr, leaf);
    // The start node is passed in, so the leading "//" has no special meaning and both empty
    // segments are skipped.
    EXPECT_EQ("R#2[Misc#2[Option#1]]", Describe(t));
    EXPECT_EQ(leaf, t.AddPath(root, "misc/option", kXmlEmptyElement, kXmlAddDefault));
    // A path without any segment returns the start node, while a null path returns null.
    EXPECT_EQ(root, t.AddPath(root, " / ", kXmlEmptyElement, kXmlAddDefault));
    EXPECT_EQ(nullptr, t.AddPath(root, nullptr, kXmlEmptyElement, kXmlAddDefault));
    // An instruction at the top.
    ASSERT_NE(nullptr, t.AddPath(nullptr, "xml", kXmlInstruction, kXmlAddDefault));
    // Nothing below it.
    EXPECT_EQ(nullptr, t.AddPath(nullptr, "xml/below", kXmlInstruction, kXmlAddDefault));
}

}  // namespace
}  // namespace velmora
