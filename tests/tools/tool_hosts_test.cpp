// velmora hosts and hosts set, driven as a process and checked against the export.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The index of a key is also the list number ExportHostTable takes as its third argument: "site"
// is 0, "vip" 1 and "vip2" 2. Reordering the keys would compare one list with another.
const char* const kListKeys[] = {"site", "vip", "vip2"};

TEST(ToolHostsTest, ShowsEachListAsTheExportReadsIt) {
    for (const char* tag : kSampleTags) {
        for (char site = 0; site < 3; ++site) {
            SCOPED_TRACE(std::string(tag) + " " + kListKeys[static_cast<int>(site)]);
            const ToolRun run = RunTool({"hosts", SampleXml(), "--tag", tag, "--list",
                                         kListKeys[static_cast<int>(site)], "--json"});
            ASSERT_EQ(0, run.exitCode) << run.err;
            ExpectHostsEqual(ParseOrFail(run.out)["hosts"],
                             *ExportHostTable(tag, SampleXml(), site, 0));
        }
    }
    const ToolRun csv = RunTool({"hosts", SampleXml(), "--tag", "MDZQ", "--csv"});
    ASSERT_EQ(0, csv.exitCode);
    EXPECT_EQ(
        "Name,Address,Port,Weight,HostType,areas,yybids,TradVer\n"
        "上海电信主站,203.0.113.10,7708,10,0,上海,,YES\n"
        "上海联通备用,203.0.113.11,7708,5,0,上海,,YES\n"
        "深圳电信,trade-sz.mdzq.example.com,7709,8,0,\"深圳,广州\",\"0101,0102\",YES\n"
        "北京移动,198.51.100.20,443,3,1,北京,0201,NO\n",
        csv.out);
    const ToolRun empty = RunTool({"hosts", SampleXml(), "--tag", "CFZQ", "--list", "VipSite"});
    ASSERT_EQ(0, empty.exitCode);
    EXPECT_TRUE(Contains(empty.out, "hosts (VipSite) of CFZQ: 0\n  (none)\n")) << empty.out;
    const ToolRun missingTag = RunTool({"hosts", SampleXml(), "--tag", "NOPE"});
    EXPECT_EQ(1, missingTag.exitCode);
    EXPECT_TRUE(Contains(missingTag.err, "classification \"NOPE\" not found"));
}

