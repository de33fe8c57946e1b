// The text of an encrypted document in working memory: deciphered while it loads, and
// before it is enciphered while it saves. Every working buffer that held it is cleared before
// its memory goes back to the heap: this program's allocation functions see each block as it
// is released (testkit/watched_heap.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document_test_util.h"
#include "litexml/xml_document.h"
#include "testkit/watched_heap.h"

namespace velmora {
namespace {

using testkit::Watching;

const char kMarker[] = "Qz7-secret-host-10.9.8.7-Qz7";
const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";

// The marker as it stands (the memory code page text) and as UTF-16 little-endian.
std::vector<std::string> MarkerForms() {
    std::string marker16;
    for (const char* p = kMarker; *p; ++p) {
        marker16 += *p;
        marker16 += '\0';
    }
    return {kMarker, marker16};
}

// A document whose text is long enough that every working buffer lies on the heap.
void Fill(XmlDocument& doc) {
    XmlNode* item = doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
    std::string value;
    while (value.size() < 4000)
        value += kMarker;
    doc.SetAttribute(item, "Address", value.c_str());
    doc.SetNodeText(doc.AddChild(item, "Note", kXmlElement, kXmlAddDefault), kMarker);
}

TEST(XmlSecretsTest, EncryptedTextIsClearedBeforeItsMemoryIsReleased) {
    testing_doc::ScratchFolder folder("secrets");
    const std::vector<std::string> markers = MarkerForms();
    const int kFileCodePages[] = {65001, -1, 65000, 936};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        const std::string path = folder.File("doc.xmb");
        {
            XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
            Fill(doc);
            Watching watch(markers);
            ASSERT_EQ(
                XmlSaveStatus::kSaved,
                doc.SaveFileWithStatus(path.c_str(), kPassword, platform::DefaultServices().files));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "saving";
        }
        XmlDocument back("ProfileOfSystem", 936, 65001);
        {
            Watching watch(markers);
            ASSERT_EQ(XmlLoadStatus::kLoaded,
                      back.LoadFileWithStatus(path.c_str(), kPassword,
                                              platform::DefaultServices().files));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "loading";
        }
        EXPECT_NE(nullptr,
                  std::strstr(back.GetAttribute(back.FindPath("//ITEM"), "Address"), kMarker));
    }
}

// The loaded tree keeps the deciphered text that it parsed: that text is cleared too, when
// the tree lets it go (its last node removed, or the tree destroyed).
TEST(XmlSecretsTest, DecipheredTextTheTreeKeepsIsClearedWhenItGoes) {
    testing_doc::ScratchFolder folder("secrets_kept");
    const std::vector<std::string> markers = MarkerForms();
    const int kFileCodePages[] = {65001, 936};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        const std::string path = folder.File("doc.xmb");
        {
            XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
            Fill(doc);
            ASSERT_EQ(1, doc.SaveFile(path.c_str(), kPassword, platform::DefaultServices().files));
        }
        XmlDocument cleared("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(
            XmlLoadStatus::kLoaded,
            cleared.LoadFileWithStatus(path.c_str(), kPassword, platform::DefaultServices().files));
        {
            Watching watch(markers);
            cleared.Clear();
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "cleared";
        }
        auto* destroyed = new XmlDocument("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  destroyed->LoadFileWithStatus(path.c_str(), kPassword,
                                                platform::DefaultServices().files));
        {
            Watching watch(markers);
            delete destroyed;
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "destroyed";
        }
    }
}

// The watch does see the text in released blocks: a plain file is no secret, and its load
// releases its working buffers as they are.
TEST(XmlSecretsTest, TheWatchSeesTheTextOfAPlainLoad) {
    testing_doc::ScratchFolder folder("secrets_plain");
    const std::string path = folder.File("doc.xml");
    {
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        Fill(doc);
        ASSERT_EQ(1, doc.SaveFile(path.c_str(), nullptr, platform::DefaultServices().files));
    }
    XmlDocument back("ProfileOfSystem", 936, 65001);
    const std::vector<std::string> markers = MarkerForms();
    Watching watch(markers);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              back.LoadFileWithStatus(path.c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_LT(0, watch.ReleasedWithMarker());
}

}  // namespace
}  // namespace velmora
