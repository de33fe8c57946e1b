// The password given on the tool's command line: every copy that the commands make of it (the
// parsed option, the chosen password, the command line itself) is zeroed before its memory
// goes back to the heap, also when memory runs out in the middle of a command, which then
// fails as the tool's one model of errors says and leaves the file it writes whole. The tool
// runs in this process, whose allocation functions (testkit/watched_heap.h) see each block as it is
// released and make one allocation fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "testkit/watched_heap.h"
#include "tools/command_line/tool_command.h"

namespace velmora {
namespace tool {
namespace {

namespace fs = std::filesystem;

using testkit::AllocationFault;
using testkit::Watching;

// A fresh folder under the system's temporary folder, removed with its contents.
class Scratch {
public:
    Scratch()
        : m_path(fs::temp_directory_path() /
                 ("velmora-tool-secrets-" + std::to_string(std::random_device()()))) {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Runs the tool as its program does: the command line through ToolMain, which copies it and
// zeroes its copies when the command is over.
int RunCommand(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"velmora"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return ToolMain(static_cast<int>(argv.size()), argv.data());
}

struct PasswordCase {
    const char* label;
    std::string password;
};

TEST(ToolSecretsTest, PasswordCopiesAreClearedBeforeTheirMemoryIsReleased) {
    // A short password lives inside its string object (in a map node, for instance), a long
    // one in a block of its own: both are watched for.
    const PasswordCase kCases[] = {
        {"short password", "Qz7-pw-5"},
        {"long password", "Qz7-a-password-long-enough-for-the-heap-Qz7"},
    };
    const std::string sample = VELMORA_SAMPLE_XML;
    for (const PasswordCase& c : kCases) {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        const std::string xmb = scratch.File("doc.xmb");
        const std::string xml = scratch.File("doc.xml");
        const std::string option = "--password=" + c.password;
        struct Run {
            const char* label;
            std::vector<std::string> args;
        };
        const Run runs[] = {
            {"encrypt", {"encrypt", "--password", c.password, sample, xmb}},
            {"decrypt", {"decrypt", option, xmb, xml}},
            {"show", {"show", xmb, "--password", c.password, "--tag", "MDZQ"}},
            {"hosts", {"hosts", xmb, "--tag", "MDZQ", option}},
            {"watermark", {"watermark", "--password", c.password, xmb}},
            {"records", {"records", xmb, "--tag", "MDZQ", "--section", "branches", option}},
            {"options set", {"options", "set", xmb, "--tag", "MDZQ", "SwapCombo=0", option}},
            // A password given twice: the first, longer value is dropped, and zeroed whole
            // (the second one takes its place and is shorter).
            {"decrypt, password given twice",
             {"decrypt", "--password", std::string(60, 'x') + c.password, option, xmb, xml}},
        };
        for (const Run& r : runs) {
            SCOPED_TRACE(r.label);
            const std::vector<std::string> markers = {c.password};
            Watching watch(markers);
            EXPECT_EQ(kExitSuccess, RunCommand(r.args));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker());
        }
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A captured output with CR LF line ends (a text-mode stream on Windows) read as LF.
std::string Lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    }
    return out;
}

// The standard output and error of this process go into files while it lives.
class CapturedOutput {
public:
    CapturedOutput(const std::string& outPath, const std::string& errPath)
        : m_savedOut(Redirect(stdout, outPath)), m_savedErr(Redirect(stderr, errPath)) {}
    ~CapturedOutput() {
        Restore(stdout, m_savedOut);
        Restore(stderr, m_savedErr);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
#if defined(_WIN32)
    static int Dup(int fd) { return _dup(fd); }
    static int Dup2(int from, int to) { return _dup2(from, to); }
    static int Close(int fd) { return _close(fd); }
    static int Fileno(std::FILE* file) { return _fileno(file); }
#else
    static int Dup(int fd) { return dup(fd); }
    static int Dup2(int from, int to) { return dup2(from, to); }
    static int Close(int fd) { return close(fd); }
    static int Fileno(std::FILE* file) { return fileno(file); }
#endif
    static int Redirect(std::FILE* stream, const std::string& path) {
        std::fflush(stream);
        const int saved = Dup(Fileno(stream));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file) << path;
        if (file != nullptr) {
            Dup2(Fileno(file), Fileno(stream));
            std::fclose(file);
        }
        return saved;
    }
    static void Restore(std::FILE* stream, int saved) {
        std::fflush(stream);
        if (saved >= 0) {
            Dup2(saved, Fileno(stream));
            Close(saved);
        }
    }

