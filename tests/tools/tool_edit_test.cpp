// Editing with velmora hosts set: refused input, the dry run, the backup, the lock, the JSON
// and standard-input forms of the list, and lists that go round unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

// Case-sensitive search for a fragment, for messages whose full wording a test does not want to
// pin.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Replaces each occurrence and goes on searching behind the inserted text, so a replacement that
// contains the searched text is not expanded again: "aa" with "a" -> "aa" gives "aaaa". The
// searched text must not be empty, because an empty string is found at every position and the loop
// would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Without a newline find returns npos, and substr then gives the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// UTF-8 text as UTF-16 little-endian bytes (the texts here are in the Basic Multilingual Plane).
std::string Utf16Le(const std::string& utf8) {
    std::string out;
    // The loop header has no step because a character takes one to three bytes; the body moves on
    // by the length it found. The input must be complete UTF-8, since the continuation bytes are
    // read without a check against the end.
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        uint32_t code = b;
        size_t length = 1;
        // The lead byte gives the length, and the mask keeps its payload bits. For 新 (E6 96 B0)
        // that is 0x6, and adding six bits from each of the next two bytes gives 0x65B0.
        if (b >= 0xE0) {
            code = b & 0x0Fu;
            length = 3;
        } else if (b >= 0xC0) {
            code = b & 0x1Fu;
            length = 2;
        }
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        // The low byte goes out first, so 0x65B0 becomes B0 65. With at most three input bytes the
        // code fits sixteen bits, and two output bytes are enough.
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
        i += length;
    }
    return out;
}

// "新站" in GBK.
const char kNewStationGbk[] = "\xD0\xC2\xD5\xBE";

// A document in UTF-8 whose second classification holds a character that GBK lacks.
const char kEmojiDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ProfileOfSystem>\n"
    "  <Classification>\n"
    "    <ITEM ClassificationName=\"MD\" QsTag=\"MDZQ\"><Site/></ITEM>\n"
    "    <ITEM ClassificationName=\"二\xF0\x9F\x98\x80\" QsTag=\"TWO\"/>\n"
    "  </Classification>\n"
    "</ProfileOfSystem>\n";

// Documents that no write may take: a part found as an instruction or a text of its name,
// which the tree refuses to store into, and a text read only up to a NUL byte. Every writing
// command refuses (exit 1) with the cause, the node by its line and column, and leaves the
// file byte for byte; nothing else is written.
TEST(ToolEditTest, AWriteTheDocumentCannotTakeIsRefusedWithItsPlace) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem><Classification>\n"
        "<ITEM ClassificationName=\"a\" QsTag=\"A\">\n";
    const std::string end = "</ITEM></Classification></ProfileOfSystem>\n";
    const std::string site = "<Site><ITEM Name=\"h\" Address=\"10.1.1.1\"/></Site>";
    // The NUL is added as a string of length 1, because a C string literal would end at it. The
    // "x" behind it is content that a reader stopping at the NUL would lose.
    const std::string tail = head + site + end + std::string(1, '\0') + "x";
    // The offset counts from zero, so it equals the number of bytes in front of the NUL.
    const std::string atNul = "offset " + std::to_string((head + site + end).size());
    const std::string hosts = ScratchPath("refused-hosts.csv");
    WriteFileBytes(hosts, "Name,Address,Port\nh2,10.2.2.2,7708\n");
    const std::string out = ScratchPath("refused-out.xmb");
    const std::vector<std::string> setHosts = {"--tag", "A", "--list", "site", "--from", hosts};
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> command;  // the words before FILE
        std::vector<std::string> rest;     // and after it
        std::string said;                  // in the message: the place, or the cause
    };
    // The columns point at the node's name or text: in "  <?Site?>" two blanks and "<?" come
    // first, which gives column 5, and in "<Misc>Option" the text starts at column 7. The NUL
    // cases run one broken document through five writing commands, so that each is shown to refuse
    // it.
    const Case kCases[] = {
        {"an instruction Site, hosts set",
         head + "  <?Site?>" + site + end,
         {"hosts", "set"},
         setHosts,
         ":4:5: "},
        {"a text Misc, hosts set",
         head + "Misc<Misc><Option SwapCombo=\"1\"/></Misc>" + site + end,
         {"hosts", "set"},
         setHosts,
         ":4:1: "},
        {"a text Option, options set",
         head + "<Misc>Option<Option SwapCombo=\"1\"/></Misc>" + site + end,
         {"options", "set"},
         {"--tag", "A", "SwapCombo=0"},
         ":4:7: "},
        {"a NUL tail, hosts set", tail, {"hosts", "set"}, setHosts, atNul},
        {"a NUL tail, options set", tail, {"options", "set"}, {"--tag", "A", "SwapCombo=0"}, atNul},
        {"a NUL tail, classification add", tail, {"classification", "add"}, {"--tag", "B"}, atNul},
        {"a NUL tail, encrypt", tail, {"encrypt"}, {out}, atNul},
        {"a NUL tail, convert", tail, {"convert"}, {out, "--encoding", "gbk"}, atNul},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string doc = ScratchPath("refused.xml");
        WriteFileBytes(doc, c.text);
        // The file path goes between the command words and the remaining arguments, which is why
        // the table keeps the two parts separate.
        std::vector<std::string> args = c.command;
        args.push_back(doc);
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(1, run.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
        EXPECT_EQ(c.text, ReadFileBytes(doc)) << "left byte for byte";
        // Only encrypt and convert name this output path, but the check runs for each case. It
        // catches an output file created before the input was found unfit.
        EXPECT_FALSE(FileExists(out));
        EXPECT_FALSE(FileExists(doc + ".lock"));
    }
}