// The CSV's hosts reach the export as a caller of the export would have written them, the
// other lists and classifications stay as they were.
TEST(ToolHostsTest, SetWritesThroughTheExportPath) {
    const std::string doc = CopyToScratch(SampleXml(), "set.xml");
    const std::string csv = ScratchPath("set.csv");
    WriteFileBytes(csv,
                   "\xEF\xBB\xBFName,Address,Port,Weight,HostType,areas,yybids\r\n"
                   "\"主站, \"\"新\"\"\",10.9.0.1,7710,7,-2,上海,\"0001,0002\"\r\n"
                   "\r\n"
                   "备用,10.9.0.2,,,,,\r\n"
                   "\"多行\n名称\",10.9.0.3,1,65535,2147483647,,\r\n");
    const ToolRun before = RunTool({"show", doc, "--tag", "HCZQ", "--json"});
    const std::string original = ReadFileBytes(doc);
    // The quote and the line break are refused unless the user accepts what the write does.
    const ToolRun refused =
        RunTool({"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", csv});
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ("velmora: " + csv +
                  ":2:6: Name holds a double quote, which the document stores as '\n"
                  "velmora: " +
                  csv +
                  ":5:4: Name holds a control character (U+000A)\n"
                  "velmora: nothing was written: 2 values would not be stored as given (give "
                  "--allow-cut to write them anyway)\n",
              refused.err);
    EXPECT_EQ(original, ReadFileBytes(doc));
    const ToolRun set = RunTool(
        {"hosts", "set", doc, "--tag", "MDZQ", "--list", "vip", "--from", csv, "--allow-cut"});
    ASSERT_EQ(0, set.exitCode) << set.err;
    EXPECT_TRUE(Contains(set.out, "    " + csv +
                                      ":2:6: Name holds a double quote, which the "
                                      "document stores as '; stored with ' for \"\n"))
        << set.out;
    EXPECT_TRUE(Contains(set.out, "wrote 3 hosts to VipSite of MDZQ in " + doc +
                                      " (plain): 1 added, 2 changed, 2 side effects\n"))
        << set.out;

    const std::unique_ptr<JyHostTable> table = ExportHostTable("MDZQ", doc, 1, 0);
    ASSERT_EQ(3, table->nHostCount);
    struct Row {
        const char* name;
        const char* address;
        uint16_t port;
        uint32_t weight;
        int32_t hostType;
        const char* areas;
        const char* yybids;
    };
    const Row expected[] = {
        {"主站, '新'", "10.9.0.1", 7710, 7, -2, "上海", "0001,0002"},
        {"备用", "10.9.0.2", 7708, 0, 0, "", ""},
        {"多行\n名称", "10.9.0.3", 1, 65535, 2147483647, "", ""},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].name, Utf8Field(table->szHostName[i]));
        EXPECT_EQ(expected[i].address, Utf8Field(table->szHostAddress[i]));
        EXPECT_EQ(expected[i].port, static_cast<int64_t>(table->wHostPort[i]));
        EXPECT_EQ(expected[i].weight, static_cast<int64_t>(table->dwHostWeight[i]));
        EXPECT_EQ(expected[i].hostType, static_cast<int64_t>(table->nHostType[i]));
        EXPECT_EQ(expected[i].areas, Utf8Field(table->szHostAreas[i]));
        EXPECT_EQ(expected[i].yybids, Utf8Field(table->szHostYybids[i]));
    }
    // The classification's other lists and the other classifications are as loaded.
    ExpectHostsEqual(
        ParseOrFail(RunTool({"hosts", SampleXml(), "--tag", "MDZQ", "--json"}).out)["hosts"],
        *ExportHostTable("MDZQ", doc, 0, 0));
    EXPECT_EQ(before.out, RunTool({"show", doc, "--tag", "HCZQ", "--json"}).out);

    // What "hosts --csv" writes, "hosts set" reads back to the same list.
    const std::string again = ScratchPath("again.csv");
    WriteFileBytes(again, RunTool({"hosts", doc, "--tag", "MDZQ", "--list", "vip", "--csv"}).out);
    const std::string copy = CopyToScratch(SampleXml(), "again.xml");
    ASSERT_EQ(0, RunTool({"hosts", "set", copy, "--tag", "MDZQ", "--list", "vip", "--from", again,
                          "--allow-cut"})
                     .exitCode);
    ExpectHostsEqual(
        ParseOrFail(
            RunTool({"hosts", copy, "--tag", "MDZQ", "--list", "vip", "--json"}).out)["hosts"],
        *table);
}

// Runs the write on an encrypted copy, then checks three things in turn: the backup, the watermark
// and the hosts the export reads back.
TEST(ToolHostsTest, SetOnTheEncryptedTwinKeepsItsWatermarkValid) {
    const std::string xmb = CopyToScratch(SampleXmb(), "enc.xmb");
    const std::string csv = ScratchPath("enc.csv");
    // The columns are in another order than "hosts --csv" writes them, and most are absent. They
    // are matched by the header's names, and the missing Port column gives the default 7708
    // checked below.
    WriteFileBytes(csv, "Address,Name\n10.7.0.1,加密一\n");
    const std::string original = ReadFileBytes(xmb);
    const ToolRun set = RunTool(
        {"hosts", "set", xmb, "--tag", "HYZQ", "--list", "vip2", "--from", csv, "--backup"});
    ASSERT_EQ(0, set.exitCode) << set.err;
    EXPECT_TRUE(Contains(set.out, "(encrypted)"));
    // The backup is the encrypted file as it was, byte for byte.
    EXPECT_EQ(original, ReadFileBytes(xmb + ".bak"));
    // The write changed the contents, so a watermark left over from the old contents would not do;
    // the tool's own check has to accept the new file.
    const ToolRun check = RunTool({"watermark", xmb});
    EXPECT_EQ(0, check.exitCode);
    EXPECT_TRUE(Contains(check.out, ": valid")) << check.out;
    // The file written is enc.xmb, yet the path passed here ends in .xml: the last argument, 1
    // here and 0 for the plain documents, goes with the encrypted twin.
    const std::unique_ptr<JyHostTable> table =
        ExportHostTable("HYZQ", ScratchPath("enc.xml"), 2, 1);
    ASSERT_EQ(1, table->nHostCount);
    EXPECT_EQ("加密一", Utf8Field(table->szHostName[0]));
    EXPECT_EQ(7708, static_cast<int64_t>(table->wHostPort[0]));
}

