// Every writing command on a document with Chinese names in every encoding the client reads
// (GB2312, GBK, GB18030, UTF-8 with and without its mark, UTF-16 in either byte order, no
// declaration), plain and encrypted: the edit is made, reads back through the exports with
// every other name intact, and a run that changes nothing leaves the file byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brokercfg/config_document.h"
#include "litexml/encrypted_form.h"
#include "platform/code_page.h"
#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

// Two classifications; ZW carries Chinese names in every kind of text the commands touch.
// The host, record and option attributes are those a store writes, so that giving a list
// back unchanged changes nothing.
const char kBody[] =
    "<ProfileOfSystem>\n"
    "<Classification>\n"
    "<ITEM ClassificationName=\"中文券商\" QsTag=\"ZW\">\n"
    "<Misc><Option SwapCombo=\"0\" ColorYzm=\"0\" ZJZHMaxLen=\"20\" MustDigitPwd=\"0\" "
    "MustAccountLen=\"0\" MaxAccountLen=\"18\" AqfsCombo=\"0\" AuthPassInfo=\"请输入口令\" "
    "VipXMB=\"0\" HasCXMode=\"0\" MustTXMM=\"0\"/></Misc>\n"
    "<Site><ITEM Name=\"上海主站\" Address=\"10.0.0.1\" Port=\"7708\" Weight=\"10\" "
    "TradVer=\"YES\" HostType=\"0\" yybids=\"\" areas=\"上海\"/></Site>\n"
    "<VipSite/><VipSite2/>\n"
    "<LoginMode><ITEM AccountType=\"8\" Prompt=\"资金账号\" HostType=\"0\"/></LoginMode>\n"
    "<SecurityMode><ITEM SecurityType=\"0\" Prompt=\"交易密码\"/></SecurityMode>\n"
    "<Branch><ITEM ID=\"0001\" AutoFill=\"\" Name=\"浦东营业部\" NoPrefix=\"0\" HostType=\"0\" "
    "Prefix=\"SH\"/></Branch>\n"
    "</ITEM>\n"
    "<ITEM ClassificationName=\"其他\" QsTag=\"QT\"/>\n"
    "</Classification>\n"
    "</ProfileOfSystem>\n";

struct Encoding {
    const char* name;
    const char* declaration;  // null: none
    enum Form { kGbk, kUtf8, kUtf8Marked, kUtf16Le, kUtf16Be } form;
};

const Encoding kEncodings[] = {
    {"gb2312", "GB2312", Encoding::kGbk},       {"gbk", "GBK", Encoding::kGbk},
    {"gb18030", "GB18030", Encoding::kGbk},     {"undeclared", nullptr, Encoding::kGbk},
    {"utf8", "UTF-8", Encoding::kUtf8},         {"utf8bom", "UTF-8", Encoding::kUtf8Marked},
    {"utf16le", "UNICODE", Encoding::kUtf16Le}, {"utf16be", "UNICODE", Encoding::kUtf16Be},
};

// The document's bytes in the encoding.
std::string DocumentBytes(const Encoding& e) {
    std::string text = e.declaration != nullptr ? std::string("<?xml version=\"1.0\" encoding=\"") +
                                                      e.declaration + "\"?>\n"
                                                : std::string();
    text += kBody;
    if (e.form == Encoding::kGbk)
        return tool::Utf8ToGbk(text);
    if (e.form == Encoding::kUtf8)
        return text;
    if (e.form == Encoding::kUtf8Marked)
        return "\xEF\xBB\xBF" + text;
    std::u16string units(text.size(), u'\0');
    const int n = platform::MultiByteToWide(platform::kCodePageUtf8, text.data(),
                                            static_cast<int>(text.size()), &units[0],
                                            static_cast<int>(units.size()));
    EXPECT_GT(n, 0);
    const bool le = e.form == Encoding::kUtf16Le;
    std::string bytes = le ? "\xFF\xFE" : "\xFE\xFF";
    for (size_t i = 0; i < static_cast<size_t>(n > 0 ? n : 0); ++i) {
        const char lo = static_cast<char>(units[i] & 0xFF), hi = static_cast<char>(units[i] >> 8);
        bytes += le ? lo : hi;
        bytes += le ? hi : lo;
    }
    return bytes;
}