// Every input that a write would not store as given: refused with its place (exit 1, the
// file byte for byte as it was, no lock file left), and written when the user says so.
TEST(ToolEditTest, LossyInputIsRefusedUnlessAccepted) {
    std::string rows151 = "Name\n";
    for (int i = 1; i <= 151; ++i)
        rows151 += "h" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string list;      // the bytes of the list file
        std::string document;  // empty: the sample
        std::string tag;
        std::string message;  // the first line of the error; {list} and {doc} are the paths
        std::vector<std::string> accept;
    };
    // Columns count characters and not bytes. In the last case the emoji has column 32 because 二,
    // three bytes long, counts as one. A value that is wrong as a whole is reported where it
    // starts, and a single bad character at its own place: "&" in "A&B" has column 2. Quoting
    // counts as written, so the doubled quote in "a""b" is at column 3.
    const std::vector<Case> cases = {
        {"port above 65535",
         "Name,Port\nx,70000\n",
         "",
         "MDZQ",
         "{list}:2:3: Port 70000 is outside 0..65535",
         {"--allow-cut"}},
        {"negative weight",
         "Name,Weight\nx,-1\n",
         "",
         "MDZQ",
         "{list}:2:3: Weight -1 is outside 0..65535",
         {"--allow-cut"}},
        {"151 rows",
         rows151,
         "",
         "MDZQ",
         "{list}:152:1: row 151: the client reads the first 150 hosts, this input holds more",
         {"--allow-cut"}},
        {"name of 49 bytes",
         "Name\n" + std::string(49, 'n') + "\n",
         "",
         "MDZQ",
         "{list}:2:1: Name is 49 bytes in GBK; its field holds 48",
         {"--allow-cut"}},
        {"yybids of 100 bytes",
         "Name,yybids\nx," + std::string(100, '1') + "\n",
         "",
         "MDZQ",
         "{list}:2:3: yybids is 100 bytes in GBK; its field holds 99",
         {"--allow-cut"}},
        {"all-empty row",
         "Name,Address\nx,1.1.1.1\n,\n",
         "",
         "MDZQ",
         "{list}:3:1: row 2 holds no value (it would be an empty host)",
         {"--allow-cut"}},
        {"ampersand in a name",
         "Name\nA&B\n",
         "",
         "MDZQ",
         "{list}:2:2: Name holds \"&\", which the document's writer does not escape (no XML "
         "reader but the client's reads it back)",
         {"--allow-cut"}},
        {"less-than in an address",
         "Name,Address\nx,1<2\n",
         "",
         "MDZQ",
         "{list}:2:4: Address holds \"<\", which the document's writer does not escape (no XML "
         "reader but the client's reads it back)",
         {"--allow-cut"}},
        {"double quote",
         "Name\n\"a\"\"b\"\n",
         "",
         "MDZQ",
         "{list}:2:3: Name holds a double quote, which the document stores as '",
         {"--allow-cut"}},
        {"tab",
         "Name\na\tb\n",
         "",
         "MDZQ",
         "{list}:2:2: Name holds a control character (U+0009)",
         {"--allow-cut"}},
        {"character GBK lacks",
         "Name\nx\xF0\x9F\x98\x80\n",
         "",
         "MDZQ",
         "{list}:2:2: Name holds \"\xF0\x9F\x98\x80\" (U+1F600), which GBK lacks",
         {"--allow-cut"}},
        {"GBK list",
         std::string("Name\n") + kNewStationGbk + "\n",
         "",
         "MDZQ",
         "{list}:2:1: not UTF-8 text (byte 0xD0); a file saved as GBK (ANSI on a Chinese "
         "system)? give --encoding gbk; nothing was written",
         {"--encoding", "gbk"}},
        {"UTF-16 without its mark",
         Utf16Le("Name\n新站\n"),
         "",
         "MDZQ",
         "{list}:1:2: a NUL byte: UTF-16 text without a byte-order mark? give --encoding "
         "utf-16; nothing was written",
         {"--encoding", "utf-16"}},
        {"empty tag",
         "Name\nx\n",
         "",
         "",
         "--tag is empty: a classification without a tag is found by no client; nothing was "
         "written (give --allow-cut to write it anyway)",
         {"--allow-cut", "--create"}},
        {"document characters GBK lacks",
         "Name\nx\n",
         kEmojiDocument,
         "MDZQ",
         "{doc}:5:32: classification TWO, ClassificationName: \"\xF0\x9F\x98\x80\" (U+1F600) "
         "has no GBK form",
         {"--allow-cut"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list and the document get the case's number in their names, so the files of a failed
        // case are not overwritten by the next one.
        const std::string list = ScratchPath("edit-lossy" + std::to_string(++n) + ".csv");
        WriteFileBytes(list, c.list);
        const std::string doc = ScratchPath("edit-lossy" + std::to_string(n) + ".xml");
        // An empty document text stands for the sample; just the last case brings its own.
        WriteFileBytes(doc, c.document.empty() ? ReadFileBytes(SampleXml()) : c.document);
        const std::string original = ReadFileBytes(doc);
        const std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", c.tag,
                                               "--list", "site", "--from", list};
        const ToolRun refused = RunTool(args);
        EXPECT_EQ(1, refused.exitCode);
        // The first line is compared in full after the paths are filled in, so a shifted line or
        // column fails the test. Lines after the first are left open.
        EXPECT_EQ("velmora: " + Replaced(Replaced(c.message, "{list}", list), "{doc}", doc),
                  FirstLine(refused.err));
        EXPECT_EQ("", refused.out);
        EXPECT_EQ(original, ReadFileBytes(doc));
        EXPECT_FALSE(FileExists(doc + ".lock"));

        // The same command with the accepting options added. The empty tag needs two of them:
        // --allow-cut permits the tag, and --create makes the classification, which the sample
        // does not have.
        std::vector<std::string> accepted = args;
        accepted.insert(accepted.end(), c.accept.begin(), c.accept.end());
        const ToolRun run = RunTool(accepted);
        EXPECT_EQ(0, run.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.out, "wrote ")) << run.out;
        // Exit code 0 and a message would not prove a write, so the bytes have to differ from the
        // original as well.
        EXPECT_NE(original, ReadFileBytes(doc));
        EXPECT_FALSE(FileExists(doc + ".lock"));
    }
}