// Rows beyond 150, texts longer than their column and numbers above 16 bits are refused,
// each with its place; accepted with --allow-cut, the export reads what the report says.
TEST(ToolHostsTest, SetReportsEverythingCut) {
    std::string text = "Name,Address,Port,Weight,areas,yybids\n";
    text += std::string(60, 'n') + ",h0,7708,70000,,\n";  // row 1: name 60 -> 48
    std::string split = "A";  // 1 + 24 double-byte characters: the cut at 48 splits one
    for (int i = 0; i < 24; ++i)
        split += "券";
    text += split + ",h1,80000,1,,\n";
    text += "ok,h2,7708,1," + std::string(50, 'a') + "," + std::string(120, '9') + "\n";
    for (int i = 3; i < 160; ++i)
        text += "r" + std::to_string(i) + ",h" + std::to_string(i) + ",7708,1,,\n";
    const std::string csv = ScratchPath("cuts.csv");
    WriteFileBytes(csv, text);
    const std::string doc = CopyToScratch(SampleXml(), "cuts.xml");
    const std::string original = ReadFileBytes(doc);
    const std::vector<std::string> args = {"hosts",  "set",  doc,      "--tag", "CFZQ",
                                           "--list", "site", "--from", csv};
    const char* expected[] = {
        ":2:1: Name is 60 bytes in GBK; its field holds 48",
        ":2:70: Weight 70000 is outside 0..65535",
        ":3:1: Name is 49 bytes in GBK; its field holds 48",
        ":3:30: Port 80000 is outside 0..65535",
        ":4:14: areas is 50 bytes in GBK; its field holds 48",
        ":4:65: yybids is 120 bytes in GBK; its field holds 99",
        ":152:1: row 151: the client reads the first 150 hosts, this input holds more",
    };
    const ToolRun refused = RunTool(args);
    EXPECT_EQ(1, refused.exitCode);
    std::string lines;
    for (const char* line : expected)
        lines += "velmora: " + csv + line + "\n";
    EXPECT_EQ(lines +
                  "velmora: nothing was written: 7 values would not be stored as given "
                  "(give --allow-cut to write them anyway)\n",
              refused.err);
    EXPECT_EQ("", refused.out);
    EXPECT_EQ(original, ReadFileBytes(doc));

    std::vector<std::string> accepted = args;
    accepted.push_back("--allow-cut");
    const ToolRun run = RunTool(accepted);
    ASSERT_EQ(0, run.exitCode) << run.err;
    const char* stored[] = {
        ":2:1: Name is 60 bytes in GBK; its field holds 48; stored whole; the client receives its "
        "first 48 bytes\n",
        ":2:70: Weight 70000 is outside 0..65535; stored as 4464 (its low 16 bits)\n",
        ":3:1: Name is 49 bytes in GBK; its field holds 48; stored whole; the client receives its "
        "first 48 bytes (a character split)\n",
        ":3:30: Port 80000 is outside 0..65535; stored as 14464 (its low 16 bits)\n",
        ":4:14: areas is 50 bytes in GBK; its field holds 48; cut to 49 bytes; the client "
        "receives its first 48\n",
        ":4:65: yybids is 120 bytes in GBK; its field holds 99; cut to 99 bytes\n",
        ":152:1: row 151: the client reads the first 150 hosts, this input holds more; written; "
        "the client never reads this row and the later ones\n",
    };
    for (const char* line : stored)
        EXPECT_TRUE(Contains(run.out, "    " + csv + line)) << "missing: " << line << "\n"
                                                            << run.out;
    EXPECT_TRUE(Contains(run.out, "wrote 160 hosts to Site of CFZQ in ")) << run.out;

    const std::unique_ptr<JyHostTable> table = ExportHostTable("CFZQ", doc, 0, 0);
    ASSERT_EQ(150, table->nHostCount);
    EXPECT_EQ(std::string(48, 'n'), std::string(table->szHostName[0]));
    EXPECT_EQ(4464u, static_cast<int64_t>(table->dwHostWeight[0]));
    EXPECT_EQ(14464, static_cast<int64_t>(table->wHostPort[1]));
    EXPECT_EQ(48u, std::string(table->szHostName[1]).size());
    EXPECT_EQ(std::string(99, '9'), std::string(table->szHostYybids[2]));
    EXPECT_EQ("r149", std::string(table->szHostName[149]));
}

