// velmora check as a user runs it: its lines, its JSON and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ToolCheckTest, SampleHasNoProblemsInEitherForm) {
    // The plain sample and the encrypted one must give the same verdict, with no option telling
    // the tool which form it reads.
    for (const std::string& file : {SampleXml(), SampleXmb()}) {
        SCOPED_TRACE(file);
        const ToolRun run = RunTool({"check", file});
        EXPECT_EQ(0, run.exitCode) << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, ": no problems found\n")) << run.out;
    }
}

TEST(ToolCheckTest, ErrorsExitOneWarningsZero) {
    const std::string broken = ScratchPath("check-broken.xml");
    WriteFileBytes(broken,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<ProfileOfSystem><Classification>\n"
                   "<ITEM QsTag=\"A\"><Site><ITEM Port=\"0x10\"/></Site></ITEM>\n"
                   "<ITEM QsTag=\"a\"/>\n"
                   "</Classification></ProfileOfSystem>\n");
    const ToolRun run = RunTool({"check", broken});
    EXPECT_EQ(1, run.exitCode) << run.out;
    EXPECT_TRUE(Contains(run.out, broken + ":3:29: warning: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[number-rewritten]\n")) << run.out;
    // Tags are compared without regard to case, so "a" repeats "A". The error is placed on the
    // second of the two.
    EXPECT_TRUE(Contains(run.out, broken + ":4:7: error: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, broken + " (plain): 1 error, 1 warning\n")) << run.out;

    const ToolRun json = RunTool({"check", broken, "--json"});
    EXPECT_EQ(1, json.exitCode);
    const JsonValue value = ParseOrFail(json.out);
    EXPECT_EQ(broken, value["file"].text);
    // An absent member reads as 0, so expecting 1 also proves that the member is there.
    EXPECT_EQ(1, value["errors"].number);
    EXPECT_EQ(1, value["warnings"].number);
    // Must stop the test when it fails, because indexing past the end of an array throws.
    ASSERT_EQ(2u, value["problems"].size());
    const JsonValue& error = value["problems"][1];
    EXPECT_EQ("error", error["severity"].text);
    EXPECT_EQ("duplicate-tag", error["kind"].text);
    EXPECT_EQ(4, error["line"].number);
    EXPECT_EQ(7, error["column"].number);

    // Only the warning left: exit 0.
    WriteFileBytes(broken,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<ProfileOfSystem><Classification>\n"
                   "<ITEM QsTag=\"A\"><Site><ITEM Port=\"0x10\"/></Site></ITEM>\n"
                   "</Classification></ProfileOfSystem>\n");
    const ToolRun warned = RunTool({"check", broken});
    EXPECT_EQ(0, warned.exitCode) << warned.out;
    EXPECT_TRUE(Contains(warned.out, "0 errors, 1 warning\n")) << warned.out;
}

TEST(ToolCheckTest, FileNotReadAndUsage) {
    // No test here creates this file. A file that cannot be read gives status 1, like errors found
    // in one, while wrong arguments give 2.
    const ToolRun missing = RunTool({"check", ScratchPath("check-none.xml")});
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_TRUE(Contains(missing.err, "check-none.xml")) << missing.err;
    EXPECT_EQ(2, RunTool({"check"}).exitCode);
    // Neither file is created here, so status 2 instead of 1 shows that wrong usage takes
    // precedence over an unreadable file.
    EXPECT_EQ(2, RunTool({"check", "a.xml", "b.xml"}).exitCode);
    EXPECT_EQ(2, RunTool({"check", "a.xml", "--frob"}).exitCode);
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
