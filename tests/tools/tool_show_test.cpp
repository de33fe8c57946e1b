// velmora show, help, usage errors and the handling of passwords, driven as a process.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_test_util.h"
#include "velmora/settings.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    // Compares bytes, so expected texts must match the output's column spacing and UTF-8 exactly.
    return text.find(part) != std::string::npos;
}

size_t LineCount(const std::string& text) {
    // Counts line ends, not lines: "a\nb" gives 1, and so does "a\n".
    size_t n = 0;
    for (char c : text)
        n += (c == '\n') ? 1 : 0;
    return n;
}

TEST(ToolShowTest, ListsTheClassificationsOfPlainAndEncryptedSample) {
    const ToolRun text = RunTool({"show", SampleXml()});
    ASSERT_EQ(0, text.exitCode) << text.err;
    // The line end in the expected text keeps a count such as 40 from passing as 4.
    EXPECT_TRUE(Contains(text.out, "classifications: 4\n")) << text.out;
    // The name column is 20 terminal columns wide and a Chinese character takes two of them: four
    // characters fill 8, and 12 spaces follow.
    EXPECT_TRUE(Contains(text.out, "明德证券            MDZQ\n")) << text.out;

    // The plain and the encrypted sample must give the same listing; the "encrypted" member is the
    // one value expected to differ.
    for (const std::string& file : {SampleXml(), SampleXmb()}) {
        SCOPED_TRACE(file);
        const ToolRun run = RunTool({"show", file, "--json"});
        ASSERT_EQ(0, run.exitCode) << run.err;
        const JsonValue doc = ParseOrFail(run.out);
        EXPECT_EQ(file == SampleXmb(), doc["encrypted"].boolean);
        const JsonValue& list = doc["classifications"];
        ASSERT_EQ(4u, list.size());
        const char* names[] = {"明德证券", "华川证券", "长风证券", "海岳证券"};
        // Names and tags are compared by position, so the listing must keep the order of
        // kSampleTags.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(names[i], list[i]["name"].text);
            EXPECT_EQ(kSampleTags[i], list[i]["tag"].text);
        }
    }
}

