// "-" as FILE or OUT: the standard input where a document is read, the standard output where
// one is written; never a file of that name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

// What the last run wrote to its standard output, byte for byte (an encrypted form has no
// lines whose ends could be turned).
std::string RawOutput() { return ReadFileBytes(ScratchPath("tool.out")); }

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The backup of an encrypted document keeps its name and its form ("a.xmb.bak"): the
// commands that read a document read it as the encrypted form it is.
TEST(ToolStreamsTest, AnEncryptedBackupIsReadAsWhatItIs) {
    const std::string bak = ScratchPath("streams.xmb.bak");
    WriteFileBytes(bak, ReadFileBytes(SampleXmb()));
    const ToolRun show = RunTool({"hosts", bak, "--tag", "MDZQ"});
    ASSERT_EQ(0, show.exitCode) << show.err;
    EXPECT_TRUE(Contains(show.out, "file: " + bak + " (encrypted)\n")) << show.out;
    const std::string direct = RunTool({"hosts", SampleXmb(), "--tag", "MDZQ"}).out;
    EXPECT_EQ(direct.substr(direct.find('\n')), show.out.substr(show.out.find('\n')));
    EXPECT_EQ(0, RunTool({"diff", SampleXmb(), bak}).exitCode);
    const ToolRun check = RunTool({"check", bak});
    EXPECT_EQ(RunTool({"check", SampleXmb()}).exitCode, check.exitCode) << check.out << check.err;
    EXPECT_FALSE(Contains(check.out + check.err, "password")) << check.out << check.err;
}

