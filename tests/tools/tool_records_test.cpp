// velmora records and records set: the account types, security types and branches listed
// as the library reads them, and written back from CSV or JSON, checked against the export.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

// Runs the tool's "records" and "records set" commands as separate processes and judges them by
// exit code, printed text and the bytes left on disk. A test copies or writes a document into the
// scratch folder, builds its arguments with Set and With, and runs them through RunTool or
// RunToolWithInput. Where a write should succeed, the document is mostly read back through
// ExportWtDefInfo, so the check rests on the WtDefInfo fields and not on the tool's own messages.
// Tests that write use a document name of their own and leave the samples alone, so they do not
// depend on the order they run in.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Takes args by value, so the caller's list stays as it was and can serve again: one set of
// arguments is run refused or dry first, then once more with an extra option. An option with a
// value needs two nested calls, since each call adds exactly one argument.
std::vector<std::string> With(std::vector<std::string> args, const std::string& extra) {
    args.push_back(extra);
    return args;
}

// The section names as the command line takes them; the same words name the noun in the tool's
// messages, such as "wrote 2 branches".
const char* const kSections[] = {"account-types", "security-types", "branches"};

// Each element reaches the tool as one argument, so paths need no quoting. from may also be "-",
// which makes the tool read the list from its standard input.
std::vector<std::string> Set(const std::string& doc, const std::string& tag,
                             const std::string& section, const std::string& from) {
    return {"records", "set", doc, "--tag", tag, "--section", section, "--from", from};
}

// Every list of the sample, given back as its CSV or JSON listing wrote it, changes nothing:
// the file stays byte for byte, plain and encrypted.
TEST(ToolRecordsTest, ListingGivenBackChangesNothing) {
    for (const std::string& sample : {SampleXml(), SampleXmb()}) {
        const bool encrypted = sample == SampleXmb();
        const std::string doc = CopyToScratch(sample, encrypted ? "round.xmb" : "round.xml");
        // Read once, before the loops: all tags, sections and forms are written to the same copy,
        // so a byte changed by one round also fails the rounds after it.
        const std::string original = ReadFileBytes(doc);
        for (const char* tag : kSampleTags) {
            for (const char* section : kSections) {
                for (const char* form : {"--csv", "--json"}) {
                    SCOPED_TRACE(std::string(tag) + " " + section + " " + form);
                    const ToolRun list =
                        RunTool({"records", doc, "--tag", tag, "--section", section, form});
                    ASSERT_EQ(0, list.exitCode) << list.err;
                    // The third character tells the options apart: form[2] is 'c' in "--csv" and
                    // 'j' in "--json", giving round.csv or round.json.
                    const std::string from =
                        ScratchPath(std::string("round") + (form[2] == 'c' ? ".csv" : ".json"));
                    WriteFileBytes(from, list.out);
                    const ToolRun set = RunTool(Set(doc, tag, section, from));
                    // Stops the test here, because a failed write also leaves the file unchanged
                    // and the byte comparison below would then pass for the wrong reason.
                    ASSERT_EQ(0, set.exitCode) << set.err;
                    EXPECT_TRUE(Contains(set.out, "nothing to change")) << set.out;
                    EXPECT_EQ(original, ReadFileBytes(doc));
                }
            }
        }
    }
}

