// The password given on the tool's command line: every copy that the commands make of it (the
// parsed option, the chosen password, the command line itself) is zeroed before its memory
// goes back to the heap. The commands run in this process; it replaces the global allocation
// functions (which C++ allows a program to do) so that it sees each block as it is released,
// while its contents are still the program's to read.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/tool_command.h"

namespace {

// What the replaced operator delete looks for, and what it saw. Only this test's own thread
// allocates while a watch is armed.
struct ReleaseWatch {
    bool armed;
    const char* marker;
    size_t markerLength;
    int released;            // blocks released while armed
    int releasedWithMarker;  // of those, the ones that still held the marker
};
ReleaseWatch g_watch = {false, nullptr, 0, 0, 0};

bool Holds(const unsigned char* block, size_t size, const char* pattern, size_t length) {
    if (length == 0 || size < length)
        return false;
    for (size_t i = 0; i + length <= size; ++i) {
        if (block[i] == static_cast<unsigned char>(pattern[0]) && std::memcmp(block + i, pattern, length) == 0)
            return true;
    }
    return false;
}

// Each block carries its size in front of it.
const size_t kHeader = 16;

void* Allocate(size_t size) {
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
    return raw + kHeader;
}

void Release(void* p) {
    if (p == nullptr)
        return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    if (g_watch.armed) {
        size_t size;
        std::memcpy(&size, raw, sizeof(size));
        ++g_watch.released;
        if (Holds(static_cast<const unsigned char*>(p), size, g_watch.marker, g_watch.markerLength))
            ++g_watch.releasedWithMarker;
    }
    std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace velmora {
namespace tool {
namespace {

namespace fs = std::filesystem;

// Counts the blocks released while it lives, and those that held the marker.
class Watching {
public:
    explicit Watching(const std::string& marker) {
        g_watch = {true, marker.c_str(), marker.size(), 0, 0};
    }
    ~Watching() { g_watch.armed = false; }
    int Released() const { return g_watch.released; }
    int ReleasedWithMarker() const { return g_watch.releasedWithMarker; }
};

// A fresh folder under the system's temporary folder, removed with its contents.
class Scratch {
public:
    Scratch()
        : m_path(fs::temp_directory_path() / ("velmora-tool-secrets-" + std::to_string(std::random_device()()))) {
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

// Runs a command as the tool's main does: the arguments in a vector of its own, zeroed when
// the command is over.
int RunCommand(int (*run)(const std::vector<std::string>&), std::vector<std::string> args) {
    const int code = run(args);
    ForgetArguments(args);
    return code;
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
            const char* command;
            int (*run)(const std::vector<std::string>&);
            std::vector<std::string> args;
        };
        const Run runs[] = {
            {"encrypt", RunEncrypt, {"--password", c.password, sample, xmb}},
            {"decrypt", RunDecrypt, {option, xmb, xml}},
            {"show", RunShow, {xmb, "--password", c.password, "--tag", "MDZQ"}},
            {"hosts", RunHosts, {xmb, "--tag", "MDZQ", option}},
            {"watermark", RunWatermark, {"--password", c.password, xmb}},
            // A password given twice: the first, longer value is dropped, and zeroed whole
            // (the second one takes its place and is shorter).
            {"decrypt, password given twice", RunDecrypt,
             {"--password", std::string(60, 'x') + c.password, option, xmb, xml}},
        };
        for (const Run& r : runs) {
            SCOPED_TRACE(r.command);
            Watching watch(c.password);
            EXPECT_EQ(kExitSuccess, RunCommand(r.run, r.args));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker());
        }
    }
}

// The watch does see a password in a released block when nothing zeroes it.
TEST(ToolSecretsTest, TheWatchSeesAPasswordThatIsNotCleared) {
    const std::string password = "Qz7-a-password-long-enough-for-the-heap-Qz7";
    Watching watch(password);
    { std::string copy = password; }
    EXPECT_EQ(1, watch.ReleasedWithMarker());
}

}  // namespace
}  // namespace tool
}  // namespace velmora
