// velmora options set and classification add|rename|remove, driven as a process and
// checked against the exports: what they change, what they refuse, and the file left byte
// for byte as it was whenever nothing is written. Arguments are ASCII and hold no quotes, so
// that the Windows runner passes them through its command interpreter as they are; texts
// beyond ASCII come through files in the records tests.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

// Case-sensitive substring search, so an assertion pins one fragment of the tool's output and
// leaves the wording around it free.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Compares raw bytes, so padding and whatever stands behind a string's terminator count as well.
// Two records are equal here only if both exports filled the whole structure alike, which is
// stricter than comparing field by field.
bool SameRecord(const WtDefInfo& a, const WtDefInfo& b) {
    return std::memcmp(&a, &b, sizeof(WtDefInfo)) == 0;
}

// Takes the vector by value and returns the longer copy. The caller's base command stays as it was
// and can be run again with a different flag.
std::vector<std::string> With(std::vector<std::string> args, const std::string& extra) {
    args.push_back(extra);
    return args;
}

TEST(ToolOptionsTest, SetsOnlyTheOptionsGivenWithDryRunAndBackup) {
    const std::string doc = CopyToScratch(SampleXml(), "options.xml");
    const std::string original = ReadFileBytes(doc);
    // Read before any write, because it is the baseline that the edited record is compared with
    // further down.
    const std::unique_ptr<WtDefInfo> before = ExportWtDefInfo("MDZQ", doc, 0);
    // The tag and one key are typed in lower case on purpose: both are matched without regard to
    // case, while the report below names them MDZQ and MustTXMM.
    const std::vector<std::string> set = {
        "options", "set",           doc,          "--tag",
        "mdzq",    "ZJZHMaxLen=18", "musttxmm=0", "AuthPassInfo=PIN 6"};

    // The dry run goes first, so the document must still equal the original bytes when the real
    // write starts. Its report gives each option as old -> new, for example 20 -> 18, and no
    // backup file may appear.
    const ToolRun dry = RunTool(With(set, "--dry-run"));
    ASSERT_EQ(0, dry.exitCode) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "classification MDZQ:\n  Option:\n")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "ZJZHMaxLen 20 -> 18")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "MustTXMM 1 -> 0")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "nothing was written")) << dry.out;
    EXPECT_EQ(original, ReadFileBytes(doc));
    EXPECT_FALSE(FileExists(doc + ".bak"));

    const ToolRun write = RunTool(With(set, "--backup"));
    ASSERT_EQ(0, write.exitCode) << write.err;
    EXPECT_TRUE(Contains(write.out, "wrote 3 login options of MDZQ in " + doc)) << write.out;
    // The backup has to hold the bytes from before this write, not those of the new document.
    EXPECT_EQ(original, ReadFileBytes(doc + ".bak"));
    const std::unique_ptr<WtDefInfo> after = ExportWtDefInfo("MDZQ", doc, 0);
    // The unary plus promotes a small integer field to int, so a failed check prints a number and
    // not a character.
    EXPECT_EQ(18u, +after->dwZJZHMaxLen);
    EXPECT_EQ(0, +after->cMustTXMM);
    EXPECT_EQ("PIN 6", Utf8Field(after->szAuthPassInfo));
    // Everything else of the classification, and the other classifications, as they were.
    after->dwZJZHMaxLen = before->dwZJZHMaxLen;
    after->cMustTXMM = before->cMustTXMM;
    // Copies the full array rather than the text up to its terminator, since SameRecord also looks
    // at the bytes behind it. Once the three edited fields are put back, any remaining difference
    // is an unwanted change.
    std::memcpy(after->szAuthPassInfo, before->szAuthPassInfo, sizeof(after->szAuthPassInfo));
    EXPECT_TRUE(SameRecord(*before, *after));
    // The hosts read back from the edited document are held against the table exported from the
    // untouched sample, so damage to the Site list done by an options edit would show here.
    ExpectHostsEqual(ParseOrFail(RunTool({"hosts", doc, "--tag", "MDZQ", "--json"}).out)["hosts"],
                     *ExportHostTable("MDZQ", SampleXml(), 0, 0));
    for (const char* tag : {"HCZQ", "CFZQ", "HYZQ"}) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(
            SameRecord(*ExportWtDefInfo(tag, SampleXml(), 0), *ExportWtDefInfo(tag, doc, 0)));
    }

    // The same values again change nothing, and nothing is written.
    const std::string written = ReadFileBytes(doc);
    // Runs the base command without --backup. The three values now equal what the document holds,
    // and a run with nothing to do still counts as success with exit code 0.
    const ToolRun again = RunTool(set);
    ASSERT_EQ(0, again.exitCode) << again.err;
    EXPECT_TRUE(Contains(again.out, "nothing to change")) << again.out;
    EXPECT_EQ(written, ReadFileBytes(doc));
}