// Values the library reads differently from what the document holds: the listing gives what
// it reads; given back it changes nothing, and a changed record is told with what the write
// does to it beside the change.
TEST(ToolRecordsTest, ListingGivenBackTellsWhatTheWriteChanges) {
    const std::string doc = ScratchPath("odd.xml");
    // The branch holds three values that read differently from their text: an ID one byte longer
    // than the five its field holds, a hexadecimal NoPrefix and a negative HostType. The LoginMode
    // entry is there to show that a write to another section leaves it alone.
    WriteFileBytes(
        doc,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ProfileOfSystem><Classification><ITEM ClassificationName=\"X\" QsTag=\"ODD\">"
        "<Misc><Option SwapCombo=\"1\" ColorYzm=\"0\" ZJZHMaxLen=\"0\" MustDigitPwd=\"0\" "
        "MustAccountLen=\"0\" MaxAccountLen=\"0\" AqfsCombo=\"0\" AuthPassInfo=\"\" "
        "VipXMB=\"0\" HasCXMode=\"0\" MustTXMM=\"0\"/></Misc>"
        "<Site/><VipSite/><VipSite2/><SecurityMode/>"
        "<LoginMode><ITEM AccountType=\"0x10\" Prompt=\"p\" HostType=\"abc\" "
        "Note=\"n\"/></LoginMode>"
        "<Branch><ITEM ID=\"SH0001\" AutoFill=\"\" Name=\"b\" NoPrefix=\"0x1\" "
        "HostType=\"-1\" Prefix=\"SH\"/></Branch>"
        "</ITEM></Classification></ProfileOfSystem>\n");
    const std::string original = ReadFileBytes(doc);
    const ToolRun list =
        RunTool({"records", doc, "--tag", "ODD", "--section", "branches", "--json"});
    ASSERT_EQ(0, list.exitCode) << list.err;
    // Copied into a value of its own, since the parsed document is a temporary that ends with this
    // statement.
    const JsonValue branch = ParseOrFail(list.out)["branches"][0];
    EXPECT_EQ("SH000", branch["id"].text);
    EXPECT_EQ(1, branch["noPrefix"].number);
    // -1 kept in 16 bits is 65536 - 1 = 65535.
    EXPECT_EQ(65535, branch["hostType"].number);
    const std::string from = ScratchPath("odd.json");
    WriteFileBytes(from, list.out);

    // Given back unchanged, the records keep their elements as they are: nothing to write.
    const ToolRun same = RunTool(Set(doc, "ODD", "branches", from));
    ASSERT_EQ(0, same.exitCode) << same.err;
    // Compares the whole output, so an extra line about the odd values would fail here too.
    EXPECT_EQ("nothing to change in " + doc + " (plain): the file was left as it was\n", same.out);
    EXPECT_EQ(original, ReadFileBytes(doc));

    // A changed branch is stored anew, every value as the record holds it; the account type
    // the edit does not touch keeps its Note and its "0x10".
    std::string changed = list.out;
    const size_t name = changed.find("\"name\": \"b\"");
    // Guards the replace below, which would throw std::out_of_range at npos; it also prints the
    // listing if its spacing ever differs from the searched text.
    ASSERT_NE(std::string::npos, name) << changed;
    // 11 is the length of the text found: six characters for the quoted name, a colon, a space and
    // three for the quoted value. Change the count together with the search text.
    changed.replace(name, 11, "\"name\": \"c\"");
    WriteFileBytes(from, changed);
    const ToolRun dry = RunTool(With(Set(doc, "ODD", "branches", from), "--dry-run"));
    ASSERT_EQ(0, dry.exitCode) << dry.err;
    // Only the name was edited, yet ID, NoPrefix and HostType are reported as well, because
    // storing the record anew replaces their text with the values read. AutoFill and Prefix read
    // the same as they are written, so the line leaves them out.
    EXPECT_TRUE(Contains(dry.out,
                         "    ~ branch 1: ID SH0001 -> SH000, Name b -> c, NoPrefix 0x1 -> 1, "
                         "HostType -1 -> 65535\n"))
        << dry.out;
    EXPECT_FALSE(Contains(dry.out, "LoginMode")) << dry.out;
    EXPECT_EQ(original, ReadFileBytes(doc));
}