// The encrypted file of a text, under the document password.
std::string EncryptedBytes(const std::string& text) {
    std::string file(static_cast<size_t>(EncryptedFormSize(static_cast<int64_t>(text.size()))),
                     '\0');
    text.copy(&file[kEncryptedLengthField], text.size());
    EXPECT_TRUE(SealEncryptedForm(reinterpret_cast<unsigned char*>(&file[0]),
                                  static_cast<int64_t>(text.size()), ConfigDocumentPassword()));
    return file;
}

// One document of the table: the name the tool is given, and how the exports are called.
struct Target {
    std::string file;  // "x.xml" or "x.xmb"
    std::string call;  // "x.xml": with bUseXmb for the encrypted form
    int bUseXmb;
};

// What every edit leaves as it was: the Chinese names of ZW that the command did not set.
void ExpectNamesKept(const Target& t, const std::string& tag, bool hostsEdited,
                     bool branchesEdited) {
    const std::unique_ptr<JyHostTable> hosts = ExportHostTable(tag, t.call, 0, t.bUseXmb);
    ASSERT_EQ(1, hosts->nHostCount) << "classification " << tag << " not read back";
    if (!hostsEdited) {
        EXPECT_EQ("上海主站", Utf8Field(hosts->szHostName[0]));
    }
    EXPECT_EQ("上海", Utf8Field(hosts->szHostAreas[0]));
    const std::unique_ptr<WtDefInfo> info = ExportWtDefInfo(tag, t.call, t.bUseXmb);
    EXPECT_EQ("请输入口令", Utf8Field(info->szAuthPassInfo));
    EXPECT_EQ("资金账号", Utf8Field(info->szAccountPrompt[0]));
    if (!branchesEdited) {
        EXPECT_EQ("浦东营业部", Utf8Field(info->szBranchName[0]));
    }
}

struct Command {
    const char* name;
    // The edit's arguments for the document.
    std::function<std::vector<std::string>(const Target&)> edit;
    // What the edit made, read back through the exports.
    std::function<void(const Target&)> check;
    // A run that changes nothing, and the exit code it gives.
    std::function<std::vector<std::string>(const Target&)> unchanged;
    int unchangedExit;
};

// A list listed by the tool (args + "--csv") into a file, for giving it back.
std::string ListInto(const std::vector<std::string>& args, const std::string& path) {
    std::vector<std::string> listing = args;
    listing.push_back("--csv");
    const ToolRun run = RunTool(listing);
    EXPECT_EQ(0, run.exitCode) << run.err;
    WriteFileBytes(path, run.out);
    return path;
}

