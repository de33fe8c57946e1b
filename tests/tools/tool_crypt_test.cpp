// velmora encrypt, decrypt, watermark and fingerprint, driven as a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "testkit/xml_text.h"
#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text without the line of the instruction "watermark".
std::string WithoutWatermarkLine(const std::string& text) {
    const size_t start = text.find("<?watermark ");
    if (start == std::string::npos)
        return text;
    const size_t end = text.find('\n', start);
    return text.substr(0, start) + text.substr(end + 1);
}

TEST(ToolCryptTest, EncryptThenDecryptGivesTheSameDocumentText) {
    const std::string xmb = ScratchPath("round.xmb");
    const std::string xml = ScratchPath("round.xml");
    const ToolRun encrypt = RunTool({"encrypt", SampleXml(), xmb});
    ASSERT_EQ(0, encrypt.exitCode) << encrypt.err;
    const std::string cipher = ReadFileBytes(xmb);
    EXPECT_EQ(4u, cipher.size() % 24);
    EXPECT_FALSE(Contains(cipher, "ProfileOfSystem"));
    const ToolRun decrypt = RunTool({"decrypt", xmb, xml});
    ASSERT_EQ(0, decrypt.exitCode) << decrypt.err;

    // The library writes lines ending in CR LF and the watermark after the declaration; the
    // rest is the sample byte for byte.
    const std::string plain = ReadFileBytes(xml);
    EXPECT_EQ(ReadFileBytes(SampleXml()), WithoutWatermarkLine(WithoutCarriageReturns(plain)));
    EXPECT_TRUE(Contains(plain, "?>\r\n<?watermark value=\""));
    // The build's encrypted sample holds exactly this text.
    const std::string buildPlain = ScratchPath("build-sample.xml");
    ASSERT_EQ(0, RunTool({"decrypt", SampleXmb(), buildPlain}).exitCode);
    EXPECT_EQ(plain, ReadFileBytes(buildPlain));
    // Encrypting the decrypted text again gives the same file: same text, same watermark.
    const std::string again = ScratchPath("round-again.xmb");
    ASSERT_EQ(0, RunTool({"encrypt", xml, again}).exitCode);
    const std::string againPlain = ScratchPath("round-again.xml");
    ASSERT_EQ(0, RunTool({"decrypt", again, againPlain}).exitCode);
    EXPECT_EQ(plain, ReadFileBytes(againPlain));
}

// The tree of a document file as the library loads it (under password when given), its
// top-level instruction "watermark" left out.
std::string TreeOf(const std::string& path, const char* password, bool asWritten) {
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    EXPECT_EQ(1, doc.LoadFile(path.c_str(), password, platform::DefaultServices().files)) << path;
    for (XmlNode* node = doc.GetFirstChild(nullptr); node != nullptr;
         node = doc.GetNextSibling(node)) {
        if (doc.GetNodeType(node) == kXmlInstruction &&
            std::string(doc.GetNodeName(node)) == "watermark") {
            doc.RemoveNode(node);
            break;
        }
    }
    return asWritten ? testkit::DescribeAsWritten(doc) : testkit::Describe(doc);
}

// Documents with texts beside elements and with several top-level elements (which the
// library merges into one root element that keeps every child) go through encrypt and
// decrypt whole: the encrypted file and the plain file made from it hold the tree the
// original loads as, every text, element and attribute of it, and encrypting that plain
// file again gives the same text.
TEST(ToolCryptTest, MixedContentAndSeveralTopLevelElementsRoundTripWhole) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"text after a host list",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem><Classification>"
         "<ITEM ClassificationName=\"混合\" QsTag=\"MIX\"><Site><ITEM Name=\"a\" "
         "Address=\"10.0.0.1\"/><ITEM Name=\"b\" Address=\"10.0.0.2\"/></Site>a text after "
         "Site<VipSite>lead<ITEM Name=\"v\"/>tail</VipSite></ITEM>note</Classification>"
         "</ProfileOfSystem>\n"},
        {"several top-level elements",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<?first a=\"1\"?>\n<ProfileOfSystem>"
         "<Classification><ITEM QsTag=\"A\"><Site><ITEM Name=\"\xD6\xD0\"/></Site></ITEM>"
         "</Classification></ProfileOfSystem>\n<Other k=\"v\"><Classification><ITEM QsTag=\"B\"/>"
         "</Classification>text of Other</Other>\n<?between b=\"2\"?>\n<Last/>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = ScratchPath("whole.xml");
        WriteFileBytes(original, c.text);
        const std::string tree = TreeOf(original, nullptr, false);
        const std::string written = TreeOf(original, nullptr, true);
        ASSERT_FALSE(tree.empty());

        const std::string xmb = ScratchPath("whole.xmb");
        const std::string plain = ScratchPath("whole-back.xml");
        ASSERT_EQ(0, RunTool({"encrypt", original, xmb}).exitCode);
        EXPECT_EQ(written, TreeOf(xmb, ConfigDocumentPassword(), false));
        ASSERT_EQ(0, RunTool({"decrypt", xmb, plain}).exitCode);
        EXPECT_EQ(written, TreeOf(plain, nullptr, false));
        EXPECT_EQ(0, RunTool({"watermark", xmb}).exitCode);

        const std::string again = ScratchPath("whole-again.xmb");
        const std::string againPlain = ScratchPath("whole-again.xml");
        ASSERT_EQ(0, RunTool({"encrypt", plain, again}).exitCode);
        ASSERT_EQ(0, RunTool({"decrypt", again, againPlain}).exitCode);
        EXPECT_EQ(ReadFileBytes(plain), ReadFileBytes(againPlain));
    }
    // The hosts on both sides of a text are all still there for the client.
    const std::string xmb = ScratchPath("mixed-hosts.xmb");
    WriteFileBytes(ScratchPath("mixed-hosts.xml"), cases[0].text);
    ASSERT_EQ(0, RunTool({"encrypt", ScratchPath("mixed-hosts.xml"), xmb}).exitCode);
    EXPECT_EQ(2, ExportHostTable("MIX", ScratchPath("mixed-hosts.xml"), 0, 1)->nHostCount);
    EXPECT_EQ(1, ExportHostTable("MIX", ScratchPath("mixed-hosts.xml"), 1, 1)->nHostCount);
}

