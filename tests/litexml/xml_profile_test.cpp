// Profile exchange: typed reads and writes, default marking, children and lists.
#include "litexml/xml_profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "litexml/xml_document.h"
#include "support/verify.h"

namespace velmora {
namespace {

// A document parsed from text; the root element is the profile's element.
class Fixture {
public:
    // The copy takes in the terminating zero, because Parse gets a bare pointer with no length. It
    // ends with this constructor while m_doc lives on, which works because the document keeps
    // nothing of the caller's text. A failed parse is reported with the text and the test goes on,
    // since gtest's fatal ASSERT macros cannot be used in a constructor.
    explicit Fixture(const char* text) : m_doc("ROOT", 936, 65001) {
        std::vector<char> copy(text, text + std::strlen(text) + 1);
        EXPECT_EQ(1, m_doc.Parse(copy.data(), 65001, 1.0f)) << text;
    }
    XmlDocument& Doc() { return m_doc; }
    XmlNode* Root() { return m_doc.GetRootElement(); }
    const char* Attr(const char* key) { return m_doc.GetAttribute(Root(), key); }
    // Counts twins, which a lookup by name cannot show: for <R v="old" v="twin"/> the key "v"
    // gives 2. The comparison is by exact case, unlike the key lookups of the exchange functions.
    int AttrCount(const char* key) {
        int n = 0;
        for (XmlAttribute* a = m_doc.GetFirstAttribute(Root()); a; a = m_doc.GetNextAttribute(a))
            if (std::strcmp(m_doc.GetAttributeName(a), key) == 0)
                ++n;
        return n;
    }
    // Names of the children of node, each with "{}" when it has no attributes and children.
    std::string Children(XmlNode* node) {
        std::string out;
        // A null node walks the top level of the document, which is how a test sees whether
        // something was added beside the root element.
        for (XmlNode* c = m_doc.GetFirstChild(node); c; c = m_doc.GetNextSibling(c)) {
            if (!out.empty())
                out += ' ';
            out += m_doc.GetNodeName(c);
            // A text child counts as a child, so <a>t</a> shows as a and <a/> as a{}.
            if (m_doc.GetFirstAttribute(c) == nullptr && m_doc.GetFirstChild(c) == nullptr)
                out += "{}";
        }
        return out;
    }

private:
    XmlDocument m_doc;
};

// Building a std::string from a null pointer is undefined, so a missing attribute gets its own
// form. The quotes keep an empty text apart from a missing one in the trace.
std::string Show(const char* text) { return text ? std::string("\"") + text + "\"" : "(none)"; }

struct ShortLoadCase {
    const char* attribute;  // text of attribute "v", null for none
    // With bit 0 or bit 1 set, the text "[default]" in any case reads as if the attribute were
    // missing. With neither bit it goes through the number parser like other text and gives 0. The
    // match is on the whole text: a trailing space makes it an ordinary text again.
    uint32_t flags;
    uint16_t expected;
    // The function's result: 1 when the attribute supplied the value, even if its text held no
    // number, and 0 when the default was used.
    int found;
};

TEST(ProfileExchangeTest, LoadsShortsThroughParseInteger) {
    // Values wrap to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Parsing accepts a 0x
    // prefix and blanks around the number, and stops at the first character that does not fit, so
    // "12abc" gives 12 and "abc" gives 0.
    const ShortLoadCase kCases[] = {
        {"0x10", 0, 16, 1},     {"0X1f ", 0, 31, 1},    {" 12 ", 0, 12, 1},
        {"70000", 0, 4464, 1},  {"-1", 0, 65535, 1},    {"abc", 0, 0, 1},
        {"12abc", 0, 12, 1},    {nullptr, 0, 7, 0},     {"[default]", 0, 0, 1},
        {"[default]", 1, 7, 0}, {"[DEFAULT]", 2, 7, 0}, {"[default] ", 1, 0, 1},
    };
    for (const ShortLoadCase& c : kCases) {
        SCOPED_TRACE(Show(c.attribute) + " flags " + std::to_string(c.flags));
        Fixture f("<R/>");
        // For a null text the attribute is never made, so the call below falls back to its default
        // of 7. SetAttribute also puts the text in as it stands, blanks included, without going
        // through the parser.
        if (c.attribute)
            f.Doc().SetAttribute(f.Root(), "v", c.attribute);
        ProfileExchange px(&f.Doc(), 1, c.flags);
        XmlProfile profile(&px, f.Root());
        // 999 is no row's expected value, so a call that leaves the variable unwritten fails the
        // comparison.
        uint16_t value = 999;
        EXPECT_EQ(c.found, ExchangeShort(&profile, "V", &value, 7));  // keys ignore case
        EXPECT_EQ(c.expected, value);
    }
}

// The boolean test below uses this struct too, as its values are also int32_t.
struct LongLoadCase {
    const char* attribute;
    int32_t expected;
    int found;
};

TEST(ProfileExchangeTest, LoadsLongsAsDecimalOnly) {
    // Reading stops at the first character that is no decimal digit, so "0x10" gives 0 here where
    // a short gives 16. An empty attribute still counts as found and reads as 0; the default of -3
    // comes in for a missing one.
    const LongLoadCase kCases[] = {
        {"0x10", 0, 1},
        {"-12", -12, 1},
        {" +42x", 42, 1},
        {"abc", 0, 1},
        {"2147483647", 2147483647, 1},
        {"", 0, 1},
        {nullptr, -3, 0},
    };
    for (const LongLoadCase& c : kCases) {
        SCOPED_TRACE(Show(c.attribute));
        Fixture f("<R/>");
        if (c.attribute)
            f.Doc().SetAttribute(f.Root(), "v", c.attribute);
        ProfileExchange px(&f.Doc(), 1, 0);
        XmlProfile profile(&px, f.Root());
        int32_t value = 999;
        EXPECT_EQ(c.found, ExchangeLong(&profile, "v", &value, -3));
        EXPECT_EQ(c.expected, value);
    }
}

TEST(ProfileExchangeTest, LoadsBooleansThroughParseBool) {
    // A text is true when the whole of it is a known word, in any case, or "1". "01" and " YES"
    // are therefore found but false. The default is handed back as given and not reduced to 0 or
    // 1, which the 5 shows.
    const LongLoadCase kCases[] = {
        {"yes", 1, 1}, {"True", 1, 1}, {"1", 1, 1},     {"on", 0, 1},
        {"01", 0, 1},  {" YES", 0, 1}, {nullptr, 5, 0},
    };
    for (const LongLoadCase& c : kCases) {
        SCOPED_TRACE(Show(c.attribute));
        Fixture f("<R/>");
        if (c.attribute)
            f.Doc().SetAttribute(f.Root(), "v", c.attribute);
        ProfileExchange px(&f.Doc(), 1, 0);
        XmlProfile profile(&px, f.Root());
        int32_t value = 999;
        EXPECT_EQ(c.found, ExchangeBool(&profile, "v", &value, 5));
        EXPECT_EQ(c.expected, value);
    }
}

enum class Type { kShort, kLong, kBool, kString };

struct StoreCase {
    Type type;
    int32_t value;  // the string cases use text instead
    int32_t def;
    const char* text;
    const char* textDef;
    // What happens to a value equal to its default: 0 stores it like any other, bit 0 writes
    // "[default]", and bit 1 removes the attribute. A value that differs is stored as text
    // whatever the flags.
    uint32_t flags;
    const char* expected;  // the attribute afterwards, null when removed
    int result;
};

// Storing writes the text form, or marks a value equal to its default.
TEST(ProfileExchangeTest, StoresTextFormsAndMarksDefaults) {
    // Booleans are stored as YES for nonzero and NO for zero, but compared with the default as
    // plain numbers. So 2 with default 1 is written as YES, while 1 with default 1 becomes the
    // marker.
    const StoreCase kCases[] = {
        {Type::kShort, 65535, 0, nullptr, nullptr, 0, "65535", 1},
        {Type::kShort, 0x10010, 0, nullptr, nullptr, 0, "16", 1},  // a WORD holds 16 bits
        {Type::kShort, 5, 5, nullptr, nullptr, 0, "5", 1},
        {Type::kShort, 5, 5, nullptr, nullptr, 1, "[default]", 1},
        {Type::kShort, 5, 5, nullptr, nullptr, 2, nullptr, 1},
        {Type::kShort, 5, 5, nullptr, nullptr, 3, "[default]", 1},  // bit 0 wins
        {Type::kShort, 6, 5, nullptr, nullptr, 1, "6", 1},
        {Type::kLong, -5, 0, nullptr, nullptr, 0, "-5", 1},
        {Type::kLong, INT32_MIN, 0, nullptr, nullptr, 0, "-2147483648", 1},
        {Type::kLong, 9, 9, nullptr, nullptr, 2, nullptr, 1},
        {Type::kBool, 7, 0, nullptr, nullptr, 0, "YES", 1},
        {Type::kBool, 0, 1, nullptr, nullptr, 1, "NO", 1},
        {Type::kBool, 2, 1, nullptr, nullptr, 1, "YES", 1},  // 2 is not the default 1
        {Type::kBool, 1, 1, nullptr, nullptr, 1, "[default]", 1},
        {Type::kString, 0, 0, "abc", "abc", 1, "[default]", 1},
        {Type::kString, 0, 0, "abc", "ABC", 1, "abc", 1},   // case counts
        {Type::kString, 0, 0, "", nullptr, 2, nullptr, 1},  // null default is empty
        {Type::kString, 0, 0, "x\"y", "", 0, "x\"y", 1},
    };
    int row = 0;
    for (const StoreCase& c : kCases) {
        SCOPED_TRACE("row " + std::to_string(row++));
        // Two attributes share the name so that both effects show: writing changes the first and
        // leaves "twin", while removing takes both.
        Fixture f("<R v=\"old\" v=\"twin\"/>");
        ProfileExchange px(&f.Doc(), 0, c.flags);
        XmlProfile profile(&px, f.Root());
        // Neither 0 nor 1, so a case that never reached its call cannot pass for a result.
        int result = -1;
        switch (c.type) {
        case Type::kShort: {
            // The narrowing happens here, before the exchange sees the value: 0x10010 loses its
            // top bit and becomes 0x10, which is stored as "16".
            uint16_t v = static_cast<uint16_t>(c.value);
            result = ExchangeShort(&profile, "v", &v, static_cast<uint16_t>(c.def));
            break;
        }
        case Type::kLong: {
            int32_t v = c.value;
            result = ExchangeLong(&profile, "v", &v, c.def);
            break;
        }
        case Type::kBool: {
            int32_t v = c.value;
            result = ExchangeBool(&profile, "v", &v, c.def);
            break;
        }
        case Type::kString: {
            char buffer[16];
            std::strcpy(buffer, c.text);
            // The size of 1 does not cut what is stored: "abc" is still written whole. The size
            // bounds the buffer when loading; when storing, the text runs to its terminating zero.
            result = ExchangeString(&profile, "v", buffer, 1, c.textDef);
            break;
        }
        }
        EXPECT_EQ(c.result, result);
        if (c.expected == nullptr) {
            EXPECT_EQ(0, f.AttrCount("v")) << "every attribute of the name goes";
        } else {
            EXPECT_STREQ(c.expected, f.Attr("v"));
            // The second attribute is reached by position, because a lookup by name stops at the
            // first.
            EXPECT_STREQ("twin", f.Doc().GetAttributeValue(f.Doc().GetNextAttribute(
                                     f.Doc().GetFirstAttribute(f.Root()))));
        }
    }
}

TEST(ProfileExchangeTest, WriteDefaultWithoutFlagsChangesNothing) {
    Fixture f("<R v=\"1\"/>");
    ProfileExchange px(&f.Doc(), 0, 0);
    XmlProfile profile(&px, f.Root());
    EXPECT_EQ(0, profile.WriteDefault("v"));
    EXPECT_STREQ("1", f.Attr("v"));
    // The flags belong to the exchange and not to the document, so a second exchange over the same
    // tree can treat defaults differently.
    ProfileExchange removing(&f.Doc(), 0, 2);
    XmlProfile other(&removing, f.Root());
    EXPECT_EQ(1, other.WriteDefault("missing"));  // 1 even when there was none
}

struct StringLoadCase {
    const char* attribute;
    int size;
    const char* def;
    const char* expected;  // the first size bytes of the buffer, '.' for an untouched byte
    int found;
};

// Reading a text: at most size bytes, the rest zero, the last always zero.
TEST(ProfileExchangeTest, ReadsStringsIntoBoundedBuffers) {
    // With size 4, "ABCDEF" keeps three characters and a zero, and the five bytes behind stay
    // untouched. A size of 0 or below writes nothing but still returns 1, as the attribute exists.
    // An empty attribute gives an empty text and not the default, and a null default fills the
    // buffer with zeros.
    const StringLoadCase kCases[] = {
        {"ABCDEF", 4, "", "ABC\\0.....", 1},         {"AB", 6, "", "AB\\0\\0\\0\\0...", 1},
        {"ABCDEF", 0, "", ".........", 1},           {"ABCDEF", -1, "", ".........", 1},
        {"ABCDEF", 1, "", "\\0........", 1},         {nullptr, 4, "xyz123", "xyz\\0.....", 0},
        {nullptr, 3, nullptr, "\\0\\0\\0......", 0}, {"", 3, "def", "\\0\\0\\0......", 1},
    };
    for (const StringLoadCase& c : kCases) {
        SCOPED_TRACE(Show(c.attribute) + " size " + std::to_string(c.size));
        Fixture f("<R/>");
        if (c.attribute)
            f.Doc().SetAttribute(f.Root(), "s", c.attribute);
        ProfileExchange px(&f.Doc(), 1, 0);
        XmlProfile profile(&px, f.Root());
        // Nine bytes are more than the largest size in the table, 6, so a write past the given
        // size shows up as a missing dot.
        char buffer[9];
        std::memset(buffer, '.', sizeof(buffer));
        EXPECT_EQ(c.found, ExchangeString(&profile, "s", buffer, c.size, c.def));
        std::string shown;
        // Each zero byte becomes a backslash and a 0. The expected text is a C string, which a
        // real zero byte would end early.
        for (char ch : buffer)
            shown += ch == '\0' ? std::string("\\0") : std::string(1, ch);
        EXPECT_EQ(c.expected, shown);
    }
}

TEST(ProfileExchangeTest, ProfileWithoutElementGivesDefaultsAndWritesNothing) {
    Fixture f("<R/>");
    ProfileExchange px(&f.Doc(), 1, 0);
    XmlProfile none(&px, nullptr);
    uint16_t s = 1;
    int32_t l = 1, b = 1;
    char text[8] = "old";
    EXPECT_EQ(0, ExchangeShort(&none, "a", &s, 3));
    EXPECT_EQ(0, ExchangeLong(&none, "a", &l, -4));
    EXPECT_EQ(0, ExchangeBool(&none, "a", &b, 0));
    EXPECT_EQ(0, ExchangeString(&none, "a", text, sizeof(text), "dflt"));
    EXPECT_EQ(3, s);
    EXPECT_EQ(-4, l);
    EXPECT_EQ(0, b);
    EXPECT_STREQ("dflt", text);
    EXPECT_EQ(nullptr, none.GetChild("Misc", 2).GetNode());
    // The same profile object now stores: the direction is held by the exchange and looked up
    // there, so profiles made earlier follow the change.
    px.SetLoading(0);
    EXPECT_EQ(0, ExchangeShort(&none, "a", &s, 0));
    EXPECT_EQ(0, ExchangeString(&none, "a", text, sizeof(text), ""));
    EXPECT_EQ(nullptr, none.GetChild("Misc", 2).GetNode());
    // A list below no element stores nothing: the top level stays as it was.
    XmlProfileList list = none.GetList("ITEM", 3);
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    // For the tree a null parent means the top level. A list that passed its missing element on as
    // a parent would put its ITEMs beside R, and they would be listed here.
    EXPECT_EQ("R{}", f.Children(nullptr));
}

TEST(ProfileExchangeTest, GetChildFindsWhenLoadingAndCreatesWhenStoring) {
    Fixture f("<R><a/><Misc k=\"1\"/></R>");
    ProfileExchange px(&f.Doc(), 1, 0);
    XmlProfile root(&px, f.Root());
    // Bit 1 alone creates nothing while loading, so a missing part gives a profile without an
    // element and the tree stays as parsed.
    EXPECT_EQ(nullptr, root.GetChild("Option", 2).GetNode());
    EXPECT_EQ("a{} Misc", f.Children(f.Root()));
    XmlNode* misc = root.GetChild("misc", 2).GetNode();  // names ignore ASCII case
    ASSERT_NE(nullptr, misc);
    EXPECT_STREQ("Misc", f.Doc().GetNodeName(misc));
    // Bit 0 creates even while loading.
    XmlNode* made = root.GetChild("Made", 1 | 2).GetNode();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("a{} Misc Made{}", f.Children(f.Root()));

    px.SetLoading(0);
    XmlNode* option = root.GetChild("Option", 2).GetNode();
    ASSERT_NE(nullptr, option);
    EXPECT_EQ(kXmlElement, f.Doc().GetNodeType(option));
    EXPECT_EQ(option, root.GetChild("Option", 2).GetNode()) << "a second call finds it";
    EXPECT_EQ("a{} Misc Made{} Option{}", f.Children(f.Root()));
    // The other bits are AddChild's: 4 puts a new child first, 8 always makes one, 16
    // clears a reused one.
    root.GetChild("First", 4).GetNode();
    // An Option exists already; without the 8 this call would find and reuse it, as the one above
    // did.
    root.GetChild("Option", 8).GetNode();
    EXPECT_EQ("First{} a{} Misc Made{} Option{} Option{}", f.Children(f.Root()));
    // The cleared Misc keeps its place among the children but loses its attribute k, hence the {}
    // behind its name below.
    root.GetChild("Misc", 16);
    EXPECT_EQ("First{} a{} Misc{} Made{} Option{} Option{}", f.Children(f.Root()));
}

// Collects the names a list walks, in order. GetNext takes the position by reference and moves it
// on, which is why the loop has no step of its own; adding one would skip items.
std::vector<std::string> Visit(XmlDocument& doc, const XmlProfileList& list) {
    std::vector<std::string> names;
    for (XmlNode* pos = list.GetHeadPosition(); pos != nullptr;) {
        XmlProfile p = list.GetNext(pos);
        names.push_back(doc.GetNodeName(p.GetNode()));
    }
    return names;
}

TEST(ProfileExchangeTest, StoringAListReplacesItsChildren) {
    Fixture f("<R><ITEM a=\"1\"/><x/><item a=\"2\"/><ITEM/><y/><ITEM a=\"4\"/><ITEM/></R>");
    ProfileExchange px(&f.Doc(), 1, 0);
    XmlProfile root(&px, f.Root());
    // The count is ignored while loading: 0 is passed and five items are still found, "item" among
    // them because a plain name ignores case.
    XmlProfileList loading = root.GetList("ITEM", 0);
    EXPECT_EQ(5u, Visit(f.Doc(), loading).size());
    EXPECT_EQ("ITEM x{} item ITEM{} y{} ITEM ITEM{}", f.Children(f.Root()))
        << "loading changes nothing";

    px.SetLoading(0);
    // A count of -1 while storing leaves the present items as they are, where 0 would remove them.
    XmlProfileList keep = root.GetList("ITEM", -1);
    EXPECT_EQ("ITEM x{} item ITEM{} y{} ITEM ITEM{}", f.Children(f.Root()));
    // The five old items go, whatever the case of their names, and three empty ones are appended,
    // so they end up behind x and y instead of in the old places.
    XmlProfileList storing = root.GetList("ITEM", 3);
    EXPECT_EQ("x{} y{} ITEM{} ITEM{} ITEM{}", f.Children(f.Root()));
    int32_t index = 0;
    for (XmlNode* pos = storing.GetHeadPosition(); pos != nullptr;) {
        XmlProfile p = storing.GetNext(pos);
        // Raised before it is stored, so the items get n = 1, 2 and 3 in list order.
        ++index;
        ExchangeLong(&p, "n", &index, 0);
    }
    EXPECT_EQ(3, index);
    // The path search gives the first match in the document, so this is the item with n = 1; the
    // one with 3 is reached as the last child.
    XmlNode* third = f.Doc().FindPath("//ITEM");
    ASSERT_NE(nullptr, third);
    EXPECT_STREQ("1", f.Doc().GetAttribute(third, "n"));
    EXPECT_STREQ("3", f.Doc().GetAttribute(f.Doc().LastChildOf(f.Root()), "n"));
    // Storing an empty list removes the old items and adds none.
    root.GetList("ITEM", 0);
    EXPECT_EQ("x{} y{}", f.Children(f.Root()));
}

// Wildcards match case-sensitively; plain names ignore case.
TEST(ProfileExchangeTest, ListsMatchWildcardsAndPlainNames) {
    struct ListCase {
        const char* name;
        const char* expected;
        // What IsLikeCompare should say: 1 when the name holds * or ? and is matched as a pattern,
        // 0 when it is compared as a plain name.
        int like;
    };
    // "I*" takes ITEM and Id but not item, and "?tem" takes item but not ITEM, as patterns compare
    // by case. An empty name matches no child.
    const ListCase kCases[] = {
        {"I*", "ITEM Id", 1},          {"?tem", "item", 1},
        {"*", "ITEM Id item text", 1},  // other nodes alike: a text by its text
        {"item", "ITEM item", 0},      {"", "", 0},
    };
    for (const ListCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f("<R><ITEM/><Id/><item/>text</R>");
        ProfileExchange px(&f.Doc(), 1, 0);
        // The profile is a temporary that ends with this statement, while the list is walked
        // further down, so the list has to work without it.
        XmlProfileList list = XmlProfile(&px, f.Root()).GetList(c.name, 0);
        EXPECT_EQ(c.like, list.IsLikeCompare());
        std::string joined;
        for (const std::string& n : Visit(f.Doc(), list))
            joined += (joined.empty() ? "" : " ") + n;
        EXPECT_EQ(c.expected, joined);
    }
}

struct Reports {
    std::vector<std::string> messages;
    // Static, so that it can be passed as a plain function pointer; the object it fills comes back
    // through context.
    static void Collect(void* context, const char* message) {
        static_cast<Reports*>(context)->messages.push_back(message);
    }
};

TEST(ProfileExchangeTest, WildcardListWhileStoringIsReportedAndUsedAsPlainName) {
    Reports reports;
    // Declared after reports and therefore destroyed before it, so the reporter never holds a
    // pointer to a dead object.
    ScopedVerifyReporter capture(&Reports::Collect, &reports);
    Fixture f("<R><ITEM/><Id/></R>");
    ProfileExchange px(&f.Doc(), 0, 0);
    XmlProfileList list = XmlProfile(&px, f.Root()).GetList("I*", 2);
    ASSERT_EQ(1u, reports.messages.size());
    // The text is checked only up to "LINE:", so that moving code in the library does not break
    // the test.
    EXPECT_NE(std::string::npos, reports.messages[0].find("FILE:litexml/xmlprofile LINE:"));
    EXPECT_NE(std::string::npos,
              reports.messages[0].find(" EXCEPTION: m_pPX->IsLoading()||!m_bLikeCompare"));
    // After the report the pattern is taken literally: ITEM and Id are not removed although I*
    // would match them, and two elements actually named I* are added.
    EXPECT_EQ("ITEM{} Id{} I*{} I*{}", f.Children(f.Root()));
    EXPECT_EQ(2u, Visit(f.Doc(), list).size()) << "the stored list walks only what it made";
}

TEST(ProfileExchangeTest, MissingExchangeIsReportedOncePerCall) {
    Reports reports;
    ScopedVerifyReporter capture(&Reports::Collect, &reports);
    Fixture f("<R v=\"4\"><Misc/></R>");
    XmlProfile orphan(nullptr, f.Root());
    // 9 differs from both the attribute's 4 and the default 1, so the checks can tell which of
    // them, if either, was written.
    uint16_t s = 9;
    EXPECT_EQ(0, ExchangeShort(&orphan, "v", &s, 1));
    EXPECT_EQ(9, s) << "without an exchange the direction is unknown: the variable stays";
    ASSERT_EQ(1u, reports.messages.size());
    EXPECT_NE(std::string::npos, reports.messages[0].find("FILE:litexml/xmlprofile LINE:"));
    EXPECT_NE(std::string::npos, reports.messages[0].find(" EXCEPTION: m_pPX!=NULL"));

    reports.messages.clear();
    // Unlike ExchangeShort, a read has a known direction, so without an exchange it still sets the
    // variable to the default.
    EXPECT_EQ(0, orphan.ReadShort("v", &s, 1));
    EXPECT_EQ(1, s);
    EXPECT_EQ(0, orphan.WriteString("v", "x"));
    EXPECT_STREQ("4", f.Attr("v"));
    EXPECT_EQ(nullptr, orphan.GetChild("Misc", 2).GetNode());
    EXPECT_EQ(nullptr, orphan.GetList("Misc", 0).GetHeadPosition());
    EXPECT_EQ(0, orphan.IsLoading());
    EXPECT_EQ(nullptr, orphan.GetDocument());
    // Six calls since the clear: ReadShort, WriteString, GetChild, GetList, IsLoading and
    // GetDocument, with one report each. GetNode and GetHeadPosition on the empty results add
    // none.
    EXPECT_EQ(6u, reports.messages.size());
}

// The same calls run loading and then storing give back what they read.
TEST(ProfileExchangeTest, OneSequenceLoadsAndStores) {
    struct Record {
        char name[8];
        uint16_t port;
        int32_t weight;
        int32_t enabled;
    };
    // One list of fields serves both directions; the exchange behind p decides whether r is filled
    // or written out. A field added here is loaded and stored alike, with no second place to keep
    // in step.
    auto exchange = [](XmlProfile& p, Record& r) {
        ExchangeString(&p, "Name", r.name, sizeof(r.name), "");
        ExchangeShort(&p, "Port", &r.port, 0);
        ExchangeLong(&p, "Weight", &r.weight, 1);
        ExchangeBool(&p, "Enabled", &r.enabled, 0);
    };
    Fixture f(
        "<R><Site><ITEM Name=\"HostNameTooLong\" Port=\"0x1F90\" Weight=\"-2\" Enabled=\"yes\"/>"
        "<ITEM Name=\"B\"/></Site></R>");
    ProfileExchange px(&f.Doc(), 1, 0);
    XmlProfile site = XmlProfile(&px, f.Root()).GetChild("Site", 2);
    std::vector<Record> records;
    XmlProfileList list = site.GetList("ITEM", 0);
    for (XmlNode* pos = list.GetHeadPosition(); pos != nullptr;) {
        XmlProfile p = list.GetNext(pos);
        // Left uninitialised on purpose of the loading rule: each field gets either its attribute
        // or its default.
        Record r;
        exchange(p, r);
        records.push_back(r);
    }
    ASSERT_EQ(2u, records.size());
    // The eight-byte field keeps seven characters and the zero, so the rest of the name is lost on
    // loading and the short form is what gets stored later.
    EXPECT_STREQ("HostNam", records[0].name);
    // 0x1F90 is 4096 + 3840 + 144 = 8080. It is stored as decimal text, so the attribute does not
    // get its hexadecimal form back.
    EXPECT_EQ(8080, records[0].port);
    EXPECT_EQ(-2, records[0].weight);
    EXPECT_EQ(1, records[0].enabled);
    EXPECT_EQ(1, records[1].weight);

    px.SetLoading(0);
    // This removes the ITEMs that were read and makes new empty ones, so the records must have
    // been copied out before it. The count equals records.size(), which keeps records[i] below in
    // range.
    XmlProfileList out = site.GetList("ITEM", static_cast<int>(records.size()));
    size_t i = 0;
    for (XmlNode* pos = out.GetHeadPosition(); pos != nullptr; ++i) {
        XmlProfile p = out.GetNext(pos);
        exchange(p, records[i]);
    }
    XmlNode* first = f.Doc().FindChild(site.GetNode(), "ITEM");
    EXPECT_STREQ("HostNam", f.Doc().GetAttribute(first, "Name"));
    EXPECT_STREQ("8080", f.Doc().GetAttribute(first, "Port"));
    EXPECT_STREQ("-2", f.Doc().GetAttribute(first, "Weight"));
    EXPECT_STREQ("YES", f.Doc().GetAttribute(first, "Enabled"));
}

// A tree that refuses its changes from the n-th on, as a tree without memory does.
class RefusingDocument : public XmlDocument {
public:
    // refuseFrom is the number of changes let through before the first refusal; a negative number
    // refuses none. While the base constructor runs, virtual calls reach the base's own functions,
    // so building the root element uses up nothing of the count.
    explicit RefusingDocument(long refuseFrom) : XmlDocument("R", 936, 65001), m_left(refuseFrom) {}
    XmlNode* AddChild(XmlNode* parent, const char* name, int type, int flags) override {
        return Allowed() ? XmlDocument::AddChild(parent, name, type, flags) : nullptr;
    }
    int SetAttribute(XmlNode* node, const char* attrName, const char* value) override {
        return Allowed() ? XmlDocument::SetAttribute(node, attrName, value) : 0;
    }
    bool Refused() const { return m_refused; }

private:
    bool Allowed() {
        if (m_left < 0 || m_left-- > 0)
            return true;
        m_refused = true;
        return false;
    }
    long m_left;
    // Never reset, so after a whole store it still tells whether a change was turned down on the
    // way.
    bool m_refused = false;
};

// Storing says when a change it made to the tree failed: an element, a list's item or an
// attribute that the tree refused. A tree stored that way is not the whole of what was
// stored, and the writers leave the file as it was when they see it.
TEST(ProfileExchangeTest, StoringSaysWhenTheTreeRefusedAChange) {
    // Adds a Site, three ITEMs and two attributes in each, ten additions to an empty R. The
    // differing defaults matter: "host" and 7 are not equal to "" and 0, so both are written as
    // text.
    auto store = [](XmlDocument& doc, ProfileExchange& px) {
        XmlProfile site = XmlProfile(&px, doc.GetRootElement()).GetChild("Site", 2);
        XmlProfileList list = site.GetList("ITEM", 3);
        int32_t weight = 7;
        for (XmlNode* pos = list.GetHeadPosition(); pos != nullptr;) {
            XmlProfile p = list.GetNext(pos);
            char name[] = "host";
            ExchangeString(&p, "Name", name, sizeof(name), "");
            ExchangeLong(&p, "Weight", &weight, 0);
        }
    };
    // Starts true to enter the loop. Each round lets one more change through, so the refusal moves
    // from the Site over the items and attributes, until a round completes without one and ends
    // the loop.
    bool refused = true;
    for (long refuseFrom = 0; refused; ++refuseFrom) {
        SCOPED_TRACE("changes refused from " + std::to_string(refuseFrom));
        RefusingDocument doc(refuseFrom);
        ProfileExchange px(&doc, 0, 0);
        store(doc, px);
        refused = doc.Refused();
        EXPECT_EQ(refused, px.ChangeFailed());
        EXPECT_EQ(refused ? ExchangeFailure::kOutOfMemory : ExchangeFailure::kNone,
                  px.GetChangeFailure());
        // Stops the test if storing never completes, which would otherwise loop without end.
        ASSERT_LT(refuseFrom, 100);
    }
    RefusingDocument whole(-1);
    ProfileExchange px(&whole, 0, 0);
    store(whole, px);
    EXPECT_FALSE(px.ChangeFailed());
    int items = 0;
    for (XmlNode* c = whole.GetFirstChild(whole.FindChild(whole.GetRootElement(), "Site")); c;
         c = whole.GetNextSibling(c))
        items += whole.GetAttribute(c, "Weight") != nullptr ? 1 : 0;
    EXPECT_EQ(3, items);
}

// A lookup by name takes children of any type: an instruction or a text named like the part
// stands for it. Reading, that part is empty; storing into it is refused (not memory that
// ran out), with the node that refused it. A part that nothing is stored into is no fault.
TEST(ProfileExchangeTest, StoringIntoAnInstructionOrATextIsRefused) {
    struct Case {
        const char* text;
        const char* part;   // GetChild of the root
        const char* inner;  // then GetChild of that, or null for a list of `items` ITEMs
        // Used only when inner is null, and then only for the storing pass; 0 stores nothing into
        // the part and so must not count as a failure.
        int items;
        ExchangeFailure failure;
        int refusingType;  // of the node that refused
    };
    // In the first row the instruction stands before the element Site, and the lookup stops at the
    // first match instead of going on to a child that could hold items. A text is found the same
    // way by its content, so "Misc" and "Option" as texts hide the elements behind them.
    const Case kCases[] = {
        {"<R><?Site?><Site/></R>", "Site", nullptr, 1, ExchangeFailure::kRefused, kXmlInstruction},
        {"<R><?Site?></R>", "Site", nullptr, 0, ExchangeFailure::kNone, 0},
        {"<R>Misc<Misc><Option/></Misc></R>", "Misc", "Option", 0, ExchangeFailure::kRefused,
         kXmlText},
        {"<R><Misc>Option<Option/></Misc></R>", "Misc", "Option", 0, ExchangeFailure::kRefused,
         kXmlText},
        // An instruction holds attributes, which are read and stored alike.
        {"<R><Misc><?Option a=\"1\"?></Misc></R>", "Misc", "Option", 0, ExchangeFailure::kNone, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc("R", 936, 65001);
        std::string copy = c.text;
        ASSERT_EQ(1, doc.Parse(&copy[0], 65001, 1.0f));
        // Loading runs first and leaves the tree as parsed, so the storing pass meets the same
        // nodes. Each pass has its own exchange, because a recorded failure belongs to the
        // exchange.
        for (int storing = 0; storing < 2; ++storing) {
            ProfileExchange px(&doc, storing == 0 ? 1 : 0, 0);
            XmlProfile part = XmlProfile(&px, doc.GetRootElement()).GetChild(c.part, 2);
            int32_t value = 7;
            if (c.inner != nullptr) {
                XmlProfile inner = part.GetChild(c.inner, 2);
                ExchangeLong(&inner, "a", &value, 3);
                // The row with the attribute a="1" is left out: there the instruction supplies a
                // value and the default of 3 does not apply.
                if (storing == 0 && c.failure == ExchangeFailure::kRefused) {
                    EXPECT_EQ(3, value) << "read as empty";
                }
            } else {
                XmlProfileList list = part.GetList("ITEM", storing == 0 ? 0 : c.items);
                if (storing == 0) {
                    EXPECT_EQ(nullptr, list.GetHeadPosition()) << "read as empty";
                }
            }
            if (storing == 0) {
                EXPECT_FALSE(px.ChangeFailed());
                continue;
            }
            EXPECT_EQ(c.failure, px.GetChangeFailure());
            XmlNode* refusing = px.GetRefusingNode();
            // The node is set for a refusal and null otherwise, so a caller can use it to point at
            // what stood in the way.
            EXPECT_EQ(c.failure == ExchangeFailure::kRefused, refusing != nullptr);
            if (refusing != nullptr) {
                EXPECT_EQ(c.refusingType, doc.GetNodeType(refusing));
            }
        }
    }
}

}  // namespace
}  // namespace velmora