// The entrust members of a "show --tag --json" listing against the record the export fills.
void ExpectEntrustEqual(const JsonValue& doc, const WtDefInfo& info) {
    const JsonValue& accounts = doc["accountTypes"];
    // The sizes are checked before the loop indexes the list. A failing ASSERT leaves this helper
    // but not the test that called it, which goes on with its next tag.
    ASSERT_EQ(static_cast<size_t>(info.nAccountTypeCount), accounts.size());
    // Without this check, a record and a listing that are both empty would pass with nothing
    // compared.
    ASSERT_GT(info.nAccountTypeCount, 0);
    for (int i = 0; i < info.nAccountTypeCount; ++i) {
        // Numeric fields are widened to int64_t, so that a one-byte field is compared and printed
        // as a number and not as a character.
        EXPECT_EQ(static_cast<int64_t>(info.nAccountType[i]),
                  accounts[static_cast<size_t>(i)]["accountType"].number);
        EXPECT_EQ(Utf8Field(info.szAccountPrompt[i]),
                  accounts[static_cast<size_t>(i)]["prompt"].text);
        EXPECT_EQ(static_cast<int64_t>(info.cAccountHostType[i]),
                  accounts[static_cast<size_t>(i)]["hostType"].number);
    }
    const JsonValue& branches = doc["branches"];
    ASSERT_EQ(static_cast<size_t>(info.nBranchCount), branches.size());
    for (int i = 0; i < info.nBranchCount; ++i) {
        const JsonValue& b = branches[static_cast<size_t>(i)];
        EXPECT_EQ(Utf8Field(info.szBranchId[i]), b["id"].text);
        EXPECT_EQ(Utf8Field(info.szBranchName[i]), b["name"].text);
        EXPECT_EQ(static_cast<int64_t>(info.cBranchNoPrefix[i]), b["noPrefix"].number);
        EXPECT_EQ(Utf8Field(info.szBranchPrefix[i]), b["prefix"].text);
        EXPECT_EQ(static_cast<int64_t>(info.dwBranchHostType[i]), b["hostType"].number);
    }

    // Security types: every flag of the record, and only those, with its prompt.
    struct Slot {
        int type;
        uint8_t flag;
        std::string prompt;
    };
    // Types 0 to 6 take their prompts from one array, while 7, 100 and 104 have fields of their
    // own. The rows ascend by type, which fixes the order expected of the JSON list.
    const Slot slots[] = {
        {0, info.bHasSecurityType0, Utf8Field(info.szSecurityPrompt[0])},
        {1, info.bHasSecurityType1, Utf8Field(info.szSecurityPrompt[1])},
        {2, info.bHasSecurityType2, Utf8Field(info.szSecurityPrompt[2])},
        {3, info.bHasSecurityType3, Utf8Field(info.szSecurityPrompt[3])},
        {4, info.bHasSecurityType4, Utf8Field(info.szSecurityPrompt[4])},
        {5, info.bHasSecurityType5, Utf8Field(info.szSecurityPrompt[5])},
        {6, info.bHasSecurityType6, Utf8Field(info.szSecurityPrompt[6])},
        {7, info.bHasSecurityType7, Utf8Field(info.szSecurityPrompt7)},
        {100, info.bHasSecurityType100, Utf8Field(info.szSecurityPrompt100)},
        {104, info.bHasSecurityType104, Utf8Field(info.szSecurityPrompt104)},
    };
    std::vector<std::pair<int64_t, std::string>> expected;
    // With the flags of types 0 and 7 set, expected holds two pairs, (0, its prompt) and (7, its
    // prompt); a prompt whose flag is 0 is left out.
    for (const Slot& s : slots) {
        if (s.flag != 0)
            expected.emplace_back(s.type, s.prompt);
    }
    std::vector<std::pair<int64_t, std::string>> shown;
    for (const JsonValue& s : doc["securityTypes"].items)
        shown.emplace_back(s["securityType"].number, s["prompt"].text);
    // Comparing the whole lists catches a missing type, an extra one, a wrong prompt and a wrong
    // order at once.
    EXPECT_EQ(expected, shown);

    // The JSON names drop the type prefix of the record's fields and turn acronyms into camel
    // case, so cHasCXMode is compared with hasCxMode.
    const JsonValue& o = doc["options"];
    EXPECT_EQ(static_cast<int64_t>(info.cSwapCombo), o["swapCombo"].number);
    EXPECT_EQ(static_cast<int64_t>(info.cColorYzm), o["colorYzm"].number);
    EXPECT_EQ(static_cast<int64_t>(info.dwZJZHMaxLen), o["zjzhMaxLen"].number);
    EXPECT_EQ(static_cast<int64_t>(info.cMustDigitPwd), o["mustDigitPwd"].number);
    EXPECT_EQ(static_cast<int64_t>(info.dwMustAccountLen), o["mustAccountLen"].number);
    EXPECT_EQ(static_cast<int64_t>(info.dwMaxAccountLen), o["maxAccountLen"].number);
    EXPECT_EQ(static_cast<int64_t>(info.cAqfsCombo), o["aqfsCombo"].number);
    EXPECT_EQ(Utf8Field(info.szAuthPassInfo), o["authPassInfo"].text);
    EXPECT_EQ(static_cast<int64_t>(info.cVipXMB), o["vipXmb"].number);
    EXPECT_EQ(static_cast<int64_t>(info.cMustTXMM), o["mustTxmm"].number);
    EXPECT_EQ(static_cast<int64_t>(info.cHasCXMode), o["hasCxMode"].number);
}