TEST(ToolCryptTest, WatermarkIsValidMissingOrMismatched) {
    const ToolRun valid = RunTool({"watermark", SampleXmb()});
    EXPECT_EQ(0, valid.exitCode);
    EXPECT_EQ(0u, valid.out.find(SampleXmb() + ": valid (")) << valid.out;

    const ToolRun none = RunTool({"watermark", SampleXml()});
    EXPECT_EQ(0, none.exitCode);
    EXPECT_EQ(0u, none.out.find(SampleXml() + ": none stored (computed ")) << none.out;
    // The value computed over the plain sample is the one the encrypted save stored.
    const std::string computed = none.out.substr(none.out.find("computed ") + 9, 32);
    EXPECT_TRUE(Contains(valid.out, "(" + computed + ")")) << valid.out;

    // A decrypted file keeps its watermark; changing its content breaks it.
    const std::string plain = ScratchPath("mark.xml");
    ASSERT_EQ(0, RunTool({"decrypt", SampleXmb(), plain}).exitCode);
    EXPECT_TRUE(Contains(RunTool({"watermark", plain}).out, ": valid ("));
    std::string text = ReadFileBytes(plain);
    const size_t port = text.find("Port=\"7709\"");
    ASSERT_NE(std::string::npos, port);
    text[port + 9] = '8';
    WriteFileBytes(plain, text);
    const ToolRun edited = RunTool({"watermark", plain});
    EXPECT_EQ(1, edited.exitCode);
    EXPECT_TRUE(Contains(edited.out, ": mismatch (stored " + computed + ", computed "))
        << edited.out;
}

// An encrypted file changed by something other than the reader (its watermark not
// stamped again) is a mismatch.
TEST(ToolCryptTest, TamperedEncryptedFileIsAMismatch) {
    const std::string xmb = ScratchPath("tampered.xmb");
    {
        XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        ASSERT_EQ(1, doc.LoadFile(SampleXmb().c_str(), ConfigDocumentPassword(),
                                  platform::DefaultServices().files));
        XmlNode* item = FindClassification(doc, "HCZQ");
        ASSERT_NE(nullptr, item);
        ASSERT_EQ(1, doc.SetAttribute(item, "ClassificationName", "HCZQ"));
        ASSERT_EQ(1, doc.SaveFile(xmb.c_str(), ConfigDocumentPassword(),
                                  platform::DefaultServices().files));
    }
    const ToolRun run = RunTool({"watermark", xmb});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(Contains(run.out, xmb + ": mismatch (stored ")) << run.out;
    // Stamping it again through the reader's save makes it valid.
    const std::string restamped = ScratchPath("restamped.xml");
    ASSERT_EQ(0, RunTool({"decrypt", xmb, restamped}).exitCode);
    const std::string fresh = ScratchPath("restamped.xmb");
    ASSERT_EQ(0, RunTool({"encrypt", restamped, fresh}).exitCode);
    EXPECT_EQ(0, RunTool({"watermark", fresh}).exitCode);
}