// A list in another encoding reaches the document as the same characters.
TEST(ToolEditTest, ListEncodingsGiveTheSameHosts) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> extra;
    };
    const std::string text = "Name,Address\n新站,10.0.0.1\n";
    // One text in six encodings. Those with a byte-order mark, and plain UTF-8, need no option,
    // while UTF-16 without a mark and GBK have to be named with --encoding.
    const Case cases[] = {
        {"UTF-8", text, {}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, {}},
        {"UTF-16 with its mark", "\xFF\xFE" + Utf16Le(text), {}},
        {"UTF-16 big-endian with its mark",
         [&] {
             std::string le = Utf16Le(text);
             // Swapping the two bytes of each unit turns little-endian into big-endian. The
             // condition i + 1 < size keeps the last access inside the string.
             for (size_t i = 0; i + 1 < le.size(); i += 2)
                 std::swap(le[i], le[i + 1]);
             return "\xFE\xFF" + le;
         }(),
         {}},
        {"UTF-16 named", Utf16Le(text), {"--encoding", "utf-16"}},
        {"GBK named",
         std::string("Name,Address\n") + kNewStationGbk + ",10.0.0.1\n",
         {"--encoding", "gbk"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string list = ScratchPath("edit-enc" + std::to_string(++n) + ".csv");
        WriteFileBytes(list, c.bytes);
        // Each encoding starts from a fresh sample, so a host left by an earlier case cannot make
        // a later one pass.
        const std::string doc = CopyToScratch(SampleXml(), "edit-enc" + std::to_string(n) + ".xml");
        std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", "MDZQ",
                                         "--list", "vip2", "--from", list};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = RunTool(args);
        ASSERT_EQ(0, run.exitCode) << run.err;
        // The third argument chooses the list: 0 is site, 1 is vip and 2 is vip2, which the
        // command above wrote.
        const std::unique_ptr<JyHostTable> table = ExportHostTable("MDZQ", doc, 2, 0);
        // The list given replaces the old one: the sample's vip2 already has a host, and
        // afterwards the new one stands alone. ASSERT guards the reads of index 0 that follow.
        ASSERT_EQ(1, table->nHostCount);
        // The exported table holds its names in GBK, so the raw bytes are compared and no
        // conversion can hide a wrong one.
        EXPECT_EQ(kNewStationGbk, std::string(table->szHostName[0]));
        EXPECT_EQ("10.0.0.1", std::string(table->szHostAddress[0]));
    }
    // This runs on the shared sample and not on a copy, so it depends on a bad option value being
    // rejected before anything is written.
    const ToolRun bad = RunTool({"hosts", "set", SampleXml(), "--tag", "MDZQ", "--list", "site",
                                 "--from", ScratchPath("edit-enc1.csv"), "--encoding", "latin1"});
    EXPECT_EQ(2, bad.exitCode);
    EXPECT_TRUE(Contains(bad.err, "--encoding takes gbk, utf-8 or utf-16, not \"latin1\""))
        << bad.err;
}