// Every field of --json against the records the exports fill, for the plain sample and for
// its encrypted twin read as a caller with bUseXmb set reads it.
TEST(ToolShowTest, JsonEqualsWhatTheExportsHandOver) {
    const std::string twinXmb = CopyToScratch(SampleXmb(), "twin.xmb");
    const std::string twinXml = ScratchPath("twin.xml");  // not there: bUseXmb takes the twin
    struct Source {
        std::string toolFile;
        std::string exportFile;
        int bUseXmb;
    };
    // The two sides name the encrypted twin differently: the tool is given the .xmb file itself,
    // the export the .xml name together with bUseXmb.
    const Source sources[] = {{SampleXml(), SampleXml(), 0}, {twinXmb, twinXml, 1}};
    for (const Source& source : sources) {
        for (const char* tag : kSampleTags) {
            SCOPED_TRACE(source.toolFile + " " + tag);
            const ToolRun run = RunTool({"show", source.toolFile, "--tag", tag, "--json"});
            ASSERT_EQ(0, run.exitCode) << run.err;
            const JsonValue doc = ParseOrFail(run.out);
            EXPECT_EQ(tag, doc["classification"]["tag"].text);

            const char* listKeys[] = {"site", "vipSite", "vipSite2"};
            // The index is also the list number handed to ExportHostTable, so listKeys must keep
            // its order: 0 is site, 1 is vipSite, 2 is vipSite2.
            for (char site = 0; site < 3; ++site) {
                SCOPED_TRACE(listKeys[static_cast<int>(site)]);
                ExpectHostsEqual(doc["hosts"][listKeys[static_cast<int>(site)]],
                                 *ExportHostTable(tag, source.exportFile, site, source.bUseXmb));
            }

            const std::unique_ptr<WtDefInfo> info =
                ExportWtDefInfo(tag, source.exportFile, source.bUseXmb);
            ExpectEntrustEqual(doc, *info);
        }
    }
    // The sample's first broker sets VipXMB: only the encrypted form requested lets it through.
    EXPECT_EQ(0, ExportWtDefInfo("MDZQ", SampleXml(), 0)->cVipXMB);
    // Asks for the same broker as the check above it; the result changes from 0 to 1 with the
    // encrypted form.
    EXPECT_EQ(1, ExportWtDefInfo("MDZQ", twinXml, 1)->cVipXMB);
}

