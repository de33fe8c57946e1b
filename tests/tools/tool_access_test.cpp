// The tool's own access to configuration documents: the classifications listed, a host
// list built from rows with every cut reported, and that list written by the export and read
// back through the exports' own path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "litexml/xml_document.h"
#include "tests/brokercfg/broker_test_util.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/classification_list.h"
#include "tools/documents/document_open.h"
#include "tools/edit/edit_session.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {
namespace {

using velmora::testing::FixturePath;
using velmora::testing::ScratchFolder;

// The gtest comparison macros take their arguments by reference, and a reference cannot be bound
// properly to a packed field that may be misaligned. The copy returned here can be.
template <typename T>
T Get(T value) {
    return value;
}  // packed fields by value

TEST(ToolAccessTest, ListsClassificationsAndReportsCuts) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());

    XmlDocument doc(kConfigRootName, 936, 65001);
    std::string path;
    int encrypted = -1;
    ASSERT_EQ(XmlLoadStatus::kLoaded, OpenConfigDocument(doc, FixturePath("broker.xml").c_str(), 0,
                                                         nullptr, path, encrypted));
    EXPECT_EQ(0, encrypted);
    const std::vector<ClassificationInfo> list = ListClassifications(doc);
    std::vector<std::string> tags;
    for (const ClassificationInfo& c : list)
        tags.push_back(c.tag);
    EXPECT_EQ((std::vector<std::string>{"HTZQ", "abc", "ABC", "EMPTY"}), tags);
    EXPECT_EQ("\xBB\xAA\xCC\xA9\xD6\xA4\xC8\xAF", list[0].name);
    ClassificationBlock block;
    EXPECT_EQ(ClassificationRead::kRead, ReadClassificationBlock(doc, "htzq", block));
    EXPECT_EQ(4, block.listSite.GetCount());
    ClassificationBlock none;
    EXPECT_EQ(ClassificationRead::kNotFound, ReadClassificationBlock(doc, "NOPE", none));
    EXPECT_EQ(0, none.listSite.GetCount());

    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    table.nHostCount = 150;
    for (int i = 0; i < 150; ++i) {
        std::snprintf(table.szHostName[i], sizeof(table.szHostName[i]), "h%d", i);
        table.wHostPort[i] = 7708;
    }
    std::memset(table.szHostName[0], 'n', 48);
    std::memset(table.szHostYybids[0], 'y', 99);
    table.dwHostWeight[1] = 65536;
    const std::string file = folder.Path("tool.xml");
    ProcessJYHostFromXML("X", file.c_str(), 0, 2, &table, 0);
    JyHostTable back;
    int found = 0;
    EXPECT_EQ(XmlLoadStatus::kLoaded, ReadHostTable("x", file.c_str(), 2, back, 0, nullptr, &found,
                                                    platform::DefaultServices().files));
    EXPECT_EQ(1, found);
    table.dwHostWeight[1] = 0;  // the document keeps the low 16 bits
    EXPECT_EQ(0, std::memcmp(&table, &back, sizeof(table)));

    // A new file holds its classification at the top level; it is listed all the same.
    XmlDocument newFile(kConfigRootName, 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded, LoadConfigDocument(newFile, file.c_str(), 0, nullptr,
                                                         platform::DefaultServices().files));
    const std::vector<ClassificationInfo> top = ListClassifications(newFile);
    ASSERT_EQ(1u, top.size());
    EXPECT_EQ("X", top[0].name);
    EXPECT_EQ("X", top[0].tag);
}

// Beside its messages, an edit tells a second front end how it ended: refused with every
// value, a dry run with its difference, nothing to change, a save that failed with its cause.
TEST(ToolAccessTest, AnEditTellsHowItEnded) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string file = folder.Path("outcome.xml");
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        std::fputs(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem><Classification>"
            "<ITEM ClassificationName=\"O\" QsTag=\"O\"/></Classification></ProfileOfSystem>\n",
            out);
        std::fclose(out);
    }
    const std::string tag = "O";
    auto run = [&](bool dryRun, bool loss, bool change) {
        EditOptions options;
        options.dryRun = dryRun;
        EditSession session("test", options);
        EXPECT_EQ(kExitSuccess, session.Open(file, "", &tag));
        if (loss) {
            InputLoss refused;
            refused.place.file = "input";
            refused.what = "too long";
            session.AddLoss(refused);
        }
        if (change)
            session.Block().options.wSwapCombo = 1;
        session.StoreBlock();
        session.Finish("a change");
        return std::make_pair(session.Outcome(), session.Diff().Empty());
    };
    const auto refused = run(false, true, true);
    EXPECT_EQ(EditOutcome::kRefused, refused.first.kind);
    ASSERT_EQ(1u, refused.first.refusals.size());
    EXPECT_EQ("too long", refused.first.refusals[0].what);
    EXPECT_EQ("nothing was written: 1 value would not be stored as given", refused.first.cause);
    const auto dry = run(true, false, true);
    EXPECT_EQ(EditOutcome::kDryRun, dry.first.kind);
    EXPECT_FALSE(dry.second);
    EXPECT_EQ(EditOutcome::kNothingToChange, run(false, false, false).first.kind);
    EXPECT_EQ(EditOutcome::kWritten, run(false, false, true).first.kind);
}

}  // namespace
}  // namespace tool
}  // namespace velmora