// The dry run prints the difference and writes nothing; a write with --backup keeps the
// previous file under the default suffix or the one given.
TEST(ToolEditTest, DryRunWritesNothingAndBackupKeepsThePreviousFile) {
    const std::string list = ScratchPath("edit-dry.csv");
    // The first row repeats the sample's host with port 9101 in place of 9100, and the second is
    // new, so one run shows both a change and an addition. There is no TradVer column, and the
    // report below shows YES for the new host.
    WriteFileBytes(list,
                   "Name,Address,Port,Weight,HostType,areas,yybids\n"
                   "快速通道,vip2.mdzq.example.com,9101,1,3,全国,\n"
                   "新站,10.0.0.9,7708,0,0,,\n");
    const std::string doc = CopyToScratch(SampleXml(), "edit-dry.xml");
    const std::string original = ReadFileBytes(doc);
    const std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", "MDZQ",
                                           "--list", "vip2", "--from", list};
    std::vector<std::string> dry = args;
    dry.push_back("--dry-run");
    const ToolRun preview = RunTool(dry);
    ASSERT_EQ(0, preview.exitCode) << preview.err;
    // The full text is pinned: "~" marks a changed host with the fields that differ, "+" an added
    // one with all its values. Hosts are numbered from 1.
    EXPECT_EQ(
        "classification MDZQ:\n"
        "  VipSite2: 1 added, 1 changed\n"
        "    ~ host 1: Port 9100 -> 9101\n"
        "    + host 2: Name=新站 Address=10.0.0.9 Port=7708 Weight=0 TradVer=YES HostType=0 "
        "yybids=\"\" areas=\"\"\n"
        "dry run: would write 2 hosts to VipSite2 of MDZQ in " +
            doc + " (plain): 1 added, 1 changed; nothing was written\n",
        preview.out);
    EXPECT_EQ("", preview.err);
    // Besides the unchanged bytes, neither the lock nor the backup may be left next to the
    // document.
    EXPECT_EQ(original, ReadFileBytes(doc));
    EXPECT_FALSE(FileExists(doc + ".lock"));
    EXPECT_FALSE(FileExists(doc + ".bak"));

    std::vector<std::string> backup = args;
    backup.push_back("--backup");
    const ToolRun write = RunTool(backup);
    ASSERT_EQ(0, write.exitCode) << write.err;
    EXPECT_TRUE(Contains(write.out, "wrote 2 hosts to VipSite2 of MDZQ in " + doc)) << write.out;
    EXPECT_TRUE(Contains(write.out, "kept the previous file as " + doc + ".bak\n")) << write.out;
    // The backup equals the document as it was before this write, and the export then reads both
    // hosts of the new list.
    EXPECT_EQ(original, ReadFileBytes(doc + ".bak"));
    const std::string written = ReadFileBytes(doc);
    EXPECT_NE(original, written);
    EXPECT_EQ(2, ExportHostTable("MDZQ", doc, 2, 0)->nHostCount);

    // The same list again changes nothing: nothing is written, the backup neither.
    WriteFileBytes(doc + ".bak", "old");
    const ToolRun again = RunTool(backup);
    ASSERT_EQ(0, again.exitCode) << again.err;
    EXPECT_EQ("nothing to change in " + doc + " (plain): the file was left as it was\n", again.out);
    EXPECT_EQ(written, ReadFileBytes(doc));
    EXPECT_EQ("old", ReadFileBytes(doc + ".bak"));

    // A suffix of the user's own.
    WriteFileBytes(list, "Name\none\n");
    std::vector<std::string> tilde = args;
    tilde.push_back("--backup=~");
    ASSERT_EQ(0, RunTool(tilde).exitCode);
    // The backup holds the state just before this run, which is the result of the earlier write
    // and not the original sample.
    EXPECT_EQ(written, ReadFileBytes(doc + "~"));
    // The backup's path is the document's path plus the suffix. An empty suffix would name the
    // document itself, and one with a slash would lead to another directory, so both count as
    // command line mistakes with exit code 2.
    for (const char* suffix : {"--backup=", "--backup=/x"}) {
        std::vector<std::string> wrong = args;
        wrong.push_back(suffix);
        EXPECT_EQ(2, RunTool(wrong).exitCode) << suffix;
    }
}

#if !defined(_WIN32)
// A link in the backup's place is never written through: the edit is refused, and the file
// the link leads to (or would make), the link and the document stay as they were.
TEST(ToolEditTest, ABackupIsNeverWrittenThroughALink) {
    const std::string list = ScratchPath("edit-link.csv");
    WriteFileBytes(list, "Name\nlinked\n");
    const std::string doc = CopyToScratch(SampleXml(), "edit-link.xml");
    const std::string original = ReadFileBytes(doc);
    std::filesystem::create_directories(ScratchPath("elsewhere"));
    const std::string victim = ScratchPath("elsewhere/victim.txt");
    WriteFileBytes(victim, "not yours");
    const std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", "MDZQ",
                                           "--list", "site", "--from", list,    "--backup"};
    // Two kinds of link: one to an existing file, which a write through it would overwrite, and
    // one to a missing file, which such a write would create.
    for (const std::string& target : {victim, ScratchPath("elsewhere/none.txt")}) {
        SCOPED_TRACE(target);
        // remove takes away the link itself and not its target, and does nothing in the first
        // round, when no link exists yet.
        std::filesystem::remove(doc + ".bak");
        std::filesystem::create_symlink(target, doc + ".bak");
        const ToolRun run = RunTool(args);
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ("velmora: " + doc +
                      ".bak: the backup could not be written (a symbolic link is in its place, "
                      "and a backup is never written through one); " +
                      doc + " was left unchanged\n",
                  run.err);
        EXPECT_EQ(original, ReadFileBytes(doc));
        // is_symlink looks at the link without following it, so this also holds for the one whose
        // target is missing.
        EXPECT_TRUE(std::filesystem::is_symlink(doc + ".bak"));
    }
    // Checked after both rounds: the existing target keeps its text and the missing one has not
    // been created.
    EXPECT_EQ("not yours", ReadFileBytes(victim));
    EXPECT_FALSE(FileExists(ScratchPath("elsewhere/none.txt")));
}
#endif