#if !defined(_WIN32)
// What a shell's process substitution names (a pipe under /dev/fd) reads as an input file:
// the document of show, check and diff, and the list of an edit, whose document must be a
// regular file all the same.
TEST(ToolStreamsTest, InputsMayBePipes) {
    const std::string out = ScratchPath("pipe.out");
    const std::string err = ScratchPath("pipe.err");
    auto shell = [&](const std::string& line) {
        const std::string command = "bash -c '" + line + "' > " + out + " 2> " + err;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string tool = VELMORA_TOOL_PATH;
    const std::string sample = SampleXml();
    EXPECT_EQ(0, shell(tool + " show <(cat " + sample + ") --tag MDZQ")) << ReadFileBytes(err);
    const std::string shown = ReadFileBytes(out);
    const std::string direct = RunTool({"show", sample, "--tag", "MDZQ"}).out;
    EXPECT_EQ(direct.substr(direct.find('\n')), shown.substr(shown.find('\n')));
    EXPECT_EQ(0, shell(tool + " diff <(cat " + sample + ") <(cat " + sample + ")"))
        << ReadFileBytes(err);
    EXPECT_EQ(RunTool({"check", sample}).exitCode, shell(tool + " check <(cat " + sample + ")"))
        << ReadFileBytes(err);

    const std::string doc = CopyToScratch(sample, "pipe-edit.xml");
    EXPECT_EQ(0,
              shell(tool + " hosts set " + doc +
                    " --tag MDZQ --list vip --from <(printf \"Name,Address\\n管道,10.1.1.1\\n\")"))
        << ReadFileBytes(err);
    EXPECT_EQ("管道", Utf8Field(ExportHostTable("MDZQ", doc, 1, 0)->szHostName[0]));
    const std::string before = ReadFileBytes(doc);
    EXPECT_EQ(
        1, shell(tool + " hosts set <(cat " + doc + ") --tag MDZQ --list vip --from <(echo Name)"));
    EXPECT_TRUE(Contains(ReadFileBytes(err), "not a regular file")) << ReadFileBytes(err);
    EXPECT_EQ(before, ReadFileBytes(doc));
}
#endif

TEST(ToolStreamsTest, DecryptAndEncryptThroughTheStandardStreams) {
    const std::string plain = ScratchPath("streams-plain.xml");
    ASSERT_EQ(0, RunTool({"decrypt", SampleXmb(), plain}).exitCode);
    const std::string expected = ReadFileBytes(plain);

    // decrypt FILE -: the document alone on the standard output, no file named "-".
    const ToolRun out = RunTool({"decrypt", SampleXmb(), "-"});
    ASSERT_EQ(0, out.exitCode) << out.err;
    EXPECT_EQ(expected, RawOutput());
    EXPECT_EQ("", out.err);
    EXPECT_FALSE(FileExists("-"));

    // encrypt - -: the plain text in, the encrypted form out; decrypt - OUT takes it back.
    const ToolRun encrypted = RunToolWithInput({"encrypt", "-", "-"}, &expected);
    ASSERT_EQ(0, encrypted.exitCode) << encrypted.err;
    const std::string xmb = RawOutput();
    EXPECT_EQ(ReadFileBytes(SampleXmb()).size(), xmb.size());
    const std::string back = ScratchPath("streams-back.xml");
    const ToolRun decrypted = RunToolWithInput({"decrypt", "-", back}, &xmb);
    ASSERT_EQ(0, decrypted.exitCode) << decrypted.err;
    EXPECT_EQ("decrypted <stdin> into " + back + "\n", decrypted.out);
    EXPECT_EQ(expected, ReadFileBytes(back));
    const std::string stamped = ScratchPath("streams.xmb");
    WriteFileBytes(stamped, xmb);
    EXPECT_TRUE(RunTool({"watermark", stamped}).out.find(": valid") != std::string::npos);

    // Input that is no encrypted form is named as the standard input.
    const std::string junk = "junk\n";
    const ToolRun bad = RunToolWithInput({"decrypt", "-", back}, &junk);
    EXPECT_EQ(1, bad.exitCode);
    EXPECT_EQ(0u, bad.err.find("velmora: <stdin>: ")) << bad.err;
    EXPECT_EQ(expected, ReadFileBytes(back));
}

TEST(ToolStreamsTest, ReadingCommandsTakeTheDocumentFromTheStandardInput) {
    const std::string text = ReadFileBytes(SampleXml());
    const ToolRun fromFile = RunTool({"show", SampleXml(), "--tag", "MDZQ", "--json"});
    const ToolRun fromStdin = RunToolWithInput({"show", "-", "--tag", "MDZQ", "--json"}, &text);
    ASSERT_EQ(0, fromStdin.exitCode) << fromStdin.err;
    EXPECT_EQ("-", ParseOrFail(fromStdin.out)["file"].text);
    const std::string fileMember = "\"file\": \"" + SampleXml() + "\"";
    std::string same = fromFile.out;
    ASSERT_NE(std::string::npos, same.find(fileMember));
    same.replace(same.find(fileMember), fileMember.size(), "\"file\": \"-\"");
    EXPECT_EQ(same, fromStdin.out);
    EXPECT_EQ(RunTool({"hosts", SampleXml(), "--tag", "HCZQ", "--csv"}).out,
              RunToolWithInput({"hosts", "-", "--tag", "HCZQ", "--csv"}, &text).out);
    const ToolRun listing = RunToolWithInput({"show", "-"}, &text);
    EXPECT_EQ(0u, listing.out.find("file: <stdin> (plain)\n")) << listing.out;
    const ToolRun watermark = RunToolWithInput({"watermark", "-"}, &text);
    EXPECT_EQ(0u, watermark.out.find("<stdin>: ")) << watermark.out;

    // An edit writes its document back: "-" is no place for that.
    const std::string list = ScratchPath("streams.csv");
    WriteFileBytes(list, "Name\nx\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"hosts", "set", "-", "--tag", "MDZQ", "--list", "site", "--from",
                                   list},
          std::vector<std::string>{"options", "set", "-", "--tag", "MDZQ", "SwapCombo=1"}}) {
        const ToolRun edit = RunToolWithInput(args, &text);
        EXPECT_EQ(2, edit.exitCode);
        EXPECT_EQ("velmora " + args[0] + " " + args[1] +
                      ": FILE cannot be - for an edit: the document is written back where it "
                      "was read from\nTry 'velmora " +
                      args[0] + " " + args[1] + " --help'.\n",
                  edit.err);
    }
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
