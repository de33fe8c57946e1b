// velmora diff: classifications compared in the tool's terms, either side plain or encrypted,
// with the exit status of diff(1).
#include <gtest/gtest.h>

#include <string>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Replaces just the first occurrence. Text that is not there is a test failure naming it, not a
// crash: the input comes back unchanged, so an edit that no longer fits the sample is told apart
// from a wrong diff.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(ToolDiffTest, SameContentInAnyFormIsNoDifference) {
    const std::string utf16 = ScratchPath("diff-utf16.xml");
    // A failed conversion ends the test here, since the loop below would otherwise compare against
    // a file that does not exist.
    ASSERT_EQ(0, RunTool({"convert", SampleXml(), utf16, "--encoding", "utf-16"}).exitCode);
    for (const std::string& other : {SampleXmb(), utf16}) {
        SCOPED_TRACE(other);
        const ToolRun run = RunTool({"diff", SampleXml(), other});
        EXPECT_EQ(0, run.exitCode) << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, "no difference\n")) << run.out;
    }
}

TEST(ToolDiffTest, ChangesPerClassificationExitOne) {
    std::string text = ReadFileBytes(SampleXml());
    text = Replaced(text, "Port=\"7709\"", "Port=\"7710\"");
    text = Replaced(text, "<ITEM AccountType=\"9\" Prompt=\"客户号\" HostType=\"0\"/>", "");
    text = Replaced(text, "SwapCombo=\"1\"", "SwapCombo=\"2\"");
    // A tag identifies its classification, so changing it is not reported as a change: HYZX is
    // expected as added and HYZQ as removed.
    text = Replaced(text, "QsTag=\"HYZQ\"", "QsTag=\"HYZX\"");
    const std::string changed = ScratchPath("diff-changed.xml");
    WriteFileBytes(changed, text);

    // The encrypted form is the first side and the edited plain text the second, which is why the
    // first expected piece puts "(encrypted)" just before the "+++" line.
    const ToolRun run = RunTool({"diff", SampleXmb(), changed});
    EXPECT_EQ(1, run.exitCode) << run.err;
    const char* expected[] = {
        " (encrypted)\n+++ ",
        "classification MDZQ:\n  Site: 1 changed\n    ~ host 3: Port 7709 -> 7710\n",
        "  LoginMode: 1 removed\n    - account type 2: AccountType=9 Prompt=客户号 HostType=0\n",
        "  Option:\n    SwapCombo 1 -> 2\n",
        "classification HYZX added:\n",
        "classification HYZQ removed:\n",
    };
    for (const char* part : expected)
        EXPECT_TRUE(Contains(run.out, part)) << "missing: " << part << "\n" << run.out;
    // HCZQ was not edited, so even its name must be absent from the output.
    EXPECT_FALSE(Contains(run.out, "HCZQ")) << run.out;

    // One classification: only its changes, and none in one that is the same.
    const ToolRun one = RunTool({"diff", SampleXmb(), changed, "--tag", "mdzq", "--json"});
    // The tag is given in lower case and still selects MDZQ; the HYZQ edit in the same file must
    // not reach this result.
    EXPECT_EQ(1, one.exitCode) << one.err;
    const JsonValue value = ParseOrFail(one.out);
    EXPECT_FALSE(value["same"].boolean);
    EXPECT_TRUE(value["a"]["encrypted"].boolean);
    EXPECT_FALSE(value["b"]["encrypted"].boolean);
    ASSERT_EQ(1u, value["classifications"].size());
    EXPECT_EQ("MDZQ", value["classifications"][0]["tag"].text);
    // The two files do differ, but the exit status speaks only for the classification asked for,
    // so it is 0.
    const ToolRun same = RunTool({"diff", SampleXml(), changed, "--tag", "HCZQ"});
    EXPECT_EQ(0, same.exitCode) << same.out;
}

TEST(ToolDiffTest, TroubleExitsTwo) {
    const std::string broken = ScratchPath("diff-broken.xml");
    // The element is never closed, so the file does not load. That is 2, kept apart from the 1
    // that means a difference.
    WriteFileBytes(broken, "<ProfileOfSystem>");
    const ToolRun notLoaded = RunTool({"diff", SampleXml(), broken});
    EXPECT_EQ(2, notLoaded.exitCode);
    EXPECT_TRUE(Contains(notLoaded.err, "diff-broken.xml")) << notLoaded.err;
    EXPECT_EQ(2, RunTool({"diff", SampleXml(), ScratchPath("diff-none.xml")}).exitCode);

    // MDQZ is in neither file. Without this rule, two absent classifications could pass as equal
    // with exit status 0.
    const ToolRun neither = RunTool({"diff", SampleXml(), SampleXmb(), "--tag", "MDQZ"});
    EXPECT_EQ(2, neither.exitCode);
    EXPECT_TRUE(Contains(neither.err, "(known: MDZQ, HCZQ, CFZQ, HYZQ)")) << neither.err;

    // One side missing, an empty tag and a dash for both sides are mistakes in the command line
    // and share the status of a file that cannot be loaded.
    EXPECT_EQ(2, RunTool({"diff", SampleXml()}).exitCode);
    EXPECT_EQ(2, RunTool({"diff", SampleXml(), SampleXmb(), "--tag", ""}).exitCode);
    EXPECT_EQ(2, RunTool({"diff", "-", "-"}).exitCode);
}

// A name given is that file: "broker.xml" beside its twin "broker.xmb" is the plain one, with
// a note that the client reads the twin; --twin reads as the client does.
TEST(ToolDiffTest, ANameGivenIsThatFile) {
    const std::string xml = ScratchPath("named.xml");
    WriteFileBytes(xml, Replaced(ReadFileBytes(SampleXml()), "Port=\"7709\"", "Port=\"7710\""));
    const std::string xmb = CopyToScratch(SampleXmb(), "named.xmb");
    const ToolRun run = RunTool({"diff", xml, xmb});
    EXPECT_EQ(1, run.exitCode) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Port 7710 -> 7709")) << run.out;
    EXPECT_EQ("velmora: note: " + xml + " has an encrypted twin " + xmb +
                  ", which the client reads instead (give --twin to read it)\n",
              run.err);
    const ToolRun twin = RunTool({"diff", xml, xmb, "--twin"});
    EXPECT_EQ(0, twin.exitCode) << twin.out << twin.err;
    EXPECT_EQ("", twin.err);
    const ToolRun json = RunTool({"diff", xml, xmb, "--json"});
    EXPECT_EQ(xml, ParseOrFail(json.out)["a"]["file"].text);
    EXPECT_FALSE(ParseOrFail(json.out)["a"]["encrypted"].boolean);
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