// A JSON listing says which list of which classification it is: given to another, it is
// refused unless --force.
TEST(ToolEditTest, AListingOfAnotherListIsRefusedUnlessForced) {
    const std::string doc = CopyToScratch(SampleXml(), "edit-other.xml");
    const std::string original = ReadFileBytes(doc);
    const std::string file = ScratchPath("edit-other.json");
    // The listing comes from the tool itself, so it carries the tag and the list name that the
    // next runs compare with their own arguments.
    WriteFileBytes(file, RunTool({"hosts", doc, "--tag", "MDZQ", "--list", "vip", "--json"}).out);
    struct Case {
        const char* tag;
        const char* list;
        const char* message;
    };
    // Each case differs from the listing in one respect: the first in the list, the second in the
    // classification. Either difference alone has to be enough for a refusal.
    const Case cases[] = {
        {"MDZQ", "site", ": this list is the hosts of vipSite of MDZQ, not of site of MDZQ"},
        {"HCZQ", "vip", ": this list is the hosts of vipSite of MDZQ, not of vipSite of HCZQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", c.tag,
                                               "--list", c.list, "--from", file};
        const ToolRun refused = RunTool(args);
        EXPECT_EQ(1, refused.exitCode);
        // A find result of 0 means that the error starts with this text; the advice that follows
        // it is checked separately.
        EXPECT_EQ(0u, refused.err.find("velmora: " + file + c.message)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "nothing was written (give --force")) << refused.err;
        EXPECT_EQ(original, ReadFileBytes(doc));
    }
    std::vector<std::string> forced = {"hosts",  "set",  doc,      "--tag", "MDZQ",
                                       "--list", "site", "--from", file,    "--force"};
    ASSERT_EQ(0, RunTool(forced).exitCode);
    // After the forced write the site list must read the same as the vip list it came from. The
    // comparison uses CSV because the JSON form also names the list, which differs between the
    // two.
    EXPECT_EQ(RunTool({"hosts", doc, "--tag", "mdzq", "--list", "vip", "--csv"}).out,
              RunTool({"hosts", doc, "--tag", "MDZQ", "--list", "site", "--csv"}).out);
}

// While another run holds the document's lock, an edit waits for it and then gives up,
// leaving the file as it was; once it is free, the edit goes through.
TEST(ToolEditTest, AnEditWaitsForTheLockOfAnotherRun) {
    const std::string list = ScratchPath("edit-lock.csv");
    WriteFileBytes(list, "Name\nlocked\n");
    const std::string doc = CopyToScratch(SampleXml(), "edit-lock.xml");
    const std::string original = ReadFileBytes(doc);
    // --wait 0 makes the run give up at once instead of slowing down the test, and it is the 0 in
    // "held for 0 s" below.
    const std::vector<std::string> args = {"hosts", "set",    doc,  "--tag",  "MDZQ", "--list",
                                           "site",  "--from", list, "--wait", "0"};
    {
        // The lock lives in its own block, so leaving the block releases it before the last run
        // starts.
        platform::FileLock held;
        // The test locks the same path the tool uses, the document's name with .lock added.
        // Without the ASSERT a failed lock would let the edit through and confuse the checks after
        // it.
        ASSERT_EQ(platform::FileLockStatus::kLocked, held.Acquire((doc + ".lock").c_str(), 0));
        const ToolRun busy = RunTool(args);
        EXPECT_EQ(1, busy.exitCode);
        EXPECT_EQ("velmora: " + doc + ": another velmora run is editing it (its lock " + doc +
                      ".lock was held for 0 s); the file was left unchanged\n",
                  busy.err);
        EXPECT_EQ(original, ReadFileBytes(doc));
        // A dry run writes nothing and takes no lock.
        std::vector<std::string> dry = args;
        // Run while the lock is still held: success with a wait of 0 shows that the dry run did
        // not need it.
        dry.push_back("--dry-run");
        EXPECT_EQ(0, RunTool(dry).exitCode);
    }
    // Releasing the lock also removes its file, so nothing is left to block the next run.
    EXPECT_FALSE(FileExists(doc + ".lock"));
    const ToolRun free = RunTool(args);
    ASSERT_EQ(0, free.exitCode) << free.err;
    EXPECT_EQ("locked", std::string(ExportHostTable("MDZQ", doc, 0, 0)->szHostName[0]));
    EXPECT_FALSE(FileExists(doc + ".lock"));
}

