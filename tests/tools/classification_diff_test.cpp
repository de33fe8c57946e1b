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
             XmlNode* site = FindChildElement(doc, Classification(doc, "HCZQ"), "Site");
             doc.SetAttribute(doc.GetFirstChild(site), "Port", "1");
             doc.SetAttribute(Classification(doc, "HYZQ"), "ClassificationName", "x");
         }},
        {"a child element of a record",
         [](XmlDocument& doc) {
             XmlNode* site = FindChildElement(doc, Classification(doc, "CFZQ"), "Site");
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
        const std::vector<std::string> inPlace =
            DiffLines(DiffDocumentAgainst(image, after, nullptr, ""), "");
        EXPECT_EQ(whole, inPlace);
        EXPECT_EQ(std::string(change.name) == "nothing", whole.empty());
    }
}

}  // namespace
}  // namespace tool
}  // namespace velmora
