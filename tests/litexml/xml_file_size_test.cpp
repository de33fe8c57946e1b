// Files past the size a document may have: refused from the size alone, however the bytes
// would read, and before the tree is touched. The files are sparse (they take no room on the
// disk) but of 256 MiB and 3 GiB: a program of its own with the ctest label "large", which the
// quick run ("ctest -LE large") leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "document_test_util.h"
#include "litexml/xml_document.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using testing_doc::ScratchFolder;
using testing_doc::WriteFileBytes;

const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";

struct SizeCase {
    const char* label;
    int64_t size;
    const char* password;  // null: the plain form
};

TEST(XmlFileSizeTest, LoadRefusesAFilePastTheLimitFromItsSize) {
    const SizeCase kCases[] = {
        {"3 GiB", int64_t(3) << 30, nullptr},
        {"3 GiB, encrypted", (int64_t(3) << 30) + 4, kPassword},
        {"one byte past the limit", kMaxDocumentFileBytes + 1, nullptr},
    };
    ScratchFolder folder("load_size");
    int index = 0;
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.File(("case" + std::to_string(index++)).c_str());
        WriteFileBytes(path, "");
        std::error_code ec;
        fs::resize_file(path, static_cast<uintmax_t>(c.size), ec);
        if (ec) {
            std::printf("not tried here: %s (no sparse file of that size)\n", c.label);
            continue;
        }
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        doc.SetAttribute(doc.GetRootElement(), "kept", "1");
        const XmlLoadStatus status =
            doc.LoadFileWithStatus(path.c_str(), c.password, platform::DefaultServices().files);
        EXPECT_EQ(XmlLoadStatus::kTooLarge, status) << DescribeLoadStatus(status);
        EXPECT_STREQ("1", doc.GetAttribute(doc.GetRootElement(), "kept")) << "the tree was touched";

        XmlDocument again("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(0, again.LoadFile(path.c_str(), c.password, platform::DefaultServices().files));
    }
}

// Deep nesting: each level writes up to 259 tabs of indentation on two lines, so 600,000
// levels of one-letter elements make a text of more than 300 MB. A save is refused as too
// large from the writer's measure, in every form, before the text is built.
TEST(XmlFileSizeTest, SaveRefusesADeepTreeFromItsMeasuredSize) {
    XmlDocument doc("R", 936, 65001);
    XmlNode* node = doc.GetRootElement();
    for (int i = 0; i < 600000 && node != nullptr; ++i)
        node = doc.AddChild(node, "d", kXmlElement, kXmlAddAlways | kXmlAddDefault);
    ASSERT_NE(nullptr, node);
    ScratchFolder folder("deep_save");
    const std::string path = folder.File("deep.xml");
    for (int fileCodePage : {65001, 65000, -1, 936}) {
        SCOPED_TRACE(fileCodePage);
        doc.SetFileCodePage(fileCodePage);
        int size = -1;
        EXPECT_EQ(XmlSaveStatus::kTooLarge, doc.SaveToMemoryWithStatus(nullptr, 0, &size));
        EXPECT_EQ(-1, size);
        for (const char* password : {static_cast<const char*>(nullptr), kPassword}) {
            const XmlSaveStatus saved =
                doc.SaveFileWithStatus(path.c_str(), password, platform::DefaultServices().files);
            EXPECT_EQ(XmlSaveStatus::kTooLarge, saved) << DescribeSaveStatus(saved);
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

}  // namespace
}  // namespace velmora