    int m_savedOut;
    int m_savedErr;
};

// One run of the tool in which the allocation numbered failAt fails (-1: none does).
struct FailingRun {
    int code = -1;
    std::string out;
    std::string err;
    long allocations = 0;
    bool failed = false;
    bool failedThrowing = false;
    int releasedWithPassword = 0;
};

FailingRun RunWithFailingAllocation(const std::vector<std::string>& args, long failAt,
                                    const std::string& password, const Scratch& scratch) {
    std::vector<const char*> argv = {"velmora"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    FailingRun run;
    {
        CapturedOutput captured(scratch.File("out.txt"), scratch.File("err.txt"));
        const std::vector<std::string> markers = {password};
        Watching watch(markers);
        {
            AllocationFault fault(failAt);
            run.code = ToolMain(static_cast<int>(argv.size()), argv.data());
            run.allocations = fault.Allocations();
            run.failed = fault.Failed();
            run.failedThrowing = fault.FailedThrowing();
        }
        run.releasedWithPassword = watch.ReleasedWithMarker();
    }
    run.out = Lines(ReadFile(scratch.File("out.txt")));
    run.err = Lines(ReadFile(scratch.File("err.txt")));
    return run;
}

// A file's bytes, or that it is not there.
struct FileState {
    bool exists;
    std::string bytes;
    bool operator==(const FileState& other) const {
        return exists == other.exists && bytes == other.bytes;
    }
};

FileState StateOf(const std::string& path) {
    return {fs::exists(path), fs::exists(path) ? ReadFile(path) : std::string()};
}

// Where two outputs part, with a little of each from there on.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return "at byte " + std::to_string(at) + ": expected \"" + expected.substr(at, 60) +
           "\", got \"" + actual.substr(at, 60) + "\"";
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a command does when nothing fails: the file it writes (or reads) and the names in its
// folder before and after, and the run itself.
struct WholeRun {
    FileState before;
    FileState after;
    std::vector<std::string> namesBefore;
    std::vector<std::string> namesAfter;
    FailingRun run;
};

// A run in which an allocation failed: the whole output or exit 1 with one line that says
// why ("velmora: out of memory" where the allocation throws), the file as it was or as
// written with nothing left beside it, and no block released with the password in it.
void ExpectFailedCleanly(const FailingRun& run, const WholeRun& whole, const FileState& now,
                         const std::vector<std::string>& names) {
    EXPECT_EQ(0, run.releasedWithPassword);
    EXPECT_TRUE(now == whole.before || now == whole.after)
        << "the file is neither as it was nor as written";
    EXPECT_TRUE(names == whole.namesBefore || names == whole.namesAfter)
        << "a file was left beside it";
    if (run.code == kExitSuccess) {
        EXPECT_TRUE(whole.run.out == run.out) << FirstDifference(whole.run.out, run.out);
        EXPECT_TRUE(now == whole.after);
        return;
    }
    EXPECT_EQ(kExitFailure, run.code);
    EXPECT_EQ(0u, run.err.rfind("velmora: ", 0)) << run.err;
    EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << run.err;
    if (run.failedThrowing) {
        EXPECT_EQ("velmora: out of memory\n", run.err);
    }
}

// Each allocation of a command fails in turn: every one up to the 16th, then more and more
// sparsely, up to the last.
TEST(ToolSecretsTest, OutOfMemoryAnywhereFailsCleanly) {
    const std::string password = "Qz7-a-password-long-enough-for-the-heap-Qz7";
    const std::string sample = VELMORA_SAMPLE_XML;
    Scratch scratch;
    const std::string folder = scratch.File("");
    const std::string xmb = scratch.File("doc.xmb");
    const std::string copy = scratch.File("copy.xmb");
    const std::string csv = scratch.File("hosts.csv");
    ASSERT_EQ(kExitSuccess,
              RunWithFailingAllocation({"encrypt", "--password", password, sample, xmb}, -1,
                                       password, scratch)
                  .code);
    const std::string original = ReadFile(xmb);
    WriteFile(csv, "Name,Address,Port\n\xE6\x96\xB0\xE7\xAB\x99,10.0.0.1,9000\nsecond,10.0.0.2,\n");
    const std::string branches = scratch.File("branches.csv");
    WriteFile(branches, "ID,Name,Prefix\n0009,\xE6\x96\xB0,XX\n");

    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string written;  // the file the command writes, or the one it reads
    };
    const Case kCases[] = {
        {"show", {"show", xmb, "--password", password, "--tag", "MDZQ"}, xmb},
        {"hosts set",
         {"hosts", "set", xmb, "--tag", "MDZQ", "--list", "vip", "--from", csv, "--password",
          password},
         xmb},
        {"encrypt", {"encrypt", "--password", password, sample, copy}, copy},
        {"options set",
         {"options", "set", xmb, "--tag", "MDZQ", "SwapCombo=0", "--password", password},
         xmb},
        {"classification add",
         {"classification", "add", xmb, "--tag", "NEWT", "--password", password},
         xmb},
        {"records set",
         {"records", "set", xmb, "--tag", "MDZQ", "--section", "branches", "--from", branches,
          "--password", password},
         xmb},
    };
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const auto reset = [&] {
            WriteFile(xmb, original);
            fs::remove(copy);
        };
        reset();
        WholeRun whole;
        whole.before = StateOf(c.written);
        whole.namesBefore = Names(folder);
        whole.run = RunWithFailingAllocation(c.args, -1, password, scratch);
        ASSERT_EQ(kExitSuccess, whole.run.code) << whole.run.err;
        whole.after = StateOf(c.written);
        whole.namesAfter = Names(folder);
        const int partsBefore = result.total_part_count();
        int runs = 0;
        for (long failAt = 0;; failAt += 1 + failAt / 16) {
            SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " +
                         std::to_string(whole.run.allocations));
            reset();
            const FailingRun run = RunWithFailingAllocation(c.args, failAt, password, scratch);
            if (!run.failed) {  // past the last allocation
                EXPECT_EQ(kExitSuccess, run.code) << run.err;
                EXPECT_TRUE(whole.run.out == run.out) << FirstDifference(whole.run.out, run.out);
                break;
            }
            ++runs;
            ExpectFailedCleanly(run, whole, StateOf(c.written), Names(folder));
            if (result.total_part_count() != partsBefore)
                break;  // the first run that fails is enough to see why
        }
        EXPECT_LT(10, runs) << "too few allocations failed to tell";
    }
}

// The watch does see a password in a released block when nothing zeroes it.
TEST(ToolSecretsTest, TheWatchSeesAPasswordThatIsNotCleared) {
    const std::string password = "Qz7-a-password-long-enough-for-the-heap-Qz7";
    const std::vector<std::string> markers = {password};
    Watching watch(markers);
    { std::string copy = password; }
    EXPECT_EQ(1, watch.ReleasedWithMarker());
}

}  // namespace
}  // namespace tool
}  // namespace velmora