// Each value the client would read differently: refused (exit 1, the file byte for byte as
// it was, a message naming the value), then written with --allow-cut as the export reads it.
TEST(ToolOptionsTest, RefusesValuesTheClientReadsDifferentlyUnlessAllowed) {
    // The check is a plain function pointer, so the lambdas in the table must not capture
    // anything. They receive the exported record and compare the one field the case is about.
    struct Case {
        std::string setting;
        const char* message;
        void (*check)(const WtDefInfo& info);
    };
    // The expected values follow the narrowing of each field: 300 - 256 = 44 in one byte, -1
    // becomes 255, and 70000 - 65536 = 4464 in sixteen bits. 0x14 is read as hexadecimal 20, while
    // YES and an empty value give 0. The text of 250 bytes comes back as its first 199.
    const Case cases[] = {
        {"SwapCombo=300", "SwapCombo 300 is outside 0..255",
         [](const WtDefInfo& i) { EXPECT_EQ(44, +i.cSwapCombo); }},
        {"ColorYzm=YES", "ColorYzm \"YES\" is not a decimal number",
         [](const WtDefInfo& i) { EXPECT_EQ(0, +i.cColorYzm); }},
        {"MustDigitPwd=-1", "MustDigitPwd \"-1\" is not a decimal number",
         [](const WtDefInfo& i) { EXPECT_EQ(255, +i.cMustDigitPwd); }},
        {"ZJZHMaxLen=0x14", "ZJZHMaxLen \"0x14\" is not a decimal number",
         [](const WtDefInfo& i) { EXPECT_EQ(20u, +i.dwZJZHMaxLen); }},
        {"MaxAccountLen=70000", "MaxAccountLen 70000 is outside 0..65535",
         [](const WtDefInfo& i) { EXPECT_EQ(4464u, +i.dwMaxAccountLen); }},
        {"MustAccountLen=", "MustAccountLen \"\" is not a decimal number",
         [](const WtDefInfo& i) { EXPECT_EQ(0u, +i.dwMustAccountLen); }},
        {"AuthPassInfo=" + std::string(250, 'p'), "AuthPassInfo is 250 bytes in GBK",
         [](const WtDefInfo& i) { EXPECT_EQ(std::string(199, 'p'), Utf8Field(i.szAuthPassInfo)); }},
        {"AuthPassInfo=a\tb", "AuthPassInfo holds a control character (U+0009)",
         [](const WtDefInfo& i) { EXPECT_EQ("a\tb", Utf8Field(i.szAuthPassInfo)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A fresh copy for each case, because the second half of the loop body writes to the
        // document and the next case must start from the sample again.
        const std::string doc = CopyToScratch(SampleXml(), "refused.xml");
        const std::string original = ReadFileBytes(doc);
        const std::vector<std::string> set = {"options", "set", doc, "--tag", "MDZQ", c.setting};
        // The refusal is tested before the accepted write, while the file still equals the
        // original. Standard output must stay empty: the reason goes to standard error alone.
        const ToolRun refused = RunTool(set);
        EXPECT_EQ(1, refused.exitCode);
        EXPECT_TRUE(Contains(refused.err, c.message)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "nothing was written")) << refused.err;
        EXPECT_EQ("", refused.out);
        EXPECT_EQ(original, ReadFileBytes(doc));

        // The same arguments plus one flag, so --allow-cut is the sole cause of the different
        // outcome. The export then shows what the stored text turns into when it is read.
        const ToolRun allowed = RunTool(With(set, "--allow-cut"));
        ASSERT_EQ(0, allowed.exitCode) << allowed.err;
        c.check(*ExportWtDefInfo("MDZQ", doc, 0));
    }
}

TEST(ToolOptionsTest, CommandLineMistakesAndMissingClassifications) {
    const std::string doc = CopyToScratch(SampleXml(), "mistakes.xml");
    const std::string original = ReadFileBytes(doc);
    // Exit code 2 stands for a command line that is wrong in itself, and 1 for a well-formed
    // command that the document or the tag does not allow.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // SwapCombo=1 with swapcombo=0 counts as the same option given twice, since names ignore case.
    // MDQZ is MDZQ with two letters swapped, and the error answers with the tags the document does
    // hold. An empty --tag ends with 1, whereas a missing one ends with 2.
    const Case cases[] = {
        {{"options", "set", doc, "--tag", "MDZQ", "Colour=1"},
         2,
         "no login option \"Colour\" (known: SwapCombo, ColorYzm,"},
        {{"options", "set", doc, "--tag", "MDZQ", "SwapCombo"}, 2, "expects KEY=VALUE"},
        {{"options", "set", doc, "--tag", "MDZQ", "SwapCombo=1", "swapcombo=0"},
         2,
         "SwapCombo is given twice"},
        {{"options", "set", doc, "--tag", "MDZQ"}, 2, "missing KEY=VALUE"},
        {{"options", "set", doc, "SwapCombo=1"}, 2, "missing --tag"},
        {{"options", "frob", doc}, 2, "unknown command \"options frob\" (expects options set)"},
        {{"options", "set", doc, "--tag", "MDQZ", "SwapCombo=1"},
         1,
         "classification \"MDQZ\" not found (known: MDZQ, HCZQ, CFZQ, HYZQ)"},
        {{"options", "set", doc, "--tag", "", "SwapCombo=1"}, 1, "--tag is empty"},
        {{"options", "set", ScratchPath("none.xml"), "--tag", "MDZQ", "SwapCombo=1"},
         1,
         "file not found (give --create to make it)"},
    };
    // The cases share one document, which works because none of them may write. Comparing the
    // bytes inside the loop ties a stray write to the case that made it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(original, ReadFileBytes(doc));
    }
    // The refused run on a path that does not exist must not leave a new file behind.
    EXPECT_FALSE(FileExists(ScratchPath("none.xml")));

    // --create makes the classification in the exports' form, the option given set.
    const ToolRun create =
        RunTool({"options", "set", doc, "--tag", "XYZQ", "SwapCombo=2", "--create"});
    ASSERT_EQ(0, create.exitCode) << create.err;
    EXPECT_TRUE(Contains(create.out, "created the classification XYZQ")) << create.out;
    EXPECT_EQ(2, +ExportWtDefInfo("XYZQ", doc, 0)->cSwapCombo);
    const ToolRun shown = RunTool({"show", doc, "--tag", "XYZQ", "--json"});
    ASSERT_EQ(0, shown.exitCode) << shown.err;
    // A classification made this way starts with an empty site list, so creating it brings in no
    // hosts from its neighbours.
    EXPECT_EQ(0u, ParseOrFail(shown.out)["hosts"]["site"].size());
}

// A classification without "Misc"/"Option" gets them, holding only the options given; the
// rest of the document is not rewritten (its host keeps the attributes it had).
TEST(ToolOptionsTest, MakesTheOptionElementWhenItIsMissing) {
    // Written by hand because the test needs a classification without Misc, and an attribute on
    // the host (Note) that shows whether the host was rebuilt.
    const std::string doc = ScratchPath("no-misc.xml");
    WriteFileBytes(doc,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<ProfileOfSystem><Classification><ITEM ClassificationName=\"B\" QsTag=\"B\">"
                   "<Site><ITEM Name=\"h\" Address=\"a\" Note=\"kept\"/></Site>"
                   "</ITEM></Classification></ProfileOfSystem>\n");
    const ToolRun set = RunTool({"options", "set", doc, "--tag", "B", "MaxAccountLen=12"});
    ASSERT_EQ(0, set.exitCode) << set.err;
    // The report says "added as 12" and not "old -> new", since the attribute did not exist
    // before.
    EXPECT_TRUE(Contains(set.out, "MaxAccountLen added as 12")) << set.out;
    EXPECT_FALSE(Contains(set.out, "side effects")) << set.out;
    EXPECT_EQ(12u, +ExportWtDefInfo("B", doc, 0)->dwMaxAccountLen);
    const std::string written = ReadFileBytes(doc);
    EXPECT_TRUE(Contains(written, "Note=\"kept\"")) << written;
    // The closing "/>" directly after the value is part of the check: it proves that the new
    // element holds no other option filled in with a default.
    EXPECT_TRUE(Contains(written, "<Option MaxAccountLen=\"12\"/>")) << written;
}

TEST(ToolOptionsTest, SetOnTheEncryptedFormKeepsItsWatermarkValid) {
    const std::string xmb = CopyToScratch(SampleXmb(), "options.xmb");
    const ToolRun set = RunTool({"options", "set", xmb, "--tag", "HCZQ", "SwapCombo=1"});
    ASSERT_EQ(0, set.exitCode) << set.err;
    EXPECT_TRUE(Contains(set.out, "(encrypted)")) << set.out;
    // The watermark command is run on the edited file and has to succeed, so a write that changed
    // the content without renewing the mark would fail here.
    const ToolRun check = RunTool({"watermark", xmb});
    EXPECT_EQ(0, check.exitCode) << check.out;
    // The export is given the .xml name with a last argument of 1, where the plain-file checks
    // pass 0. The value expected is the one just written to options.xmb.
    EXPECT_EQ(1, +ExportWtDefInfo("HCZQ", ScratchPath("options.xml"), 1)->cSwapCombo);
}

// add, rename and remove in turn: each changes the one classification it names, and the
// exports read the others as they were.
TEST(ToolClassificationTest, AddRenameRemoveThroughTheExports) {
    const std::string doc = CopyToScratch(SampleXml(), "classes.xml");
    const std::string original = ReadFileBytes(doc);
    // Compares the sample's classifications in the edited document with the untouched sample. The
    // argument names one tag to leave out, and nullptr leaves out none.
    auto othersAsInSample = [&](const char* skip) {
        for (const char* tag : kSampleTags) {
            // The null test must come first, because building a std::string from a null pointer is
            // undefined.
            if (skip != nullptr && std::string(tag) == skip)
                continue;
            SCOPED_TRACE(tag);
            EXPECT_TRUE(
                SameRecord(*ExportWtDefInfo(tag, SampleXml(), 0), *ExportWtDefInfo(tag, doc, 0)));
        }
    };

    const ToolRun dry =
        RunTool({"classification", "add", doc, "--tag", "XYZQ", "--name", "Xinyuan", "--dry-run"});
    ASSERT_EQ(0, dry.exitCode) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "classification XYZQ added:")) << dry.out;
    EXPECT_EQ(original, ReadFileBytes(doc));

    const ToolRun add = RunTool(
        {"classification", "add", doc, "--tag", "XYZQ", "--name", "Xinyuan", "--backup=.orig"});
    ASSERT_EQ(0, add.exitCode) << add.err;
    EXPECT_EQ(original, ReadFileBytes(doc + ".orig"));
    const ToolRun listed = RunTool({"show", doc, "--json"});
    const JsonValue classes = ParseOrFail(listed.out)["classifications"];
    // The sample's four classifications plus the new one make five. This is an ASSERT because
    // index 4 is read next, and it also shows that an added classification goes to the end.
    ASSERT_EQ(5u, classes.size());
    EXPECT_EQ("Xinyuan", classes[4]["name"].text);
    EXPECT_EQ("XYZQ", classes[4]["tag"].text);
    othersAsInSample(nullptr);

    // --name alone changes the name and keeps the tag.
    const ToolRun named =
        RunTool({"classification", "rename", doc, "--tag", "xyzq", "--name", "Xinyuan 2"});
    ASSERT_EQ(0, named.exitCode) << named.err;
    EXPECT_TRUE(Contains(named.out, "ClassificationName Xinyuan -> \"Xinyuan 2\"")) << named.out;
    const JsonValue renamed = ParseOrFail(RunTool({"show", doc, "--json"}).out)["classifications"];
    EXPECT_EQ("Xinyuan 2", renamed[4]["name"].text);
    EXPECT_EQ("XYZQ", renamed[4]["tag"].text);

    // HCZQ renamed keeps everything it holds, under its new tag only.
    const std::unique_ptr<WtDefInfo> hczq = ExportWtDefInfo("HCZQ", doc, 0);
    const ToolRun rename =
        RunTool({"classification", "rename", doc, "--tag", "hczq", "--to", "HCZQ2"});
    ASSERT_EQ(0, rename.exitCode) << rename.err;
    EXPECT_TRUE(Contains(rename.out, "classification HCZQ2 (was HCZQ):\n")) << rename.out;
    EXPECT_TRUE(Contains(rename.out, "QsTag HCZQ -> HCZQ2")) << rename.out;
    EXPECT_FALSE(Contains(rename.out, "side effects")) << rename.out;
    EXPECT_TRUE(SameRecord(*hczq, *ExportWtDefInfo("HCZQ2", doc, 0)));
    // For a tag the document does not hold, the exported record has an account type count of 0.
    // The test uses that to show that the old tag no longer finds anything.
    EXPECT_EQ(0, +ExportWtDefInfo("HCZQ", doc, 0)->nAccountTypeCount);
    othersAsInSample("HCZQ");

    const ToolRun remove = RunTool({"classification", "remove", doc, "--tag", "HCZQ2"});
    ASSERT_EQ(0, remove.exitCode) << remove.err;
    EXPECT_TRUE(Contains(remove.out, "classification HCZQ2 removed")) << remove.out;
    EXPECT_EQ(0, +ExportWtDefInfo("HCZQ2", doc, 0)->nAccountTypeCount);
    othersAsInSample("HCZQ");
    // Four sample classifications, one added and one removed, leave four: MDZQ, CFZQ, HYZQ and the
    // added XYZQ.
    EXPECT_EQ(4u, ParseOrFail(RunTool({"show", doc, "--json"}).out)["classifications"].size());
}