// Every member name of value and of everything in it that is not lowerCamelCase.
void CollectNamesNotInCamelCase(const JsonValue& value, const std::string& where,
                                std::vector<std::string>& bad) {
    // Walks the value depth first and builds a path for the message: from an empty where, a member
    // "port" in the first item of "hosts" is reached as "/hosts/0/port". Offending paths are
    // appended to bad, so one run reports them together.
    for (const auto& member : value.members) {
        const std::string& name = member.first;
        // An empty name fails, as does one that starts with a capital, a digit or an underscore.
        bool camel = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
        for (char c : name) {
            camel = camel &&
                    ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        // Two capitals in a row would be an acronym kept as the document spells it.
        for (size_t i = 1; i < name.size(); ++i)
            camel = camel && !(std::isupper(static_cast<unsigned char>(name[i - 1])) &&
                               std::isupper(static_cast<unsigned char>(name[i])));
        // zjzhMaxLen and hasCxMode pass; ZJZHMaxLen fails on its first letter and hasCXMode on the
        // neighbours C and X.
        if (!camel)
            bad.push_back(where + "/" + name);
        // The descent goes on below a bad name too, so names nested inside it are still checked.
        CollectNamesNotInCamelCase(member.second, where + "/" + name, bad);
    }
    // Array items have no names of their own and add their index to the path instead.
    for (size_t i = 0; i < value.items.size(); ++i)
        CollectNamesNotInCamelCase(value.items[i], where + "/" + std::to_string(i), bad);
}

// One naming style in every command's JSON, the values naming the lists as the members do,
// and "tag" the tag as the document stores it, whatever case it was asked for in.
TEST(ToolShowTest, JsonNamesFollowOneStyleInEveryCommand) {
    // The tag is asked for in lower case throughout, while the sample stores it as MDZQ.
    const std::vector<std::vector<std::string>> commands = {
        {"show", SampleXml(), "--json"},
        {"show", SampleXml(), "--tag", "mdzq", "--json"},
        {"hosts", SampleXml(), "--tag", "mdzq", "--list", "vip2", "--json"},
        {"records", SampleXml(), "--tag", "mdzq", "--section", "account-types", "--json"},
        {"records", SampleXml(), "--tag", "mdzq", "--section", "security-types", "--json"},
        {"records", SampleXml(), "--tag", "mdzq", "--section", "branches", "--json"},
        {"check", SampleXml(), "--json"},
    };
    for (const auto& args : commands) {
        // The trace uses args[2], so a command added to the table needs at least three words.
        SCOPED_TRACE(args[0] + " " + args[2]);
        const ToolRun run = RunTool(args);
        ASSERT_EQ(0, run.exitCode) << run.err;
        std::vector<std::string> bad;
        CollectNamesNotInCamelCase(ParseOrFail(run.out), "", bad);
        EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
    }
    const JsonValue hosts = ParseOrFail(
        RunTool({"hosts", SampleXml(), "--tag", "mdzq", "--list", "vip2", "--json"}).out);
    EXPECT_EQ("MDZQ", hosts["tag"].text);
    // The command line calls the list vip2, but the JSON answers with vipSite2, the name under
    // which show files the same list.
    EXPECT_EQ("vipSite2", hosts["list"].text);
    const JsonValue shown =
        ParseOrFail(RunTool({"show", SampleXml(), "--tag", "mdzq", "--json"}).out);
    EXPECT_EQ("MDZQ", shown["classification"]["tag"].text);
    // The value of "list" serves as a key into show's "hosts". Its kind is checked first, so that
    // the sizes are compared on a real list.
    ASSERT_EQ(JsonValue::kArray, shown["hosts"][hosts["list"].text].kind);
    EXPECT_EQ(hosts["hosts"].size(), shown["hosts"][hosts["list"].text].size());
    // The section is given here as "Branch" and not as "branches" like above. Both are accepted;
    // "section" comes back as "branch", while the rows stand under "branches".
    const JsonValue branches = ParseOrFail(
        RunTool({"records", SampleXml(), "--tag", "mdzq", "--section", "Branch", "--json"}).out);
    EXPECT_EQ("MDZQ", branches["tag"].text);
    EXPECT_EQ("branch", branches["section"].text);
    EXPECT_EQ(4u, branches["branches"].size());
    // The text listing names the stored tag too.
    EXPECT_TRUE(Contains(RunTool({"hosts", SampleXml(), "--tag", "mdzq"}).out,
                         "hosts (Site) of MDZQ: 4\n"));
}

// The difference of two documents names its members in the same style: a row's values after
// their attributes, and its part as the lists and sections are named.
TEST(ToolShowTest, DiffJsonNamesFollowTheStyle) {
    const std::string before = ScratchPath("diff-before.xml");
    const std::string after = ScratchPath("diff-after.xml");
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem><Classification>"
        "<ITEM ClassificationName=\"N\" QsTag=\"DIF\"><VipSite>"
        "<ITEM Name=\"one\" Address=\"10.0.0.1\" Port=\"7708\" HostType=\"1\"/>";
    const std::string tail = "</VipSite></ITEM></Classification></ProfileOfSystem>\n";
    WriteFileBytes(before, head + tail);
    WriteFileBytes(after, head +
                              "<ITEM Name=\"two\" Address=\"10.0.0.2\" Port=\"7709\" "
                              "HostType=\"2\" ZJZHMaxLen=\"9\"/>" +
                              tail);
    const ToolRun run = RunTool({"diff", before, after, "--json"});
    ASSERT_EQ(1, run.exitCode) << run.err;
    const JsonValue diff = ParseOrFail(run.out);
    std::vector<std::string> bad;
    CollectNamesNotInCamelCase(diff, "", bad);
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
    ASSERT_EQ(1u, diff["classifications"].items.size());
    const JsonValue& part = diff["classifications"].items[0]["parts"].items[0];
    EXPECT_EQ("vipSite", part["part"].text);
    const JsonValue& values = part["rows"].items[0]["values"];
    // Numbers as numbers where the client reads a number; texts, and attributes a host does
    // not have, as strings.
    EXPECT_EQ(JsonValue::kNumber, values["hostType"].kind);
    EXPECT_EQ(2, values["hostType"].number);
    EXPECT_EQ(7709, values["port"].number);
    EXPECT_EQ("two", values["name"].text);
    EXPECT_EQ(JsonValue::kString, values["zjzhMaxLen"].kind);
    EXPECT_EQ("9", values["zjzhMaxLen"].text);
}

// VipXMB reaches only a caller that sets bUseXmb (an ".xmb" name): shown as such, and said.
TEST(ToolShowTest, VipXmbWithoutUseXmbIsShownAsTheCallerGetsItAndSaid) {
    const char* note = "note: VipXMB is 1 in the document; a caller without bUseXmb";
    const ToolRun plain = RunTool({"show", SampleXml(), "--tag", "MDZQ"});
    EXPECT_TRUE(Contains(plain.out, "  VipXMB          0\n")) << plain.out;
    EXPECT_TRUE(Contains(plain.out, note)) << plain.out;
    EXPECT_EQ(1,
              ParseOrFail(
                  RunTool({"show", SampleXml(), "--tag", "MDZQ", "--json"}).out)["vipXmbInDocument"]
                  .number);
    const ToolRun encrypted = RunTool({"show", SampleXmb(), "--tag", "MDZQ"});
    EXPECT_TRUE(Contains(encrypted.out, "  VipXMB          1\n")) << encrypted.out;
    EXPECT_FALSE(Contains(encrypted.out, "note: VipXMB")) << encrypted.out;
}

TEST(ToolShowTest, TextShowsOneClassificationInFull) {
    const ToolRun run = RunTool({"show", SampleXml(), "--tag", "hyzq"});  // ASCII case ignored
    ASSERT_EQ(0, run.exitCode) << run.err;
    // Samples from different tables of the listing: heading, host lists, options, security types
    // and branches. The spaces are part of the expectation, so a change of column widths shows up
    // here.
    const char* expectedParts[] = {
        "classification: 海岳证券 (QsTag HYZQ)\n",
        "hosts (Site): 1\n",
        "hosts (VipSite2): 1\n",
        "  1  机构专线  inst.hyzq.example.com  9200  1       4         山东   5001\n",
        "  HasCXMode       1\n",
        "  7             指纹认证\n",
        "  5001  青岛香港中路营业部  0         QD      0\n",
    };
    // EXPECT lets the loop go on after a miss, so one run names all the missing parts.
    for (const char* part : expectedParts)
        EXPECT_TRUE(Contains(run.out, part)) << "missing: " << part << "\n" << run.out;
}

// Texts of a document that hold control characters are shown escaped: every table row stays
// one line, its columns aligned, and nothing reaches the terminal as a control character.
TEST(ToolShowTest, ControlCharactersInTextsAreEscapedInTables) {
    const std::string doc = ScratchPath("controls.xml");
    WriteFileBytes(doc,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem><Classification>"
                   "<ITEM ClassificationName=\"Red\x1B[31mName\" QsTag=\"CTL\"><Site>"
                   "<ITEM Name=\"tab\there\" Address=\"line\nbreak\" areas=\"bell\x07\"/>"
                   "<ITEM Name=\"second\" Address=\"10.0.0.1\"/></Site></ITEM>"
                   "</Classification></ProfileOfSystem>\n");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // expected among the output's lines
    } cases[] = {
        {{"show", doc}, {"  Red\\x1B[31mName     CTL"}},
        {{"show", doc, "--tag", "CTL"},
         {"classification: Red\\x1B[31mName (QsTag CTL)",
          "  1  tab\\there  line\\nbreak  7708  0       0         bell\\x07",
          "  2  second     10.0.0.1     7708  0       0"}},
        {{"hosts", doc, "--tag", "CTL"},
         {"  1  tab\\there  line\\nbreak  7708  0       0         bell\\x07          YES"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        const ToolRun run = RunTool(c.args);
        ASSERT_EQ(0, run.exitCode) << run.err;
        for (char ch : run.out) {
            const unsigned char u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << static_cast<int>(u);
        }
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(run.out, "\n" + line + "\n")) << line << "\n" << run.out;
    }
    // JSON keeps the texts as they are, escaped as JSON escapes them.
    const JsonValue json = ParseOrFail(RunTool({"hosts", doc, "--tag", "CTL", "--json"}).out);
    EXPECT_EQ("tab\there", json["hosts"][0]["name"].text);
    EXPECT_EQ("line\nbreak", json["hosts"][0]["address"].text);
}

// A name ending in ".XMB" is that file, in the encrypted form: never the same name ending in
// ".xmb", which is another file where names are case sensitive.
TEST(ToolShowTest, UpperCaseEncryptedEndingReadsTheFileNamed) {
    const std::string upper = CopyToScratch(SampleXmb(), "Upper.XMB");
#if !defined(_WIN32)
    // A decoy under the lower-case name, which the library's own twin name would give.
    const std::string decoy = ScratchPath("Upper.xmb");
    // The decoy is made where names are case sensitive; on Windows both names mean one file, and
    // encrypting to the decoy would overwrite the copy under test.
    ASSERT_EQ(0, RunTool({"encrypt", SampleXml(), decoy}).exitCode);
    const std::string empty = ScratchPath("empty.csv");
    // A CSV with a header and no rows empties the decoy's Site list. The count of 4 expected below
    // can then come from Upper.XMB but not from the decoy.
    WriteFileBytes(empty, "Name,Address\n");
    ASSERT_EQ(0,
              RunTool({"hosts", "set", decoy, "--tag", "MDZQ", "--list", "site", "--from", empty})
                  .exitCode);
#endif
    const ToolRun show = RunTool({"show", upper, "--tag", "MDZQ"});
    ASSERT_EQ(0, show.exitCode) << show.err;
    // The file is reported by the name that was given, with its capitals, at the very start of the
    // output.
    EXPECT_EQ(0u, show.out.find("file: " + upper + " (encrypted)\n")) << show.out;
    EXPECT_TRUE(Contains(show.out, "hosts (Site): 4\n")) << show.out;
    // Read as a caller with bUseXmb set reads it: the option VipXMB comes through.
    EXPECT_TRUE(Contains(show.out, "  VipXMB          1\n")) << show.out;
    const ToolRun hosts = RunTool({"hosts", upper, "--tag", "MDZQ", "--json"});
    ASSERT_EQ(0, hosts.exitCode) << hosts.err;
    const JsonValue json = ParseOrFail(hosts.out);
    EXPECT_EQ(upper, json["file"].text);
    EXPECT_TRUE(json["encrypted"].boolean);
    EXPECT_EQ(4u, json["hosts"].size());
}

// One failing call of show: the file to prepare, the arguments that follow its path, and a part of
// the message expected on standard error.
struct FailureCase {
    const char* name;
    const char* fileName;  // in the scratch folder
    std::string contents;  // written there first, unless absent
    bool absent;
    std::vector<std::string> extraArgs;
    const char* cause;
};

// Every failure is one line on the standard error naming the file and the cause.
TEST(ToolShowTest, FailuresNameTheFileAndTheCause) {
    // Taking 5 bytes off a valid encrypted sample spoils its length, so this case must be refused
    // for the length and not for the password.
    std::string wrongLength = ReadFileBytes(SampleXmb());
    wrongLength.resize(wrongLength.size() - 5);
    const FailureCase cases[] = {
        {"missing", "missing.xml", "", true, {}, "file not found"},
        {"not well-formed",
         "broken.xml",
         "<ProfileOfSystem><Classification>",
         false,
         {},
         "not a well-formed"},
        {"wrong length",
         "short.xmb",
         wrongLength,
         false,
         {},
         "wrong length for the encrypted form"},
        {"wrong password",
         "other.xmb",
         ReadFileBytes(SampleXmb()),
         false,
         {"--password", "not-the-one"},
         "probably the wrong password"},
        {"no classification",
         "good.xml",
         ReadFileBytes(SampleXml()),
         false,
         {"--tag", "NOPE"},
         "classification \"NOPE\" not found"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ScratchPath(c.fileName);
        // The absent case relies on ScratchDir having emptied the folder, so that no missing.xml
        // is left from an earlier start of the program.
        if (!c.absent)
            WriteFileBytes(path, c.contents);
        std::vector<std::string> args = {"show", path};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(1, run.exitCode);
        // A failed command leaves standard output empty, so a caller that reads it never gets half
        // a listing.
        EXPECT_EQ("", run.out);
        // Exactly one line end is required, which rules out a second line of detail as well as an
        // unfinished one.
        EXPECT_EQ(1u, LineCount(run.err)) << run.err;
        EXPECT_TRUE(Contains(run.err, path + ": ")) << run.err;
        EXPECT_TRUE(Contains(run.err, c.cause)) << run.err;
    }
}

TEST(ToolShowTest, UsageErrorsExitWithTwo) {
    // The test creates neither a.xml nor h.csv. A missing file gives exit code 1, as the "missing"
    // case above shows, so the 2 expected here means that the command line was refused on its own
    // account.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"show"},
        {"show", "a.xml", "b.xml"},
        {"show", "a.xml", "--frob"},
        {"show", "a.xml", "--password"},
        {"show", "a.xml", "--json=yes"},
        {"hosts", "a.xml"},
        {"hosts", "a.xml", "--tag", "X", "--list", "vip3"},
        {"hosts", "a.xml", "--tag", "X", "--json", "--csv"},
        {"hosts", "a.xml", "--tag", "X", "--from", "h.csv"},
        {"hosts", "set", "a.xml", "--tag", "X", "--list", "site"},
        {"hosts", "set", "a.xml", "--tag", "X", "--from", "h.csv"},
        {"decrypt", "a.xmb"},
        {"encrypt", "a.xml", "a.xml"},
        {"watermark"},
        {"fingerprint", "extra"},
        {"help", "frobnicate"},
    };
    for (const auto& args : cases) {
        // The trace is joined from all the words because the first case has none, and args[0]
        // would not exist for it.
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const ToolRun run = RunTool(args);
        EXPECT_EQ(2, run.exitCode);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ("", run.out);
    }
}

TEST(ToolShowTest, HelpForTheToolAndEveryCommand) {
    // Covers the option in its long and short form and the help command, for the tool as a whole,
    // for single commands and for the two-word command hosts set.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"help"},
        {"-h"},
        {"show", "--help"},
        {"help", "show"},
        {"hosts", "--help"},
        {"hosts", "set", "--help"},
        {"help", "hosts", "set"},
        {"decrypt", "--help"},
        {"encrypt", "-h"},
        {"watermark", "--help"},
        {"fingerprint", "--help"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(0, run.exitCode);
        // Help that was asked for goes to standard output with exit code 0 and begins with the
        // usage line, unlike a usage error, which leaves that stream empty.
        EXPECT_EQ(0u, run.out.find("Usage: velmora")) << run.out;
        EXPECT_TRUE(Contains(
            run.out,
            "Exit status: 0 success, 1 the operation failed, 2 the command line was wrong"));
        EXPECT_FALSE(Contains(run.out, VELMORA_DOCUMENT_PASSWORD));
    }
    // Users write their CSV files from this header, so the help must spell out the column names in
    // full.
    EXPECT_TRUE(Contains(RunTool({"hosts", "set", "--help"}).out,
                         "Name,Address,Port,Weight,HostType,areas,yybids"));
}

// The document password reaches no output: not the build's, not one given on the command
// line or in the environment, whether the command succeeds or fails.
TEST(ToolShowTest, PasswordsAreNeverPrinted) {
    const std::string secret = "Hunter2-Velmora";
    const std::string xmb = CopyToScratch(SampleXmb(), "secret.xmb");
    // The secret does not open this file, so these commands exercise error messages. The
    // misspelled --passwd= is there because a complaint about an unknown option could easily
    // repeat the word with its value. Exit codes are not compared, since some rows succeed and
    // others fail.
    const std::vector<std::vector<std::string>> cases = {
        {"show", xmb, "--json"},
        {"show", xmb, "--tag", "MDZQ", "--json"},
        {"show", xmb, "--password", secret},
        {"show", xmb, "--password=" + secret, "--json"},
        {"show", xmb, "--passwd=" + secret},
        {"hosts", xmb, "--tag", "MDZQ", "--password", secret, "--json"},
        {"decrypt", xmb, ScratchPath("secret-out.xml"), "--password", secret},
        {"watermark", xmb, "--password", secret},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const ToolRun run = RunTool(args);
        // Both streams are searched for both passwords, the one given here and the build's.
        for (const std::string& out : {run.out, run.err}) {
            EXPECT_FALSE(Contains(out, secret)) << out;
            EXPECT_FALSE(Contains(out, VELMORA_DOCUMENT_PASSWORD)) << out;
        }
    }
    SetEnvironment("VELMORA_PASSWORD", secret.c_str());
    const ToolRun fromEnvironment = RunTool({"show", xmb});
    // The variable is removed right after the run and before the checks, because later tests in
    // this process would otherwise pass it on to the tool.
    SetEnvironment("VELMORA_PASSWORD", nullptr);
    // The failure proves that the variable was really used; had it been ignored, the build's
    // password would have opened the file and the last check would mean nothing.
    EXPECT_EQ(1, fromEnvironment.exitCode);
    EXPECT_TRUE(Contains(fromEnvironment.err, "probably the wrong password"));
    EXPECT_FALSE(Contains(fromEnvironment.err, secret));
}

// --password, then VELMORA_PASSWORD, then the build's password.
TEST(ToolShowTest, PasswordComesFromOptionThenEnvironmentThenBuild) {
    const std::string own = ScratchPath("own.xmb");
    ASSERT_EQ(0, RunTool({"encrypt", SampleXml(), own, "--password", "own-password"}).exitCode);
    // The build's password does not open a file made with another one, so the successes below must
    // come from the option or the variable.
    EXPECT_EQ(1, RunTool({"show", own}).exitCode);
    EXPECT_EQ(0, RunTool({"show", own, "--password", "own-password"}).exitCode);

    SetEnvironment("VELMORA_PASSWORD", "own-password");
    EXPECT_EQ(0, RunTool({"show", own}).exitCode);
    // The variable holds the right password here, yet the wrong one in the option decides: a
    // password that fails is not followed by a try with the next source.
    EXPECT_EQ(1, RunTool({"show", own, "--password", "something-else"}).exitCode);
    // The same holds one step down: with the variable set, the build's password is not tried, even
    // for a file it would open.
    EXPECT_EQ(1, RunTool({"show", SampleXmb()}).exitCode);
    SetEnvironment("VELMORA_PASSWORD", nullptr);
    // With the variable gone the build's password applies again, which also shows that the
    // environment is back as the other tests expect it.
    EXPECT_EQ(0, RunTool({"show", SampleXmb()}).exitCode);
}

// FILE arguments are names of files and nothing else: shell characters stay in the name,
// a command's name is a file name in FILE's place, and "--" lets a name begin with "-".
TEST(ToolShowTest, FileArgumentsAreOnlyPaths) {
    // The name holds a semicolon, a command substitution, an ampersand and spaces. RunTool quotes
    // it whole, so the tool receives it unchanged and has to open it as it stands.
    const std::string odd = CopyToScratch(SampleXml(), "odd; $(echo x) & name.xml");
    const ToolRun run = RunTool({"show", odd});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(Contains(run.out, "classifications: 4"));

    // A file named like a command must still be read as FILE once show has taken the command's
    // place.
    const std::string named = CopyToScratch(SampleXml(), "fingerprint");
    const ToolRun commandName = RunTool({"show", named});
    EXPECT_EQ(0, commandName.exitCode) << commandName.err;
    EXPECT_TRUE(Contains(commandName.out, "classifications: 4"));

    // A name that begins with "-", in the folder the tool runs in.
    const std::string dashed = "-velmora-tool-test.xml";
    // The file lies in the working directory, which the tool inherits, because a path through the
    // scratch folder would not begin with a dash.
    WriteFileBytes(dashed, ReadFileBytes(SampleXml()));
    // Without "--" the name is taken for an option and refused as a usage error, although the file
    // exists.
    EXPECT_EQ(2, RunTool({"show", dashed}).exitCode);
    const ToolRun afterDashes = RunTool({"show", "--", dashed});
    // Removed before the checks, since the file is outside the scratch folder and nothing else
    // would clear it away.
    std::remove(dashed.c_str());
    EXPECT_EQ(0, afterDashes.exitCode) << afterDashes.err;
    EXPECT_TRUE(Contains(afterDashes.out, "classifications: 4"));
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
