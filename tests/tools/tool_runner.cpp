#include "tool_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace velmora {
namespace tooltest {

namespace {

// Paths as the command interpreter of the platform takes them. Under Wine a Unix path is
// reached through drive Z:.
std::string NativePath(const std::string& path) {
#if defined(_WIN32)
    std::string out = path;
    if (!out.empty() && out[0] == '/')
        out = "Z:" + out;
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
#else
    return path;
#endif
}

std::string QuoteArgument(const std::string& arg) {
#if defined(_WIN32)
    // cmd.exe passes the quoted text as one argument; the test arguments hold no quotes.
    return "\"" + arg + "\"";
#else
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
#endif
}

}  // namespace

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::filesystem::remove_all(VELMORA_TOOL_SCRATCH);
        std::filesystem::create_directories(VELMORA_TOOL_SCRATCH);
        return std::string(VELMORA_TOOL_SCRATCH);
    }();
    return dir;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

ToolRun RunTool(const std::vector<std::string>& args) {
    const std::string outPath = ScratchPath("tool.out");
    const std::string errPath = ScratchPath("tool.err");
    std::string command = QuoteArgument(NativePath(VELMORA_TOOL_PATH));
    for (const std::string& arg : args)
        command += " " + QuoteArgument(arg);
    command += " >" + QuoteArgument(NativePath(outPath)) + " 2>" + QuoteArgument(NativePath(errPath));
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd.exe /c strips the outer pair
#endif
    std::fflush(nullptr);
    const int status = std::system(command.c_str());
    ToolRun run;
#if defined(_WIN32)
    run.exitCode = status;
#else
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = WithoutCarriageReturns(ReadFileBytes(outPath));
    run.err = WithoutCarriageReturns(ReadFileBytes(errPath));
    return run;
}

}  // namespace tooltest
}  // namespace velmora