TEST(ToolClassificationTest, RefusalsLeaveTheFileAsItWas) {
    const std::string doc = CopyToScratch(SampleXml(), "class-refused.xml");
    const std::string original = ReadFileBytes(doc);
    const std::string known = "(known: MDZQ, HCZQ, CFZQ, HYZQ)";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Existing tags are matched without regard to case and reported in the document's spelling:
    // adding mdzq meets MDZQ, and renaming to hczq meets HCZQ. The length cases sit beyond the
    // field size, with 64 bytes for a tag and 70 for a name.
    const Case cases[] = {
        {{"add", doc, "--tag", "mdzq"}, 1, "classification \"MDZQ\" already exists"},
        {{"add", doc, "--tag", ""}, 1, "--tag is empty"},
        {{"add", doc, "--tag", std::string(64, 't')}, 1, "QsTag is 64 bytes in GBK"},
        {{"add", doc, "--tag", "A<B"}, 1, "QsTag holds \"<\""},
        {{"add", doc, "--tag", "NEW", "--name", std::string(70, 'n')},
         1,
         "ClassificationName is 70 bytes in GBK"},
        {{"add", ScratchPath("absent.xml"), "--tag", "NEW"}, 1, "file not found (give --create"},
        {{"rename", doc, "--tag", "MDQZ", "--to", "X"},
         1,
         "classification \"MDQZ\" not found " + known},
        {{"rename", doc, "--tag", "MDZQ", "--to", "hczq"},
         1,
         "classification \"HCZQ\" already exists"},
        {{"rename", doc, "--tag", "MDZQ", "--to", ""}, 1, "--to is empty"},
        {{"rename", doc, "--tag", "MDZQ"}, 2, "missing --to NEWTAG (or --name NAME)"},
        {{"remove", doc, "--tag", "MDQZ"}, 1, "classification \"MDQZ\" not found " + known},
        {{"remove", doc, "--tag", "MDZQ", "--create"}, 2, "--create"},
        {{"frob", doc, "--tag", "MDZQ"}, 2, "expects add, rename or remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The table leaves out the first word, which is the same for each case, and it is put in
        // front here.
        std::vector<std::string> args = {"classification"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(original, ReadFileBytes(doc));
    }
    EXPECT_FALSE(FileExists(ScratchPath("absent.xml")));

    // A tag with a blank around it is made as given, with a warning.
    const ToolRun blank = RunTool({"classification", "add", doc, "--tag", " BLANK "});
    EXPECT_EQ(0, blank.exitCode) << blank.err;
    // Compares the whole of standard error, so the warning has to be the single message of a run
    // that succeeds.
    EXPECT_EQ(
        "velmora: warning: QsTag \" BLANK \" begins or ends with a blank: the client "
        "compares tags whole, so \"BLANK\" does not find it\n",
        blank.err);
    // The removal needs the blanks too. It also brings the document back to four classifications,
    // so the next one added stands at index 4 again.
    ASSERT_EQ(0, RunTool({"classification", "remove", doc, "--tag", " BLANK "}).exitCode);

    // A tag longer than the record, given with --allow-cut, is kept whole and found again.
    const std::string longTag(64, 't');
    // The same 64-byte tag that the table above saw refused. With --allow-cut the document keeps
    // its full length, and show finds it by the full text.
    ASSERT_EQ(0, RunTool({"classification", "add", doc, "--tag", longTag, "--allow-cut"}).exitCode);
    EXPECT_EQ(longTag,
              ParseOrFail(RunTool({"show", doc, "--json"}).out)["classifications"][4]["tag"].text);
    EXPECT_EQ(0, RunTool({"show", doc, "--tag", longTag}).exitCode);

    // A new file takes the form of the client's documents; the only classification of a file
    // the exports' first write made is its root element, which stays.
    const std::string fresh = ScratchPath("fresh.xml");
    ASSERT_EQ(0, RunTool({"classification", "add", fresh, "--tag", "ONE", "--create"}).exitCode);
    // Pins the layout of a new file: CRLF line ends, tab indentation, and the tag used as the name
    // when --name is not given.
    EXPECT_TRUE(Contains(ReadFileBytes(fresh),
                         "<ProfileOfSystem>\r\n\t<Classification>\r\n\t\t<ITEM "
                         "ClassificationName=\"ONE\" QsTag=\"ONE\">"));
    const std::string single = ScratchPath("single.xml");
    WriteFileBytes(single,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<ITEM ClassificationName=\"ONE\" QsTag=\"ONE\"/>\n");
    const std::string made = ReadFileBytes(single);
    // Here the ITEM is itself the document's root, so taking it out would leave no root element.
    // The command refuses with exit code 1 and the file keeps its bytes.
    const ToolRun root = RunTool({"classification", "remove", single, "--tag", "ONE"});
    EXPECT_EQ(1, root.exitCode);
    EXPECT_TRUE(Contains(root.err, "root element")) << root.err;
    EXPECT_EQ(made, ReadFileBytes(single));
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
