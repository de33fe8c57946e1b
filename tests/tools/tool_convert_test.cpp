// velmora convert: the document in each encoding loads as the same tree and gives the exports
// the same records; characters that would become "?" stop it unless --allow-cut.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "testkit/scratch_folder.h"
#include "tool_test_util.h"
#include "tools/documents/tree_equality.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool SameTree(const std::string& a, const std::string& b) {
    XmlDocument x(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    XmlDocument y(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    EXPECT_EQ(1, x.LoadFile(a.c_str(), nullptr, platform::DefaultServices().files)) << a;
    EXPECT_EQ(1, y.LoadFile(b.c_str(), nullptr, platform::DefaultServices().files)) << b;
    return tool::SameContent(x, y);
}

TEST(ToolConvertTest, EveryEncodingKeepsTheDocument) {
    struct Form {
        const char* encoding;
        const char* starts;  // the first bytes of OUT
        // Given explicitly because the UTF-16 text contains zero bytes, where strlen would stop.
        // It is 2 bytes of byte order mark and 5 characters of 2 bytes, 12 in all.
        size_t startsLength;
    };
    const Form forms[] = {
        {"gbk", "<?xml version=\"1.0\" encoding=\"GB2312\"?>", 39},
        {"utf-16", "\xFF\xFE<\0?\0x\0m\0l\0", 12},
        {"utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 38},
    };
    // Each step converts the previous step's output, so every pair of forms is read once.
    std::string from = CopyToScratch(SampleXml(), "convert-source.xml");
    for (const Form& form : forms) {
        SCOPED_TRACE(form.encoding);
        const std::string out = ScratchPath(std::string("convert-") + form.encoding + ".xml");
        const ToolRun run = RunTool({"convert", from, out, "--encoding", form.encoding});
        ASSERT_EQ(0, run.exitCode) << run.err;
        const std::string bytes = ReadFileBytes(out);
        // This overload takes the length of the expected bytes, so it compares past the zeros, and
        // a file that is too short counts as different.
        EXPECT_EQ(0, bytes.compare(0, form.startsLength, form.starts, form.startsLength));
        // Compared with the sample and not with the previous step, so a loss in any step stays
        // visible in the later ones.
        EXPECT_TRUE(SameTree(SampleXml(), out));
        for (const char* tag : kSampleTags) {
            // The host list kinds are 0, 1 and 2. The tables returned by the two calls are
            // temporaries that live until the whole comparison is done, so get() stays valid.
            for (char list = 0; list < 3; ++list) {
                EXPECT_EQ(
                    0, std::memcmp(ExportHostTable(tag, SampleXml(), list, 0).get(),
                                   ExportHostTable(tag, out, list, 0).get(), sizeof(JyHostTable)));
            }
            EXPECT_EQ(0, std::memcmp(ExportWtDefInfo(tag, SampleXml(), 0).get(),
                                     ExportWtDefInfo(tag, out, 0).get(), sizeof(WtDefInfo)));
        }
        from = out;
    }

    // Into the encrypted form and out of it: the watermark is the library's.
    const std::string xmb = ScratchPath("convert-encrypted.xmb");
    // Only the .xmb name of OUT asks for encryption; no argument does.
    ASSERT_EQ(0, RunTool({"convert", SampleXml(), xmb, "--encoding", "utf-16"}).exitCode);
    EXPECT_EQ(0, RunTool({"check", xmb}).exitCode);
    const std::string plain = ScratchPath("convert-decrypted.xml");
    // The encoding name is accepted in upper case too; the loop above uses lower case.
    ASSERT_EQ(0, RunTool({"convert", xmb, plain, "--encoding", "UTF-8"}).exitCode);
    const std::string decrypted = ScratchPath("convert-decrypted-by-decrypt.xml");
    ASSERT_EQ(0, RunTool({"decrypt", xmb, decrypted}).exitCode);
    EXPECT_TRUE(Contains(ReadFileBytes(plain), "<?watermark value=\"")) << ReadFileBytes(plain);
    // The reference is the output of decrypt, not the sample: both files here carry the watermark,
    // which the sample lacks.
    EXPECT_TRUE(SameTree(decrypted, plain));
}

// An existing file in a folder that takes no new file is rewritten in place, and the tool
// says so; a new file there is refused as before.
TEST(ToolConvertTest, IntoAFileOfAFolderThatTakesNoNewFileSavesInPlace) {
    testkit::ScratchFolder folder("convertinplace");
    const std::string out = folder.File("out.xml");
    WriteFileBytes(out, ReadFileBytes(SampleXml()));
    if (!folder.LockFolder())
        GTEST_SKIP() << "the folder can't be locked here";
    const ToolRun run = RunTool({"convert", SampleXml(), out, "--encoding", "gbk"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(out +
                  ": saved in place: the folder takes no new file, so the file itself was "
                  "rewritten\n",
              run.err);
    EXPECT_TRUE(Contains(ReadFileBytes(out), "encoding=\"GB2312\"")) << "not converted";
    EXPECT_TRUE(SameTree(SampleXml(), out));
    EXPECT_EQ(std::vector<std::string>{"out.xml"}, folder.Names());
    const ToolRun refused =
        RunTool({"convert", SampleXml(), folder.File("new.xml"), "--encoding", "gbk"});
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ(std::vector<std::string>{"out.xml"}, folder.Names());
}

TEST(ToolConvertTest, StandardInputIntoStandardOutput) {
    const std::string sample = ReadFileBytes(SampleXml());
    const ToolRun run = RunToolWithInput({"convert", "-", "-", "--encoding", "utf-16"}, &sample);
    ASSERT_EQ(0, run.exitCode) << run.err;
    // Standard output carries the document itself, so the report has to go to standard error. A
    // report mixed into the output would break the loads below.
    EXPECT_TRUE(Contains(run.err, "converted <stdin> (UTF-8, plain) into <stdout>")) << run.err;
    const std::string out = ScratchPath("convert-stdout.xml");
    // SameTree loads by path, so the captured output is first put into a file.
    WriteFileBytes(out, run.out);
    EXPECT_EQ(0, run.out.compare(0, 2, "\xFF\xFE"));
    EXPECT_TRUE(SameTree(SampleXml(), out));
    const ToolRun check = RunToolWithInput({"check", "-"}, &run.out);
    EXPECT_EQ(0, check.exitCode) << check.out;
    EXPECT_TRUE(Contains(check.out, "<stdin> (plain): no problems found")) << check.out;
}

TEST(ToolConvertTest, Big5IsRealBig5BothWays) {
    const std::string source = ScratchPath("convert-traditional.xml");
    WriteFileBytes(source,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem>"
                   "<Classification><ITEM ClassificationName=\"明德證券\" QsTag=\"MD\"/>"
                   "</Classification></ProfileOfSystem>\n");
    const std::string big5 = ScratchPath("convert-traditional-big5.xml");
    const ToolRun run = RunTool({"convert", source, big5, "--encoding", "big5"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // As the client does not convert such a text, the bytes of the file are checked directly, and
    // trees are compared only after the way back to UTF-8.
    EXPECT_TRUE(Contains(run.out, "note: the client reads a BIG5 text unconverted")) << run.out;
    // 明德證券 in Big5.
    EXPECT_TRUE(
        Contains(ReadFileBytes(big5), "ClassificationName=\"\xA9\xFA\xBC\x77\xC3\xD2\xA8\xE9\""));
    EXPECT_TRUE(Contains(ReadFileBytes(big5), "encoding=\"BIG5\""));
    const std::string back = ScratchPath("convert-traditional-back.xml");
    ASSERT_EQ(0, RunTool({"convert", big5, back, "--encoding", "utf-8"}).exitCode);
    EXPECT_TRUE(SameTree(source, back));
}

TEST(ToolConvertTest, CutsAreRefusedUnlessAllowed) {
    struct CutCase {
        const char* name;
        std::string text;
        const char* encoding;
        const char* message;  // on the standard error
    };
    const CutCase cases[] = {
        {"no GBK form",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem>\n"
         "<Classification><ITEM QsTag=\"上\xF0\x9F\x98\x80\"/></Classification>\n"
         "</ProfileOfSystem>\n",
         "utf-16", ":3:31: character \"\xF0\x9F\x98\x80\" (U+1F600) has no GBK form"},
        {"no Big5 form",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem>\n"
         "<Classification><ITEM QsTag=\"证\"/></Classification>\n</ProfileOfSystem>\n",
         "big5", ":3:30: character \"证\" (U+8BC1) has no Big5 form"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = ScratchPath("convert-cut.xml");
        const std::string out = ScratchPath("convert-cut-out.xml");
        std::filesystem::remove(out);
        WriteFileBytes(source, c.text);
        const ToolRun refused = RunTool({"convert", source, out, "--encoding", c.encoding});
        EXPECT_EQ(1, refused.exitCode);
        EXPECT_TRUE(Contains(refused.err, source + c.message)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "nothing was written")) << refused.err;
        EXPECT_FALSE(FileExists(out));
        const ToolRun allowed =
            RunTool({"convert", source, out, "--encoding", c.encoding, "--allow-cut"});
        EXPECT_EQ(0, allowed.exitCode) << allowed.err;
        EXPECT_TRUE(Contains(allowed.out, ", 1 cut to \"?\"")) << allowed.out;
        EXPECT_EQ(ReadFileBytes(source), c.text);
    }
    // The sample's simplified characters, most of them without a Big5 form: the first 20 are
    // listed, the rest counted.
    const ToolRun many =
        RunTool({"convert", SampleXml(), ScratchPath("convert-many.xml"), "--encoding", "big5"});
    EXPECT_EQ(1, many.exitCode);
    size_t lines = 0;
    for (char ch : many.err)
        lines += ch == '\n' ? 1u : 0u;
    EXPECT_EQ(22u, lines) << many.err;
    EXPECT_TRUE(Contains(many.err, "\nvelmora: ... and ")) << many.err;
}

TEST(ToolConvertTest, RefusesWhatItCannotConvertFaithfully) {
    // Works on a copy, so a run that wrongly wrote over its input would not spoil the shared
    // sample.
    const std::string source = CopyToScratch(SampleXml(), "convert-refused.xml");
    const std::string before = ReadFileBytes(source);
    const std::string link = ScratchPath("convert-refused-link.xml");
    // create_hard_link throws when the name already exists, for instance from an earlier run.
    std::filesystem::remove(link);
    std::filesystem::create_hard_link(source, link);
    // The same path, another spelling of it and a second name of the file. Comparing strings would
    // catch just the first, and tidying up the path would still miss the hard link.
    for (const std::string& out : {source, ScratchDir() + "/./convert-refused.xml", link}) {
        SCOPED_TRACE(out);
        const ToolRun run = RunTool({"convert", source, out, "--encoding", "gbk"});
        EXPECT_EQ(2, run.exitCode);
        EXPECT_TRUE(Contains(run.err, "OUT must not be FILE itself")) << run.err;
    }
    EXPECT_EQ(before, ReadFileBytes(source));

    // Stays unwritten in every run below; the FileExists checks rely on that.
    const std::string out = ScratchPath("convert-refused-out.xml");
    // A missing and an unknown encoding are both usage errors, status 2. The documents refused
    // further down give 1.
    EXPECT_EQ(2, RunTool({"convert", source, out}).exitCode);
    EXPECT_EQ(2, RunTool({"convert", source, out, "--encoding", "latin-1"}).exitCode);

    // UTF-8 that the client reads as GBK: which one is meant is not known.
    const std::string undeclared = ScratchPath("convert-undeclared.xml");
    WriteFileBytes(undeclared,
                   "<ProfileOfSystem><Classification><ITEM QsTag=\"上海\"/>"
                   "</Classification></ProfileOfSystem>\n");
    const ToolRun run = RunTool({"convert", undeclared, out, "--encoding", "utf-16"});
    EXPECT_EQ(1, run.exitCode);
    // The refusal tells the user how to settle the doubt: with a declaration in the file.
    EXPECT_TRUE(Contains(run.err, "declare encoding=\"UTF-8\" first")) << run.err;
    EXPECT_FALSE(FileExists(out));

    // Reuses the path for a document whose element is never closed. The message sends the user to
    // the command that lists the problems.
    WriteFileBytes(undeclared, "<ProfileOfSystem>");
    const ToolRun broken = RunTool({"convert", undeclared, out, "--encoding", "utf-16"});
    EXPECT_EQ(1, broken.exitCode);
    EXPECT_TRUE(Contains(broken.err, "velmora check")) << broken.err;
    EXPECT_FALSE(FileExists(out));
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