std::vector<Command> Commands() {
    const std::string hostsCsv = ScratchPath("table-hosts.csv");
    WriteFileBytes(hostsCsv,
                   "Name,Address,Port,Weight,HostType,areas,yybids\n"
                   "深圳新站,10.0.0.9,7709,5,0,上海,\n");
    const std::string branchesCsv = ScratchPath("table-branches.csv");
    WriteFileBytes(branchesCsv,
                   "ID,AutoFill,Name,NoPrefix,HostType,Prefix\n"
                   "0002,,福田营业部,0,0,SZ\n");
    return {
        {"hosts set",
         [=](const Target& t) {
             return std::vector<std::string>{"hosts",  "set",  t.file,   "--tag", "ZW",
                                             "--list", "site", "--from", hostsCsv};
         },
         [](const Target& t) {
             const std::unique_ptr<JyHostTable> hosts = ExportHostTable("ZW", t.call, 0, t.bUseXmb);
             ASSERT_EQ(1, hosts->nHostCount);
             EXPECT_EQ("深圳新站", Utf8Field(hosts->szHostName[0]));
             EXPECT_EQ(7709, hosts->wHostPort[0]);
             ExpectNamesKept(t, "ZW", true, false);
         },
         [](const Target& t) {
             const std::string listed = ListInto({"hosts", t.file, "--tag", "ZW", "--list", "site"},
                                                 ScratchPath("table-hosts-back.csv"));
             return std::vector<std::string>{"hosts",  "set",  t.file,   "--tag", "ZW",
                                             "--list", "site", "--from", listed};
         },
         0},
        {"options set",
         [](const Target& t) {
             return std::vector<std::string>{"options", "set",         t.file,         "--tag",
                                             "ZW",      "SwapCombo=1", "ZJZHMaxLen=16"};
         },
         [](const Target& t) {
             const std::unique_ptr<WtDefInfo> info = ExportWtDefInfo("ZW", t.call, t.bUseXmb);
             EXPECT_EQ(1, +info->cSwapCombo);
             EXPECT_EQ(16u, +info->dwZJZHMaxLen);
             ExpectNamesKept(t, "ZW", false, false);
         },
         [](const Target& t) {
             return std::vector<std::string>{"options", "set", t.file,
                                             "--tag",   "ZW",  "SwapCombo=1"};
         },
         0},
        {"records set",
         [=](const Target& t) {
             return std::vector<std::string>{"records",   "set",    t.file,   "--tag",    "ZW",
                                             "--section", "Branch", "--from", branchesCsv};
         },
         [](const Target& t) {
             const std::unique_ptr<WtDefInfo> info = ExportWtDefInfo("ZW", t.call, t.bUseXmb);
             EXPECT_EQ("福田营业部", Utf8Field(info->szBranchName[0]));
             ExpectNamesKept(t, "ZW", false, true);
         },
         [](const Target& t) {
             const std::string listed =
                 ListInto({"records", t.file, "--tag", "ZW", "--section", "Branch"},
                          ScratchPath("table-branches-back.csv"));
             return std::vector<std::string>{"records",   "set",    t.file,   "--tag", "ZW",
                                             "--section", "Branch", "--from", listed};
         },
         0},
        {"classification add",
         [](const Target& t) {
             return std::vector<std::string>{"classification", "add", t.file, "--tag", "NEW"};
         },
         [](const Target& t) {
             const ToolRun show = RunTool({"show", t.file, "--json"});
             ASSERT_EQ(0, show.exitCode) << show.err;
             EXPECT_NE(std::string::npos, show.out.find("\"NEW\"")) << show.out;
             ExpectNamesKept(t, "ZW", false, false);
         },
         // Adding it again is refused, and writes nothing.
         [](const Target& t) {
             return std::vector<std::string>{"classification", "add", t.file, "--tag", "NEW"};
         },
         1},
        {"classification rename",
         [](const Target& t) {
             return std::vector<std::string>{"classification", "rename", t.file, "--tag", "ZW",
                                             "--to",           "ZX"};
         },
         [](const Target& t) {
             EXPECT_EQ(0, ExportHostTable("ZW", t.call, 0, t.bUseXmb)->nHostCount);
             ExpectNamesKept(t, "ZX", false, false);
         },
         [](const Target& t) {
             return std::vector<std::string>{"classification", "rename", t.file, "--tag", "ZX",
                                             "--to",           "ZX"};
         },
         0},
        {"classification remove",
         [](const Target& t) {
             return std::vector<std::string>{"classification", "remove", t.file, "--tag", "QT"};
         },
         [](const Target& t) {
             const ToolRun show = RunTool({"show", t.file, "--json"});
             ASSERT_EQ(0, show.exitCode) << show.err;
             EXPECT_EQ(std::string::npos, show.out.find("\"QT\"")) << show.out;
             ExpectNamesKept(t, "ZW", false, false);
         },
         // Removing it again: not found, nothing written.
         [](const Target& t) {
             return std::vector<std::string>{"classification", "remove", t.file, "--tag", "QT"};
         },
         1},
    };
}

TEST(ToolEncodingTableTest, EveryWritingCommandEditsEveryEncodingPlainAndEncrypted) {
    int row = 0;
    for (const Command& command : Commands()) {
        for (const Encoding& encoding : kEncodings) {
            for (int encrypted = 0; encrypted <= 1; ++encrypted) {
                SCOPED_TRACE(std::string(command.name) + ", " + encoding.name +
                             (encrypted ? ", .xmb" : ", .xml"));
                const std::string base = ScratchPath("table" + std::to_string(row++));
                Target t;
                t.call = base + ".xml";
                t.file = encrypted ? base + ".xmb" : t.call;
                t.bUseXmb = encrypted;
                const std::string text = DocumentBytes(encoding);
                WriteFileBytes(t.file, encrypted ? EncryptedBytes(text) : text);

                const ToolRun edit = RunTool(command.edit(t));
                ASSERT_EQ(0, edit.exitCode) << edit.err << edit.out;
                command.check(t);

                const std::string edited = ReadFileBytes(t.file);
                const ToolRun again = RunTool(command.unchanged(t));
                EXPECT_EQ(command.unchangedExit, again.exitCode) << again.err << again.out;
                EXPECT_EQ(edited, ReadFileBytes(t.file)) << again.out;
            }
        }
    }
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