TEST(ToolRecordsTest, SetReplacesTheListTheExportReads) {
    const std::string doc = CopyToScratch(SampleXml(), "branches.xml");
    const std::string original = ReadFileBytes(doc);
    const std::string csv = ScratchPath("branches.csv");
    // One list covers several liberties of CSV: a byte order mark, CR LF line ends, columns in
    // another order and case, a quoted comma and empty cells. The literal relies on "n" not being
    // a hexadecimal digit: with a first column such as AutoFill, the "A" would be taken into the
    // \xBF escape, and the string would have to be split there.
    WriteFileBytes(csv,
                   "\xEF\xBB\xBFname,ID,Prefix,NoPrefix,HostType\r\n"
                   "\"浦东, 新区\",0007,PD,1,2\r\n"
                   "南京,0008,,,\r\n");
    // The section is named here by its element in the document, "Branch", which serves as well as
    // "branches".
    const std::vector<std::string> set = Set(doc, "MDZQ", "Branch", csv);
    const ToolRun dry = RunTool(With(set, "--dry-run"));
    ASSERT_EQ(0, dry.exitCode) << dry.err;
    // The list replaces the old one by position and is not merged into it: the sample's four
    // branches meet two rows, so two are changed and the remaining two removed.
    EXPECT_TRUE(Contains(dry.out, "  Branch: 2 removed, 2 changed\n")) << dry.out;
    EXPECT_EQ(original, ReadFileBytes(doc));

    const ToolRun write = RunTool(With(set, "--backup"));
    ASSERT_EQ(0, write.exitCode) << write.err;
    EXPECT_TRUE(Contains(write.out, "wrote 2 branches to Branch of MDZQ in " + doc)) << write.out;
    EXPECT_EQ(original, ReadFileBytes(doc + ".bak"));
    const std::unique_ptr<WtDefInfo> info = ExportWtDefInfo("MDZQ", doc, 0);
    // The unary plus hands the macro a promoted copy instead of a reference to the field, so that
    // a byte-wide field is compared and printed as a number, not as a character.
    ASSERT_EQ(2, +info->nBranchCount);
    EXPECT_EQ("0007", Utf8Field(info->szBranchId[0]));
    EXPECT_EQ("浦东, 新区", Utf8Field(info->szBranchName[0]));
    EXPECT_EQ("PD", Utf8Field(info->szBranchPrefix[0]));
    EXPECT_EQ(1, +info->cBranchNoPrefix[0]);
    EXPECT_EQ(2u, +info->dwBranchHostType[0]);
    EXPECT_EQ("南京", Utf8Field(info->szBranchName[1]));
    // The empty HostType cell of the second row reads as 0.
    EXPECT_EQ(0u, +info->dwBranchHostType[1]);
    // The account types and security types, and the other classifications, as they were.
    const std::unique_ptr<WtDefInfo> sample = ExportWtDefInfo("MDZQ", SampleXml(), 0);
    EXPECT_EQ(+sample->nAccountTypeCount, +info->nAccountTypeCount);
    EXPECT_EQ(Utf8Field(sample->szSecurityPrompt100), Utf8Field(info->szSecurityPrompt100));
    // Compares the whole structure, padding included, so it holds only while two exports of equal
    // data fill each byte alike. Both temporaries live until the comparison is done.
    EXPECT_EQ(0, std::memcmp(ExportWtDefInfo("HCZQ", SampleXml(), 0).get(),
                             ExportWtDefInfo("HCZQ", doc, 0).get(), sizeof(WtDefInfo)));

    // The JSON records alone, as an array, and names in the document's own case serve too.
    const std::string json = ScratchPath("accounts.json");
    // accountType has to be a JSON number, while an account's hostType is text and is given as a
    // string; kind.json in the next test shows a quoted accountType refused.
    WriteFileBytes(json, "[{\"AccountType\": 12, \"Prompt\": \"信用\", \"hostType\": \"2\"}]");
    // Works on the document whose branches were replaced above, so this is a second write to the
    // same file.
    ASSERT_EQ(0, RunTool(Set(doc, "MDZQ", "account-types", json)).exitCode);
    const std::unique_ptr<WtDefInfo> accounts = ExportWtDefInfo("MDZQ", doc, 0);
    ASSERT_EQ(1, +accounts->nAccountTypeCount);
    EXPECT_EQ(12, +accounts->nAccountType[0]);
    EXPECT_EQ("信用", Utf8Field(accounts->szAccountPrompt[0]));
    EXPECT_EQ(2, +accounts->cAccountHostType[0]);
}