// An existing file that does not load is never replaced: it stays byte for byte.
TEST(ToolHostsTest, SetLeavesAFileThatDoesNotLoadUntouched) {
    const std::string csv = ScratchPath("keep.csv");
    WriteFileBytes(csv, "Name,Address\nx,1.2.3.4\n");
    std::string shortXmb = ReadFileBytes(SampleXmb());
    // One byte less is enough for the file to be refused by its length.
    shortXmb.resize(shortXmb.size() - 1);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> extra;
        const char* cause;
    };
    // Three ways to fail on loading: markup that ends too early, an encrypted file of the wrong
    // length, and an intact encrypted file opened with another password. The extra arguments are
    // used by the last one alone.
    const Case cases[] = {
        {"broken.xml",
         "<ProfileOfSystem><Classification><ITEM QsTag=\"MDZQ\">",
         {},
         "not a well-formed"},
        {"short.xmb", shortXmb, {}, "wrong length for the encrypted form"},
        {"otherpw.xmb",
         ReadFileBytes(SampleXmb()),
         {"--password", "another"},
         "probably the wrong password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ScratchPath(c.name);
        WriteFileBytes(path, c.bytes);
        std::vector<std::string> args = {"hosts",  "set",  path,     "--tag", "MDZQ",
                                         "--list", "site", "--from", csv};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(1, run.exitCode);
        EXPECT_TRUE(Contains(run.err, path + ": " + c.cause)) << run.err;
        EXPECT_TRUE(Contains(run.err, "left unchanged")) << run.err;
        EXPECT_EQ(c.bytes, ReadFileBytes(path));
    }
}

