// The difference of an edit, which compares in place the classifications that stayed as they
// were, against the difference of the two whole images: the same lines for every kind of
// change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "tools/edit/classification_diff.h"

namespace velmora {
namespace tool {
namespace {

// Two tests hold the difference of configuration documents to its printed lines. The first loads
// the sample twice, lets a Change alter the second copy and expects DiffDocumentAgainst, which
// reads the live document, to give the lines that DiffDocuments gives for two images. The second
// needs no XML: it fills the Site rows of hand-made images and spells out the expected lines, so
// the pairing of rows is held to exact text.
struct Change {
    const char* name;
    std::function<void(XmlDocument&)> apply;
};

XmlNode* Classification(XmlDocument& doc, const char* tag) { return FindClassification(doc, tag); }

TEST(ClassificationDiffTest, ComparingInPlaceGivesTheDifferenceOfTheWholeImages) {
    const Change kChanges[] = {
        {"nothing", [](XmlDocument&) {}},
        {"an option of one classification",
         [](XmlDocument& doc) {
             XmlNode* misc = FindChildElement(doc, Classification(doc, "MDZQ"), "Misc");
             doc.SetAttribute(FindChildElement(doc, misc, "Option"), "SwapCombo", "7");
         }},
        {"a host of one and the name of another",
         [](XmlDocument& doc) {
             // The first host of Site changes in one classification and the ITEM's own attribute
             // in another, so the difference has to cover two classifications at once.
             XmlNode* site = FindChildElement(doc, Classification(doc, "HCZQ"), "Site");
             doc.SetAttribute(doc.GetFirstChild(site), "Port", "1");
             doc.SetAttribute(Classification(doc, "HYZQ"), "ClassificationName", "x");
         }},
        {"a child element of a record",
         [](XmlDocument& doc) {
             XmlNode* site = FindChildElement(doc, Classification(doc, "CFZQ"), "Site");
             // No attribute changes here. The check for an empty difference below therefore
             // demands that a new child element alone counts as a change of the record.
             doc.AddChild(doc.GetFirstChild(site), "Note", kXmlEmptyElement, 0);
         }},
        {"a section removed",
         [](XmlDocument& doc) {
             XmlNode* item = Classification(doc, "MDZQ");
             doc.RemoveNode(FindChildElement(doc, item, "Branch"));
         }},
        {"a classification removed",
         [](XmlDocument& doc) { doc.RemoveNode(Classification(doc, "HCZQ")); }},
    };
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        // Both documents are loaded afresh for each change, so no change reaches the next case.
        XmlDocument before(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        XmlDocument after(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  before.LoadFileWithStatus(VELMORA_SAMPLE_XML, nullptr,
                                            platform::DefaultServices().files));
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  after.LoadFileWithStatus(VELMORA_SAMPLE_XML, nullptr,
                                           platform::DefaultServices().files));
        change.apply(after);

        DocumentImage image = ImageOfDocument(before);
        const std::vector<std::string> whole =
            DiffLines(DiffDocuments(image, ImageOfDocument(after), nullptr, ""), "");
        // The changed document itself is passed here, not its image, so a part wrongly taken as
        // unchanged would be missing from these lines but not from whole.
        const std::vector<std::string> inPlace =
            DiffLines(DiffDocumentAgainst(image, after, nullptr, ""), "");
        EXPECT_EQ(whole, inPlace);
        // Two empty lists are equal too. Only the case called nothing may end that way, so a
        // change that missed its node fails here.
        EXPECT_EQ(std::string(change.name) == "nothing", whole.empty());
    }
}

ItemImage Host(const char* name, const char* port) {
    ItemImage row;
    // The expected lines print the attributes in this order. The address is the same in all rows,
    // so they differ by name and port alone.
    row.attributes = {{"Name", name}, {"Address", "10.0.0.1"}, {"Port", port}};
    return row;
}

// The rows of a section are paired by what they hold, whatever the case and order of their
// attribute names; a row that matches none is added, removed or paired with its neighbour.
TEST(ClassificationDiffTest, RowsPairByTheirContent) {
    ItemImage recased;  // host a, its names in another case and order
    recased.attributes = {{"PORT", "1"}, {"name", "a"}, {"ADDRESS", "10.0.0.1"}};
    ItemImage twice = Host("a", "1");  // a later attribute of the same name is not compared
    twice.attributes.push_back({"port", "9"});
    ItemImage renamed = Host("a", "1");  // only what the edit does not set differs
    renamed.attributes[0].value = "z";
    struct Case {
        const char* name;
        std::vector<ItemImage> before;
        std::vector<ItemImage> after;
        bool scoped;  // the edit sets Port of Site
        std::vector<std::string> lines;
    };
    // Removed rows are numbered by their place before the edit, added ones by their place after
    // it, both from 1. In the first case b and c keep their order and pair up, while a, though
    // equal on both sides, is told as removed at 1 and added at 3.
    const Case kCases[] = {
        {"a row moved",
         {Host("a", "1"), Host("b", "2"), Host("c", "3")},
         {Host("b", "2"), Host("c", "3"), Host("a", "1")},
         false,
         {"classification MDZQ:", "  Site: 1 added, 1 removed",
          "    - host 1: Name=a Address=10.0.0.1 Port=1",
          "    + host 3: Name=a Address=10.0.0.1 Port=1"}},
        {"a row duplicated",
         {Host("a", "1"), Host("b", "2")},
         {Host("a", "1"), Host("a", "1"), Host("b", "2")},
         false,
         {"classification MDZQ:", "  Site: 1 added",
          "    + host 2: Name=a Address=10.0.0.1 Port=1"}},
        {"rows equal but for one attribute",
         {Host("a", "1"), Host("b", "2")},
         {Host("a", "1"), Host("b", "3")},
         false,
         {"classification MDZQ:", "  Site: 1 changed", "    ~ host 2: Port 2 -> 3"}},
        {"names in another case and order",
         {Host("a", "1"), Host("b", "2")},
         {Host("b", "3"), recased},
         false,
         {"classification MDZQ:", "  Site: 1 added, 1 removed",
          "    + host 1: Name=b Address=10.0.0.1 Port=3",
          "    - host 2: Name=b Address=10.0.0.1 Port=2"}},
        {"a name twice",
         {Host("a", "1"), Host("b", "2")},
         {Host("b", "3"), twice},
         false,
         {"classification MDZQ:", "  Site: 1 added, 1 removed",
          "    + host 1: Name=b Address=10.0.0.1 Port=3",
          "    - host 2: Name=b Address=10.0.0.1 Port=2"}},
        {"an attribute the edit does not set",
         {Host("a", "1"), Host("b", "2")},
         {Host("b", "3"), renamed},
         true,
         {"classification MDZQ:", "  Site: 1 added, 1 removed",
          "    + host 1: Name=b Address=10.0.0.1 Port=3",
          "    - host 2: Name=b Address=10.0.0.1 Port=2",
          "  side effects of the write:", "    Site Name a stored as z (host 2)"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DocumentImage before;
        before.classifications.resize(1);
        before.classifications[0].tag = "MDZQ";
        before.classifications[0].sections[kPartSite].present = true;
        // Copied before the rows are filled in, so both images share the tag and the present
        // section and differ in their rows alone.
        DocumentImage after = before;
        before.classifications[0].sections[kPartSite].items = c.before;
        after.classifications[0].sections[kPartSite].items = c.after;
        EditScope scope;
        // With only Port named as set by the edit, rows a and z pair in spite of their names. The
        // name is then told under the side effects, with the row's place after the edit, host 2.
        scope.SetKeys(kPartSite, {"Port"});
        const std::vector<std::string> lines =
            DiffLines(DiffDocuments(before, after, c.scoped ? &scope : nullptr, "MDZQ"), "");
        // The whole list is compared, so an extra line or another order fails as well.
        EXPECT_EQ(c.lines, lines);
    }
}

}  // namespace
}  // namespace tool
}  // namespace velmora