// Lists that are not lists of the section: exit 1 naming file, line and column; nothing
// written.
TEST(ToolRecordsTest, MalformedListsAreRefusedWithTheirPlace) {
    const std::string doc = CopyToScratch(SampleXml(), "malformed.xml");
    const std::string original = ReadFileBytes(doc);
    struct Case {
        const char* name;
        const char* section;
        std::string text;
        // Starts with the list's file name; the loop puts the scratch folder before it, so the
        // full path is matched as well.
        const char* message;
    };
    // Lines and columns count from 1. In "ID,Colour" the unknown column starts at 1:4. A wrong
    // field count belongs to the row, hence 2:1. In kind.json and member.json the place is that of
    // the value, not of the member's name: the quoted 8 stands at column 18 and the 1 at column
    // 29. For syntax.json only the line is pinned, so the parser's wording and column stay free.
    const Case cases[] = {
        {"column.csv", "branches", "ID,Colour\n1,red\n",
         "column.csv:1:4: unknown column \"Colour\" of branches (known: ID, AutoFill, Name,"},
        {"twice.csv", "security-types", "Prompt,prompt\na,b\n",
         "twice.csv:1:8: column \"Prompt\" given twice"},
        {"number.csv", "account-types", "AccountType,Prompt\n0x10,p\n",
         "number.csv:2:1: AccountType \"0x10\" is not a decimal number"},
        {"fields.csv", "account-types", "AccountType,Prompt\n1,p,extra\n",
         "fields.csv:2:1: 3 fields where the header has 2"},
        {"kind.json", "account-types", "[{\"accountType\": \"8\"}]",
         "kind.json:1:18: accountType is a string, not a number"},
        {"member.json", "security-types", "{\"securityTypes\": [{\"type\": 1}]}",
         "member.json:1:29: unknown member \"type\" of a security type"},
        {"array.json", "branches", "{\"accountTypes\": []}",
         "array.json:1:1: no member \"branches\""},
        {"syntax.json", "branches", "{\"branches\": [}", "syntax.json:1:"},
    };
    // The cases can share one document because none of them may write; a write by one would also
    // show in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = ScratchPath(c.name);
        WriteFileBytes(from, c.text);
        const ToolRun run = RunTool(Set(doc, "MDZQ", c.section, from));
        EXPECT_EQ(1, run.exitCode);
        EXPECT_TRUE(Contains(run.err, ScratchDir() + "/" + c.message)) << run.err;
        EXPECT_EQ(original, ReadFileBytes(doc));
    }
}