#if !defined(_WIN32)
// Sets or clears the immutable flag, which stops root as well as others.
bool SetImmutable(const std::string& path, bool on) {
    // Read access is enough for the flag calls and also works on a folder. O_NONBLOCK keeps the
    // open from waiting, as it would on a FIFO without a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first and one bit is changed, so the file's other flags survive.
    // Either call can fail, for example on a file system without such flags or in a container
    // whose root lacks the right; the caller then gets false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

// Makes a file or folder refuse writes and new names until it goes: root (whom modes do not
// stop) gets the immutable flag, others a mode without write; on Windows a file gets the
// read-only attribute.
class WriteLock {
public:
    // The constructor does not report failure itself: callers have to ask Locked() before they
    // rely on the lock.
    explicit WriteLock(const std::string& path) : m_path(path) {
#if !defined(_WIN32)
        if (::geteuid() == 0) {
            m_immutable = SetImmutable(path, true);
            // Root gets no second try with modes, since they would not stop it; without the flag
            // the object counts as not locked.
            m_locked = m_immutable;
            return;
        }
#endif
        std::error_code error;
        std::filesystem::permissions(path,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, error);
        m_locked = !error;
    }
    // Undoes the lock by the same means that set it. An immutable file left behind could not be
    // replaced or deleted, not even by root, so a later run would fail on it. Otherwise the
    // owner's write permission is given back, and errors are ignored here.
    ~WriteLock() {
#if !defined(_WIN32)
        if (m_immutable) {
            SetImmutable(m_path, false);
            return;
        }
#endif
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    }
    // Not copyable, because the destructor of a copy would lift the lock while the first object
    // still counts on it.
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Locked() const { return m_locked; }

private:
    std::string m_path;
    // Tells the destructor which of the two ways to undo; it stays false when setting the flag
    // failed.
    bool m_immutable = false;
    bool m_locked = false;
};

// A save that fails says why, and the file (or the place of a new one) stays as it was.
TEST(ToolHostsTest, SetSaysWhyTheSaveFailed) {
    const std::string csv = ScratchPath("why.csv");
    WriteFileBytes(csv, "Name,Address\nx,1.2.3.4\n");
    // The same text is expected whether the system refuses because of the immutable flag or
    // because of a missing write permission, so the test holds for root and for other users.
    const char kDenied[] = "permission denied, or the file is locked or read-only";
    struct Case {
        const char* what;
        std::string path;
        std::string lock;  // made read-only for the run; empty: nothing
        const char* cause;
    };
    std::vector<Case> cases = {
        {"in a missing folder", ScratchPath("no-such-folder/new.xml"), "",
         "the folder does not exist"},
        {"a read-only file", CopyToScratch(SampleXml(), "read-only.xml"),
         ScratchPath("read-only.xml"), kDenied},
    };
#if !defined(_WIN32)
    std::filesystem::create_directories(ScratchPath("locked-folder"));
    cases.push_back({"a new file in a folder that takes no new files",
                     ScratchPath("locked-folder/new.xml"), ScratchPath("locked-folder"), kDenied});
    // Refused already when it is read, so nothing is ever saved into it.
    std::filesystem::remove(ScratchPath("fifo.xml"));
    // mkfifo fails on a name that exists, which is why a FIFO from an earlier run is removed
    // first.
    ASSERT_EQ(0, ::mkfifo(ScratchPath("fifo.xml").c_str(), 0644));
    cases.push_back({"a FIFO", ScratchPath("fifo.xml"), "",
                     "not a regular file (a folder, FIFO, device or socket)"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept apart from the next value because a FIFO exists without being a regular file. Its
        // contents are not read, as that would wait for a writer.
        const bool existed = FileExists(c.path);
        const bool regular = std::filesystem::is_regular_file(c.path);
        const std::string before = regular ? ReadFileBytes(c.path) : std::string();
        // Declared inside the loop, so the lock goes at the end of each round, also when a failed
        // assertion leaves the test or the case is skipped. It is taken after the contents were
        // read and is still held while they are compared.
        std::unique_ptr<WriteLock> lock;
        if (!c.lock.empty()) {
            lock.reset(new WriteLock(c.lock));
            // Without a working lock the save would succeed and the checks below would fail for no
            // fault of the tool, so the case is skipped with a note.
            if (!lock->Locked()) {
                std::printf("  [%s] skipped: it can't be made read-only here\n", c.what);
                continue;
            }
        }
        // With --create a missing file is no error in itself, so the cases with a new file get as
        // far as the save. The guarded run turns a tool that hangs, as it might on the FIFO, into
        // a result the test can report.
        const ToolRun run = RunToolGuarded(
            {"hosts", "set", c.path, "--tag", "MDZQ", "--list", "site", "--from", csv, "--create"});
        ASSERT_NE(kToolBlocked, run.exitCode) << "the tool blocked";
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ("velmora: " + c.path + ": " + c.cause + "; the file was left unchanged\n",
                  run.err);
        EXPECT_EQ("", run.out);
        // What was there must still be there and be of the same kind, and what was missing must
        // still be missing.
        EXPECT_EQ(existed, FileExists(c.path));
        EXPECT_EQ(regular, std::filesystem::is_regular_file(c.path));
        if (regular) {
            EXPECT_EQ(before, ReadFileBytes(c.path));
        }
    }
    // --create makes a file but not the folder it would go in.
    EXPECT_FALSE(FileExists(ScratchPath("no-such-folder")));
#if !defined(_WIN32)
    // An empty folder also shows that no temporary file was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(ScratchPath("locked-folder")));
#endif
}

// A missing file or classification is an error naming the known tags; --create makes it.
TEST(ToolHostsTest, SetCreatesAMissingFileOrClassificationOnlyWhenAsked) {
    const std::string path = ScratchPath("new.xml");
    const std::string csv = ScratchPath("new.csv");
    WriteFileBytes(csv, "Name,Address,Port\n新站,10.0.0.1,9000\n");
    const std::vector<std::string> args = {"hosts",  "set",  path,     "--tag", "NEWQ",
                                           "--list", "site", "--from", csv};
    const ToolRun missing = RunTool(args);
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_EQ("velmora: " + path + ": file not found (give --create to make it)\n", missing.err);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(path + ".lock"));

    std::vector<std::string> create = args;
    create.push_back("--create");
    const ToolRun run = RunTool(create);
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(Contains(run.out, "wrote 1 host to Site of NEWQ in " + path + " (plain)"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "created the file " + path + "\n"));
    EXPECT_TRUE(Contains(run.out, "created the classification NEWQ\n"));
    const std::unique_ptr<JyHostTable> table = ExportHostTable("NEWQ", path, 0, 0);
    ASSERT_EQ(1, table->nHostCount);
    EXPECT_EQ("新站", Utf8Field(table->szHostName[0]));
    EXPECT_EQ(9000, static_cast<int64_t>(table->wHostPort[0]));

    const std::string doc = CopyToScratch(SampleXml(), "known.xml");
    const std::string original = ReadFileBytes(doc);
    const ToolRun unknown =
        RunTool({"hosts", "set", doc, "--tag", "MDQZ", "--list", "site", "--from", csv});
    EXPECT_EQ(1, unknown.exitCode);
    EXPECT_EQ("velmora: " + doc +
                  ": classification \"MDQZ\" not found (known: MDZQ, HCZQ, CFZQ, HYZQ); give "
                  "--create to add it\n",
              unknown.err);
    EXPECT_EQ(original, ReadFileBytes(doc));
    const ToolRun added = RunTool(
        {"hosts", "set", doc, "--tag", "MDQZ", "--list", "site", "--from", csv, "--create"});
    ASSERT_EQ(0, added.exitCode) << added.err;
    EXPECT_TRUE(Contains(added.out, "created the classification MDQZ\n"));
    EXPECT_EQ(1, ExportHostTable("MDQZ", doc, 0, 0)->nHostCount);
}

// A CSV file that is no host list stops the command before the document is touched.
TEST(ToolHostsTest, SetRejectsABadCsvFile) {
    struct Case {
        const char* name;
        const char* text;  // null: the file is absent
        const char* message;
    };
    const Case cases[] = {
        {"absent", nullptr, "file not found"},
        {"empty", "", "no header line"},
        {"unknown column", "Name,Host\nx,y\n", "1:6: unknown column \"Host\""},
        {"twice", "Name,name\nx,y\n", "1:6: column \"Name\" given twice"},
        {"open quote", "Name,Address\n\"x,y\n", "2: quoted field is never closed"},
        {"after quote", "Name,Address\n\"x\"y,z\n", "2: text after a closing quote"},
        {"fields", "Name,Address\nx,y,z\n", "2:1: 3 fields where the header has 2"},
        {"port", "Name,Port\nx,77x\n", "2:3: Port \"77x\" is not a decimal number"},
        {"trading version", "Name,TradVer\nx,maybe\n",
         "2:3: TradVer \"maybe\" is neither YES nor NO"},
    };
    const std::string doc = CopyToScratch(SampleXml(), "untouched.xml");
    const std::string original = ReadFileBytes(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string csv = ScratchPath(std::string("bad-") + c.name + ".csv");
        if (c.text != nullptr)
            WriteFileBytes(csv, c.text);
        const ToolRun run =
            RunTool({"hosts", "set", doc, "--tag", "MDZQ", "--list", "site", "--from", csv});
        EXPECT_EQ(1, run.exitCode);
        const std::string place = c.message[0] >= '0' && c.message[0] <= '9' ? ":" : ": ";
        EXPECT_EQ(0u, run.err.find("velmora: " + csv + place + c.message)) << run.err;
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << run.err;
        EXPECT_EQ(original, ReadFileBytes(doc));
    }
}

// A list longer than the client reads: the listing says how much the client reads, every
// form of it given back changes nothing (a 60-byte name, TradVer, an attribute the record
// does not know), and a list cut to what the client reads does not delete the rest unasked.
TEST(ToolHostsTest, ListsLongerThanTheClientReadsGoRoundWhole) {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ProfileOfSystem><Classification><ITEM ClassificationName=\"L\" QsTag=\"LONG\"><Site>";
    for (int i = 0; i < 200; ++i) {
        const std::string name =
            i == 0 ? std::string(20, 'N') + std::string(20, 'n') + "二十个字节的名称" + "xxxx"
                   : "h" + std::to_string(i);
        doc += "<ITEM Name=\"" + name + "\" Address=\"10.0." + std::to_string(i) +
               "\" Port=\"0x1E1C\" TradVer=\"" + (i % 2 == 0 ? "YES" : "yes") + "\"" +
               (i == 7 ? " Note=\"x\"" : "") + "/>";
    }
    doc += "</Site></ITEM></Classification></ProfileOfSystem>\n";
    const std::string path = ScratchPath("long.xml");
    WriteFileBytes(path, doc);
    const ToolRun table = RunTool({"hosts", path, "--tag", "LONG"});
    ASSERT_EQ(0, table.exitCode) << table.err;
    EXPECT_TRUE(Contains(table.out,
                         "hosts (Site) of LONG: 150 of 200 (the client reads the "
                         "first 150)\n"))
        << table.out;
    EXPECT_TRUE(Contains(table.out, "\n  200  h199 ")) << table.out;
    // show gives what the client reads, and says how much that is of the list.
    const ToolRun show = RunTool({"show", path, "--tag", "LONG"});
    EXPECT_TRUE(Contains(show.out, "hosts (Site): 150 of 200 (the client reads the first 150)\n"))
        << show.out;
    EXPECT_FALSE(Contains(show.out, "h150")) << show.out;
    for (const char* form : {"--csv", "--json"}) {
        SCOPED_TRACE(form);
        const ToolRun out = RunTool({"hosts", path, "--tag", "LONG", form});
        ASSERT_EQ(0, out.exitCode) << out.err;
        const std::string list =
            ScratchPath(std::string("long") + (form[2] == 'c' ? ".csv" : ".json"));
        WriteFileBytes(list, out.out);
        const ToolRun set =
            RunTool({"hosts", "set", path, "--tag", "LONG", "--list", "site", "--from", list});
        ASSERT_EQ(0, set.exitCode) << set.err;
        EXPECT_EQ("nothing to change in " + path + " (plain): the file was left as it was\n",
                  set.out);
        EXPECT_EQ(doc, ReadFileBytes(path));
    }
    // The 60-byte name reaches the client as its first 48 bytes, and stays whole in the file.
    EXPECT_EQ(std::string(20, 'N') + std::string(20, 'n') + "二十个字",
              Utf8Field(ExportHostTable("LONG", path, 0, 0)->szHostName[0]));

    // The first 150 rows alone, one of them changed: the 50 the client never reads would go.
    std::string csv = "Name,Address\n";
    for (int i = 1; i < 150; ++i)
        csv += "h" + std::to_string(i) + ",10.0." + std::to_string(i) + "\n";
    csv += "new,10.9.9.9\n";
    const std::string cut = ScratchPath("long-cut.csv");
    WriteFileBytes(cut, csv);
    const std::vector<std::string> args = {"hosts",  "set",  path,     "--tag", "LONG",
                                           "--list", "site", "--from", cut};
    const ToolRun refused = RunTool(args);
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ("velmora: " + cut +
                  ": the document's Site holds 200 hosts, of which the client reads the first "
                  "150: this input would delete 50 of the 50 beyond them\n"
                  "velmora: nothing was written: 1 value would not be stored as given (give "
                  "--allow-cut to write it anyway)\n",
              refused.err);
    EXPECT_EQ(doc, ReadFileBytes(path));
    std::vector<std::string> allowed = args;
    allowed.push_back("--allow-cut");
    const ToolRun written = RunTool(allowed);
    ASSERT_EQ(0, written.exitCode) << written.err;
    EXPECT_TRUE(Contains(written.out, "wrote 150 hosts to Site of LONG in ")) << written.out;
    EXPECT_TRUE(Contains(written.out, "deleted")) << written.out;
    const ToolRun after = RunTool({"hosts", path, "--tag", "LONG"});
    EXPECT_TRUE(Contains(after.out, "hosts (Site) of LONG: 150\n")) << after.out;
    // Host 7 was given back as it was: it keeps its Note and its spelling.
    EXPECT_TRUE(Contains(ReadFileBytes(path),
                         "<ITEM Name=\"h7\" Address=\"10.0.7\" Port=\"0x1E1C\" TradVer=\"yes\" "
                         "Note=\"x\"/>"));
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
