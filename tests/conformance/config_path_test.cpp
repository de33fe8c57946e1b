// Which file the configuration exports read and write: a ".xml" name and its ".xmb" twin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

std::string DocumentWithHost(const std::string& host) {
    return "<ProfileOfSystem><Classification><ITEM QsTag=\"P\"><Site><ITEM Name=\"" + host +
           "\"/></Site></ITEM></Classification></ProfileOfSystem>";
}

// The host name that a read of `name` gives, "" when nothing was read.
std::string ReadHost(const std::string& name, int useXmb) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    ProcessJYHostFromXML("P", name.c_str(), 1, 0, table.get(), useXmb);
    return table->nHostCount == 1 ? table->szHostName[0] : "";
}

TEST(ConfigPath, ReadsChooseBetweenThePlainFileAndItsTwin) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(WriteFileBytes(folder.Path("both.XML"), DocumentWithHost("plain")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("both.xmb"), MakeXmbFile(DocumentWithHost("enc"))));
    ASSERT_TRUE(WriteFileBytes(folder.Path("only.xml"), DocumentWithHost("plain")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("direct.xmb"), MakeXmbFile(DocumentWithHost("enc"))));
    ASSERT_TRUE(WriteFileBytes(folder.Path("clear.xmb"), DocumentWithHost("clear")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("other.txt"), DocumentWithHost("text")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("other.xmb"), MakeXmbFile(DocumentWithHost("enc"))));
    ASSERT_TRUE(WriteFileBytes(folder.Path("clear.xml"), DocumentWithHost("plain")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("clear2.xml"), DocumentWithHost("plain")));
    ASSERT_TRUE(WriteFileBytes(folder.Path("clear2.xmb"), DocumentWithHost("clear")));

    struct Case {
        const char* name;
        int useXmb;
        const char* host;
    } const cases[] = {
        {"both.XML", 0, "enc"},                              // an existing twin is preferred
        {"both.XML", 1, "enc"},   {"only.xml", 0, "plain"},  // no twin: the plain file
        {"only.xml", 1, ""},    // bUseXmb takes the twin although it is missing
        {"direct.xmb", 0, ""},  // an ".xmb" name is read as plain text
        {"direct.xmb", 1, ""},    {"clear.xmb", 1, "clear"},
        {"other.txt", 1, "text"},  // other endings are used as they are
        {"clear2.xml", 0, ""},     // the twin is taken and must be encrypted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " bUseXmb " << c.useXmb);
        EXPECT_EQ(c.host, ReadHost(folder.Path(c.name), c.useXmb));
    }
}

TEST(ConfigPath, WritesGoToTheTwinWithALowerCaseEnding) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 1;
    PutField(table->szHostName[0], 50, "w");

    ProcessJYHostFromXML("P", folder.Path("a.XmL").c_str(), 0, 0, table.get(), 1);
    EXPECT_FALSE(FileExists(folder.Path("a.XmL")));
    EXPECT_TRUE(FileExists(folder.Path("a.xmb")));
    EXPECT_EQ("w", ReadHost(folder.Path("a.XmL"), 0));

    // Without bUseXmb and without a twin the plain name is written, in plain text.
    ProcessJYHostFromXML("P", folder.Path("b.xml").c_str(), 0, 0, table.get(), 0);
    EXPECT_FALSE(FileExists(folder.Path("b.xmb")));
    EXPECT_EQ(0u, ReadFileBytes(folder.Path("b.xml")).find("<?xml version=\"1.0\""));

    // A name given with ".xmb" is written as plain text under that name.
    ProcessJYHostFromXML("P", folder.Path("c.xmb").c_str(), 0, 0, table.get(), 1);
    EXPECT_EQ(0u, ReadFileBytes(folder.Path("c.xmb")).find("<?xml version=\"1.0\""));
    EXPECT_EQ("w", ReadHost(folder.Path("c.xmb"), 0));
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