TEST(ToolCryptTest, TransferFailuresNameTheFile) {
    std::string shortXmb = ReadFileBytes(SampleXmb());
    shortXmb.resize(30);
    const std::string truncated = ScratchPath("truncated.xmb");
    WriteFileBytes(truncated, shortXmb);
    const std::string broken = ScratchPath("broken-plain.xml");
    WriteFileBytes(broken, "<ProfileOfSystem><Classification></ProfileOfSystem>");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"decrypt", SampleXml(), ScratchPath("o1.xml")},
         SampleXml() + ": wrong length for the encrypted form"},
        {{"decrypt", truncated, ScratchPath("o2.xml")},
         truncated + ": wrong length for the encrypted form"},
        {{"decrypt", SampleXmb(), ScratchPath("o3.xml"), "--password", "x"},
         SampleXmb() + ": probably the wrong password, or not a document at all"},
        {{"decrypt", ScratchPath("none.xmb"), ScratchPath("o4.xml")},
         ScratchPath("none.xmb") + ": file not found"},
        {{"encrypt", broken, ScratchPath("o5.xmb")},
         broken + ": not a well-formed configuration document"},
        {{"watermark", truncated}, truncated + ": wrong length for the encrypted form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ("velmora: " + c.message + "\n", run.err);
        if (c.args.size() >= 3) {
            EXPECT_FALSE(FileExists(c.args[2]));
        }
    }
}

// OUT is compared with FILE as a file: another name of the same file is refused like the
// same name, and FILE stays byte for byte as it was.
TEST(ToolCryptTest, OutThatIsFileItselfUnderAnotherNameIsRefused) {
    const std::string folder = ScratchPath("same");
    std::filesystem::create_directories(folder);
    const std::string xmb = CopyToScratch(SampleXmb(), "same/s.xmb");
    const std::string xml = CopyToScratch(SampleXml(), "same/a.xml");
    std::vector<std::pair<std::string, std::string>> names = {
        {xmb, folder + "/./s.xmb"},
        {xmb, folder + "/../same/s.xmb"},
        {xml, folder + "/./a.xml"},
    };
    std::error_code error;
    std::filesystem::create_hard_link(xmb, folder + "/hard.xmb", error);
    if (!error)
        names.emplace_back(xmb, folder + "/hard.xmb");
#if defined(_WIN32)
    names.emplace_back(xmb, folder + "/S.XMB");  // names of one file differ only in case
#else
    std::filesystem::create_symlink(xml, folder + "/link.xml", error);
    ASSERT_FALSE(error) << error.message();
    names.emplace_back(xml, folder + "/link.xml");
#endif
    for (const auto& name : names) {
        SCOPED_TRACE(name.second);
        const bool encrypted = name.first == xmb;
        const std::string before = ReadFileBytes(name.first);
        const ToolRun run = RunTool({encrypted ? "decrypt" : "encrypt", name.first, name.second});
        EXPECT_EQ(2, run.exitCode) << run.out;
        EXPECT_TRUE(Contains(run.err, "OUT must not be FILE itself")) << run.err;
        EXPECT_EQ(before, ReadFileBytes(name.first));
    }
    // Another file is no reason to refuse.
    const ToolRun other = RunTool({"decrypt", xmb, folder + "/other.xml"});
    EXPECT_EQ(0, other.exitCode) << other.err;
}

#if !defined(_WIN32)
// The text of a symbolic link, "" when path is none.
std::string LinkText(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return std::string();
    return std::filesystem::read_symlink(path, error).string();
}

// "velmora decrypt a.xmb /dev/stdout | cat": /dev/stdout leads through /proc/self/fd/1 to the
// pipe, which is no regular file. The command says so and leaves /dev/stdout as it is.
TEST(ToolCryptTest, DecryptIntoStdoutOnAPipeSaysItIsNotARegularFile) {
    const std::string link = LinkText("/dev/stdout");
    if (link.empty())
        GTEST_SKIP() << "/dev/stdout is no symbolic link here";
    const ToolRun run =
        RunToolGuarded({"decrypt", SampleXmb(), "/dev/stdout"}, /*outputIntoPipe=*/true);
    ASSERT_NE(kToolBlocked, run.exitCode) << "the tool blocked";
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ(
        "velmora: /dev/stdout: not a regular file (a folder, FIFO, device or socket); the file was left "
        "unchanged\n",
        run.err);
    EXPECT_EQ("", run.out) << "nothing goes into the pipe";
    EXPECT_EQ(link, LinkText("/dev/stdout"));
}
#endif

TEST(ToolCryptTest, FingerprintIsTheExportText) {
    char buffer[1024] = {};
    const int length = GetXUserHardInfo(buffer, sizeof(buffer));
    const ToolRun run = RunTool({"fingerprint"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(tool::GbkToUtf8(buffer, static_cast<size_t>(length)) + "\n", run.out);
    EXPECT_NE(std::string::npos, run.out.find(';'));
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
