// The tool's own access to configuration documents: the classifications listed, a host
// list built from rows with every cut reported, and that list written by the export and read
// back through the exports' own path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "litexml/xml_document.h"
#include "tests/brokercfg/broker_test_util.h"
#include "tools/classification_list.h"
#include "tools/document_open.h"
#include "tools/host_rows.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {
namespace {

using velmora::testing::FixturePath;
using velmora::testing::ScratchFolder;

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

    std::vector<HostRow> rows(152);
    rows[0].name = std::string(60, 'n');
    rows[0].yybids = std::string(100, 'y');
    rows[1].port = 70000;
    rows[1].weight = 65536;
    JyHostTable table;
    HostTableReport report;
    BuildHostTable(rows, table, report);
    EXPECT_EQ(152, report.rowsGiven);
    EXPECT_EQ(150, report.rowsTaken);
    EXPECT_EQ(2, report.rowsDropped);
    EXPECT_EQ(150, Get(table.nHostCount));
    ASSERT_EQ(4u, report.cuts.size());
    EXPECT_STREQ("Name", report.cuts[0].column);
    EXPECT_EQ(60u, report.cuts[0].given);
    EXPECT_EQ(48u, report.cuts[0].kept);
    EXPECT_STREQ("yybids", report.cuts[1].column);
    EXPECT_EQ(99u, report.cuts[1].kept);
    EXPECT_STREQ("Port", report.cuts[2].column);
    EXPECT_EQ(4464u, report.cuts[2].kept);
    EXPECT_STREQ("Weight", report.cuts[3].column);
    EXPECT_EQ(0u, report.cuts[3].kept);
    EXPECT_EQ(std::string(48, 'n'), table.szHostName[0]);
    EXPECT_EQ(7708, Get(table.wHostPort[2]));

    const std::string file = folder.Path("tool.xml");
    ProcessJYHostFromXML("X", file.c_str(), 0, 2, &table, 0);
    JyHostTable back;
    int found = 0;
    EXPECT_EQ(XmlLoadStatus::kLoaded,
              ReadHostTable("x", file.c_str(), 2, back, 0, nullptr, &found));
    EXPECT_EQ(1, found);
    table.dwHostWeight[1] = 0;  // the document keeps the low 16 bits
    EXPECT_EQ(0, std::memcmp(&table, &back, sizeof(table)));

    // A new file holds its classification at the top level; it is listed all the same.
    XmlDocument newFile(kConfigRootName, 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded, LoadConfigDocument(newFile, file.c_str(), 0, nullptr));
    const std::vector<ClassificationInfo> top = ListClassifications(newFile);
    ASSERT_EQ(1u, top.size());
    EXPECT_EQ("X", top[0].name);
    EXPECT_EQ("X", top[0].tag);
}

}  // namespace
}  // namespace tool
}  // namespace velmora