// Input the document would not hold as given: refused with its place, the file byte for
// byte as it was; accepted with --allow-cut and stored as the message says.
TEST(ToolRecordsTest, LossyInputIsRefusedUnlessAllowed) {
    std::string manyAccounts = "AccountType,Prompt\n";
    for (int i = 0; i < 101; ++i)
        manyAccounts += std::to_string(i) + ",p\n";
    struct Case {
        const char* section;
        std::string csv;
        const char* message;
        // A plain function pointer, so the lambdas below cannot capture anything and judge by the
        // exported structure alone.
        void (*check)(const WtDefInfo& info);
    };
    // The checks pin what is stored once the loss is allowed. Numbers wrap to the width of their
    // field: 70000 - 65536 = 4464, whose low byte is 112; 4294967297 is 2^32 + 1 and becomes 1;
    // 300 - 256 = 44. A length is reported at the start of its cell, a bad character at its own
    // column, so the tab in the quoted cell is at 2:5. Accounts and branches are exported in list
    // order, but a security prompt sits at the index of its type; of two rows for type 2 the later
    // one stays.
    const Case cases[] = {
        {"branches", "ID,Name\nSH0001,b\n", "2:1: ID is 6 bytes in GBK; its field holds 5",
         [](const WtDefInfo& i) { EXPECT_EQ("SH000", Utf8Field(i.szBranchId[0])); }},
        {"branches", "ID,NoPrefix\n1,70000\n", "2:3: NoPrefix 70000 is outside 0..65535",
         [](const WtDefInfo& i) { EXPECT_EQ(4464 & 0xFF, +i.cBranchNoPrefix[0]); }},
        {"branches", "ID,HostType\n1,-1\n", "2:3: HostType -1 is outside 0..65535",
         [](const WtDefInfo& i) { EXPECT_EQ(65535u, +i.dwBranchHostType[0]); }},
        {"account-types", "AccountType,Prompt\n4294967297,p\n",
         "2:1: AccountType 4294967297 is not a 32-bit number",
         [](const WtDefInfo& i) { EXPECT_EQ(1, +i.nAccountType[0]); }},
        {"account-types", "AccountType,Prompt\n1," + std::string(70, 'p') + "\n",
         "2:3: Prompt is 70 bytes in GBK; its field holds 31",
         [](const WtDefInfo& i) {
             EXPECT_EQ(std::string(31, 'p'), Utf8Field(i.szAccountPrompt[0]));
         }},
        {"account-types", "AccountType,Prompt\n1,a&b\n", "2:4: Prompt holds \"&\"",
         [](const WtDefInfo& i) { EXPECT_EQ(1, +i.nAccountTypeCount); }},
        {"security-types", "SecurityType,Prompt\n1,\"a\tb\"\n",
         "2:5: Prompt holds a control character (U+0009)",
         [](const WtDefInfo& i) { EXPECT_EQ("a\tb", Utf8Field(i.szSecurityPrompt[1])); }},
        {"security-types", "SecurityType,Prompt\n1,한\n", "2:3: Prompt holds \"한\" (U+D55C)",
         [](const WtDefInfo& i) { EXPECT_EQ("?", Utf8Field(i.szSecurityPrompt[1])); }},
        {"security-types", "SecurityType,Prompt\n1,x\n,\n", "3:1: row 2 holds no value",
         [](const WtDefInfo& i) { EXPECT_EQ(1, +i.bHasSecurityType1); }},
        {"account-types", "AccountType,HostType\n1,abc\n",
         "2:3: HostType \"abc\" is not a decimal number: the client reads it as 0",
         [](const WtDefInfo& i) { EXPECT_EQ(0, +i.cAccountHostType[0]); }},
        {"account-types", "AccountType,HostType\n1,300\n",
         "2:3: HostType \"300\" is more than the client's field holds (8 bits)",
         [](const WtDefInfo& i) { EXPECT_EQ(44, +i.cAccountHostType[0]); }},
        {"branches", "ID,NoPrefix\n1,300\n",
         "2:3: NoPrefix 300 is more than the client's field holds (0..255)",
         [](const WtDefInfo& i) { EXPECT_EQ(44, +i.cBranchNoPrefix[0]); }},
        {"security-types", "SecurityType,Prompt\n8,x\n",
         "2:1: SecurityType 8 is not one the client knows (0 to 7, 100, 104)",
         [](const WtDefInfo& i) { EXPECT_EQ(0, +i.bHasSecurityType0); }},
        {"security-types", "SecurityType,Prompt\n2,a\n2,b\n", "3:1: SecurityType 2 is given again",
         [](const WtDefInfo& i) { EXPECT_EQ("b", Utf8Field(i.szSecurityPrompt[2])); }},
        {"account-types", manyAccounts, "102:1: row 101: the client reads the first 100",
         [](const WtDefInfo& i) { EXPECT_EQ(100, +i.nAccountTypeCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case, because the allowed run at the end of the previous one has
        // changed the document.
        const std::string doc = CopyToScratch(SampleXml(), "lossy.xml");
        const std::string original = ReadFileBytes(doc);
        const std::string from = ScratchPath("lossy.csv");
        WriteFileBytes(from, c.csv);
        const std::vector<std::string> set = Set(doc, "MDZQ", c.section, from);
        const ToolRun refused = RunTool(set);
        EXPECT_EQ(1, refused.exitCode);
        EXPECT_TRUE(Contains(refused.err, from + ":" + c.message)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "nothing was written")) << refused.err;
        EXPECT_EQ(original, ReadFileBytes(doc));

        // The same arguments with one option more, so the option alone accounts for the different
        // outcome.
        const ToolRun allowed = RunTool(With(set, "--allow-cut"));
        ASSERT_EQ(0, allowed.exitCode) << allowed.err;
        // The exported structure is a temporary that lives until this call returns, long enough
        // for the reference that check receives.
        c.check(*ExportWtDefInfo("MDZQ", doc, 0));
    }
}

// A CSV saved in GBK is refused as not UTF-8, with its place, and read with --encoding gbk.
TEST(ToolRecordsTest, GbkListNeedsItsEncodingNamed) {
    const std::string doc = CopyToScratch(SampleXml(), "gbk.xml");
    const std::string original = ReadFileBytes(doc);
    const std::string from = ScratchPath("gbk.csv");
    WriteFileBytes(from, tool::Utf8ToGbk("SecurityType,Prompt\n0,交易密码\n2,动态口令\n"));
    const std::vector<std::string> set = Set(doc, "HYZQ", "security-types", from);
    const ToolRun refused = RunTool(set);
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_TRUE(Contains(refused.err, from + ":2:3: ")) << refused.err;
    EXPECT_EQ(original, ReadFileBytes(doc));
    ASSERT_EQ(0, RunTool(With(With(set, "--encoding"), "gbk")).exitCode);
    const std::unique_ptr<WtDefInfo> info = ExportWtDefInfo("HYZQ", doc, 0);
    EXPECT_EQ(1, +info->bHasSecurityType2);
    EXPECT_EQ("动态口令", Utf8Field(info->szSecurityPrompt[2]));
    // Type 7 is not in the new list, so its flag must be clear after the write.
    EXPECT_EQ(0, +info->bHasSecurityType7);
}

// "-": the document from the standard input for a listing, the list for a write.
TEST(ToolRecordsTest, StandardInputServesTheDocumentOrTheList) {
    const std::string sample = ReadFileBytes(SampleXml());
    const ToolRun listed = RunToolWithInput(
        {"records", "-", "--tag", "HCZQ", "--section", "security-types", "--csv"}, &sample);
    ASSERT_EQ(0, listed.exitCode) << listed.err;
    // The listing has to be the same whether the document comes by path or by standard input, so
    // nothing in it may depend on the document's name.
    EXPECT_EQ(
        RunTool({"records", SampleXml(), "--tag", "HCZQ", "--section", "security-types", "--csv"})
            .out,
        listed.out);

    const std::string doc = CopyToScratch(SampleXml(), "stdin.xml");
    const std::string list = "SecurityType,Prompt\n4,x\n";
    const ToolRun set = RunToolWithInput(Set(doc, "HCZQ", "security-types", "-"), &list);
    ASSERT_EQ(0, set.exitCode) << set.err;
    EXPECT_EQ(1, +ExportWtDefInfo("HCZQ", doc, 0)->bHasSecurityType4);
    // With no file to name, the message puts "<stdin>" where the path would stand and keeps line
    // and column.
    const std::string bad = "SecurityType,Prompt\nfour,x\n";
    const ToolRun refused = RunToolWithInput(Set(doc, "HCZQ", "security-types", "-"), &bad);
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_TRUE(Contains(refused.err, "<stdin>:2:1: SecurityType \"four\"")) << refused.err;
}

TEST(ToolRecordsTest, CommandLineMistakes) {
    const std::string doc = CopyToScratch(SampleXml(), "usage.xml");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Exit code 2 is for arguments that do not form a valid command, whatever the document holds.
    // The last case is well formed but asks for a classification the document does not have, which
    // is found only by reading it, so it exits with 1.
    const Case cases[] = {
        {{"records", doc, "--tag", "MDZQ"}, 2, "missing --section"},
        {{"records", doc, "--tag", "MDZQ", "--section", "hosts"},
         2,
         "--section takes account-types, security-types or branches"},
        {{"records", doc, "--tag", "MDZQ", "--section", "branches", "--dry-run"},
         2,
         "--dry-run belongs to 'records set'"},
        {{"records", "set", doc, "--tag", "MDZQ", "--section", "branches"}, 2, "missing --from"},
        {{"records", doc, "--tag", "MDQZ", "--section", "branches"},
         1,
         "classification \"MDQZ\" not found (known: MDZQ, HCZQ, CFZQ, HYZQ)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