// Two runs that edit two lists of one file at the same moment: the second waits for the
// first, so the file ends with both lists, every round.
TEST(ToolEditTest, TwoRunsAtOnceKeepBothUpdates) {
    const std::string site = ScratchPath("edit-both-site.csv");
    const std::string vip = ScratchPath("edit-both-vip.csv");
    WriteFileBytes(site, "Name\nsite-host\n");
    // The two lists differ in length and names, so each export can be told from the other and from
    // the sample.
    WriteFileBytes(vip, "Name\nvip-host-1\nvip-host-2\n");
    // How the two processes overlap depends on timing, so one passing round shows little. Each
    // round starts from a fresh copy, because an update left by the round before would hide a lost
    // one.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string doc = CopyToScratch(SampleXml(), "edit-both.xml");
        // Each thread writes its own result object, and both are read only after the joins, so no
        // further synchronization is needed.
        ToolRun first;
        ToolRun second;
        std::thread a([&] {
            first = RunToolNamed("edit-both-a", {"hosts", "set", doc, "--tag", "HCZQ", "--list",
                                                 "site", "--from", site, "--wait", "60"});
        });
        // Both runs name the same document and the same classification but different lists. The
        // wait of 60 leaves the second one enough time to let the first finish.
        std::thread b([&] {
            second = RunToolNamed("edit-both-b", {"hosts", "set", doc, "--tag", "HCZQ", "--list",
                                                  "vip", "--from", vip, "--wait", "60"});
        });
        // Both joins come before the first ASSERT. A failed ASSERT returns from the test, and
        // destroying a thread that has not been joined ends the process.
        a.join();
        b.join();
        ASSERT_EQ(0, first.exitCode) << first.err;
        ASSERT_EQ(0, second.exitCode) << second.err;
        // If the second run had read the document before the first one wrote it, its write would
        // bring back the old content of the other list, and one of these tables would fail.
        const std::unique_ptr<JyHostTable> siteTable = ExportHostTable("HCZQ", doc, 0, 0);
        const std::unique_ptr<JyHostTable> vipTable = ExportHostTable("HCZQ", doc, 1, 0);
        ASSERT_EQ(1, siteTable->nHostCount);
        EXPECT_EQ("site-host", std::string(siteTable->szHostName[0]));
        ASSERT_EQ(2, vipTable->nHostCount);
        EXPECT_EQ("vip-host-2", std::string(vipTable->szHostName[1]));
        EXPECT_FALSE(FileExists(doc + ".lock"));
    }
}

// A JSON list in the form "hosts --json" writes, from a file or the standard input; its
// faults are named with their line and column.
TEST(ToolEditTest, JsonListsFromAFileOrTheStandardInput) {
    const std::string doc = CopyToScratch(SampleXml(), "edit-json.xml");
    const std::string json =
        "{\"tag\": \"MDZQ\", \"list\": \"vipSite\", \"hosts\": [\n"
        "  {\"name\": \"甲\", \"address\": \"10.1.0.1\", \"port\": 7001, \"weight\": 2,"
        " \"hostType\": -1, \"areas\": \"上海\", \"yybids\": \"01\"},\n"
        "  {\"name\": \"乙\\u4e19\", \"address\": \"10.1.0.2\"}\n"
        "]}\n";
    const std::string file = ScratchPath("edit-list.json");
    WriteFileBytes(file, json);
    const ToolRun fromFile =
        RunTool({"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", file});
    ASSERT_EQ(0, fromFile.exitCode) << fromFile.err;
    const std::unique_ptr<JyHostTable> table = ExportHostTable("MDZQ", doc, 1, 0);
    ASSERT_EQ(2, table->nHostCount);
    EXPECT_EQ("甲", Utf8Field(table->szHostName[0]));
    // The cast brings the numeric fields to one signed type, so the same form of check works for
    // the port and for the host type of -1.
    EXPECT_EQ(7001, static_cast<int64_t>(table->wHostPort[0]));
    EXPECT_EQ(2, static_cast<int64_t>(table->dwHostWeight[0]));
    EXPECT_EQ(-1, static_cast<int64_t>(table->nHostType[0]));
    EXPECT_EQ("上海", Utf8Field(table->szHostAreas[0]));
    EXPECT_EQ("01", Utf8Field(table->szHostYybids[0]));
    EXPECT_EQ("乙丙", Utf8Field(table->szHostName[1]));
    // The second host gave no port, so this is the default that the tool fills in.
    EXPECT_EQ(7708, static_cast<int64_t>(table->wHostPort[1]));

    // The standard input, as CSV (told by its first character) and as JSON.
    const std::string csv = "Name,Address\n丁,10.1.0.4\n";
    const ToolRun fromCsv = RunToolWithInput(
        {"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", "-"}, &csv);
    ASSERT_EQ(0, fromCsv.exitCode) << fromCsv.err;
    EXPECT_EQ("丁", Utf8Field(ExportHostTable("MDZQ", doc, 1, 0)->szHostName[0]));
    // A bare array is accepted too. It names no tag and no list, so there is nothing to compare
    // with the arguments.
    const std::string array = "[{\"name\": \"戊\"}]";
    const ToolRun fromJson = RunToolWithInput(
        {"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", "-"}, &array);
    ASSERT_EQ(0, fromJson.exitCode) << fromJson.err;
    EXPECT_EQ("戊", Utf8Field(ExportHostTable("MDZQ", doc, 1, 0)->szHostName[0]));

    struct Bad {
        const char* what;
        const char* text;
        const char* message;
    };
    // The column leads to the spot that is wrong: in {"hosts": [} the closing brace is character
    // 12, and in 1.5 the dot and not the digit is reported. For a wrong type or an unknown member
    // it is the start of the value, which is column 11 in the "nmae" case.
    const Bad bad[] = {
        {"not JSON", "{\"hosts\": [}", "1:12: not a JSON value; nothing was written"},
        {"no hosts", "{\"list\": \"vipSite\"}",
         "1:1: no member \"hosts\" (the form \"velmora hosts --list vip --json\" writes); nothing "
         "was written"},
        {"a port as text", "[\n {\"port\": \"7708\"}]",
         "2:11: port is a string, not a number; nothing was written"},
        {"unknown member", "[{\"nmae\": \"x\"}]",
         "1:11: unknown member \"nmae\" of a host (known: name, address, port, weight, hostType, "
         "areas, yybids, tradVer); nothing was written"},
        {"a fraction", "[{\"port\": 1.5}]",
         "1:12: a number with a fraction or exponent (only whole numbers belong here); nothing was "
         "written"},
        {"port above 65535", "[{\"port\": 70000}]", "1:11: Port 70000 is outside 0..65535"},
        {"ampersand", "[{\"name\": \"a&b\"}]",
         "1:13: Name holds \"&\", which the document's writer does not escape (no XML reader "
         "but the client's reads it back)"},
    };
    // Taken again here because the runs above have changed the document since it was copied.
    const std::string before = ReadFileBytes(doc);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        WriteFileBytes(file, b.text);
        const ToolRun run =
            RunTool({"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", file});
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ("velmora: " + file + ":" + b.message, FirstLine(run.err));
        EXPECT_EQ(before, ReadFileBytes(doc));
    }
    // With input from the standard input there is no path to name, so the message has to say
    // <stdin> and still give line and column.
    const std::string broken = "[{\"name\": 1}]";
    const ToolRun stdinFault = RunToolWithInput(
        {"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", "-"}, &broken);
    EXPECT_EQ("velmora: <stdin>:1:11: name is a number, not a string; nothing was written\n",
              stdinFault.err);
}

// What "hosts --csv" and "hosts --json" write, given back to "hosts set", changes nothing in
// any list of the sample: the file stays byte for byte, and the export reads the same hosts.
TEST(ToolEditTest, ListsGoRoundUnchangedOnTheSample) {
    // The order matters: the position in this array is also the list number that ExportHostTable
    // takes below.
    const char* const lists[] = {"site", "vip", "vip2"};
    for (const char* form : {"--csv", "--json"}) {
        for (const char* tag : kSampleTags) {
            for (char site = 0; site < 3; ++site) {
                const char* list = lists[static_cast<int>(site)];
                SCOPED_TRACE(std::string(form) + " " + tag + " " + list);
                const std::string doc = CopyToScratch(SampleXml(), "edit-round.xml");
                const std::string original = ReadFileBytes(doc);
                // Index 2 is the first letter behind the two dashes, so --csv gives a .csv file
                // and --json a .json file.
                const std::string file =
                    ScratchPath(std::string("edit-round") + (form[2] == 'c' ? ".csv" : ".json"));
                const ToolRun out = RunTool({"hosts", doc, "--tag", tag, "--list", list, form});
                ASSERT_EQ(0, out.exitCode) << out.err;
                WriteFileBytes(file, out.out);
                const std::vector<std::string> args = {"hosts",  "set", doc,      "--tag", tag,
                                                       "--list", list,  "--from", file};
                // The dry run comes first, so the difference it computes is seen against the
                // untouched file; the same command is then run for real.
                std::vector<std::string> dry = args;
                dry.push_back("--dry-run");
                const ToolRun preview = RunTool(dry);
                ASSERT_EQ(0, preview.exitCode) << preview.err;
                EXPECT_EQ(original, ReadFileBytes(doc));
                // Splits the output at its newlines. Text behind the last newline would be
                // dropped, but the tool's message ends with one.
                const std::vector<std::string> lines = [&] {
                    std::vector<std::string> all;
                    size_t at = 0;
                    for (size_t end; (end = preview.out.find('\n', at)) != std::string::npos;
                         at = end + 1)
                        all.push_back(preview.out.substr(at, end - at));
                    return all;
                }();
                // A single line means that no difference was listed in front of the closing
                // message.
                ASSERT_EQ(1u, lines.size()) << preview.out;
                EXPECT_EQ("nothing to change in " + doc + " (plain): the file was left as it was",
                          lines[0]);
                // Exported before the real write, so that the listing made afterwards is compared
                // with the earlier state and not with itself.
                const std::unique_ptr<JyHostTable> before = ExportHostTable(tag, doc, site, 0);
                const ToolRun write = RunTool(args);
                ASSERT_EQ(0, write.exitCode) << write.err;
                ExpectHostsEqual(
                    ParseOrFail(RunTool({"hosts", doc, "--tag", tag, "--list", list, "--json"})
                                    .out)["hosts"],
                    *before);
                EXPECT_EQ(original, ReadFileBytes(doc));
            }
        }
    }
}

// A classification that holds exactly what a write stores (every option and section there,
// hosts with TradVer NO) takes its list back without the file being touched; one whose hosts
// hold more is told exactly what the write changes.
TEST(ToolEditTest, ListsGoRoundOnASmallFixture) {
    // The Site hosts carry the attributes in the order and number that a write would give them,
    // and the empty sections are present too. If one were missing, the write could have something
    // to add and the byte comparison would fail.
    const std::string exact =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ProfileOfSystem><Classification>"
        "<ITEM ClassificationName=\"测试\" QsTag=\"TEST\"><Site>"
        "<ITEM Name=\"主站\" Address=\"10.0.0.1\" Port=\"7708\" Weight=\"1\" TradVer=\"NO\" "
        "HostType=\"0\" yybids=\"\" areas=\"上海\"/>"
        "<ITEM Name=\"备站\" Address=\"10.0.0.2\" Port=\"443\" Weight=\"0\" TradVer=\"NO\" "
        "HostType=\"-1\" yybids=\"0101,0102\" areas=\"\"/>"
        "</Site><Misc><Option SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" "
        "MustAccountLen=\"0\" MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" VipXMB=\"0\" "
        "HasCXMode=\"0\" MustTXMM=\"0\"/></Misc><VipSite/><VipSite2/><LoginMode/><SecurityMode/>"
        "<Branch/></ITEM></Classification></ProfileOfSystem>\n";
    for (const char* form : {"--csv", "--json"}) {
        SCOPED_TRACE(form);
        const std::string doc = ScratchPath("edit-fixture.xml");
        WriteFileBytes(doc, exact);
        // The same neutral extension serves both forms, so the tool has to recognize CSV and JSON
        // by the content.
        const std::string file = ScratchPath("edit-fixture.list");
        // No --list is given here, and the output is then handed back as the site list: that is
        // the list shown by default.
        const ToolRun out = RunTool({"hosts", doc, "--tag", "TEST", form});
        ASSERT_EQ(0, out.exitCode) << out.err;
        WriteFileBytes(file, out.out);
        const ToolRun write =
            RunTool({"hosts", "set", doc, "--tag", "TEST", "--list", "site", "--from", file});
        ASSERT_EQ(0, write.exitCode) << write.err;
        EXPECT_EQ("nothing to change in " + doc + " (plain): the file was left as it was\n",
                  write.out);
        EXPECT_EQ(exact, ReadFileBytes(doc));

        // An attribute that a host does not keep, and a host without TradVer.
        const std::string more =
            Replaced(Replaced(exact, "areas=\"\"/>", "areas=\"\" Note=\"备注\"/>"),
                     "TradVer=\"NO\" HostType=\"0\"", "HostType=\"0\"");
        WriteFileBytes(doc, more);
        // Still uses the listing made from the first form of the document, and only as a dry run,
        // so that the file can serve for the next step.
        const ToolRun preview = RunTool(
            {"hosts", "set", doc, "--tag", "TEST", "--list", "site", "--from", file, "--dry-run"});
        ASSERT_EQ(0, preview.exitCode) << preview.err;
        // The listing of exact says TradVer NO for host 1, which now holds YES: that is the
        // one change; host 2 is given back as it is and keeps its Note.
        EXPECT_EQ(
            "classification TEST:\n"
            "  Site: 1 changed\n"
            "    ~ host 1: TradVer added as NO\n"
            "dry run: would write 2 hosts to Site of TEST in " +
                doc + " (plain): 1 changed; nothing was written\n",
            preview.out);
        EXPECT_EQ(more, ReadFileBytes(doc));
        // Its own listing given back changes nothing.
        WriteFileBytes(file, RunTool({"hosts", doc, "--tag", "TEST", form}).out);
        // This is a real write command and not a dry run. The file still has to keep its bytes,
        // which means that neither TradVer is filled in nor the Note is dropped.
        const ToolRun again =
            RunTool({"hosts", "set", doc, "--tag", "TEST", "--list", "site", "--from", file});
        ASSERT_EQ(0, again.exitCode) << again.err;
        EXPECT_EQ("nothing to change in " + doc + " (plain): the file was left as it was\n",
                  again.out);
        EXPECT_EQ(more, ReadFileBytes(doc));
    }
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
