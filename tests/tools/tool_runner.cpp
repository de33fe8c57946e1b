/*
 * Runs the tool as a child process and hands back its exit code and both outputs as a ToolRun. One
 * route builds a shell command whose redirections point into the scratch folder, runs it to its
 * end and reads the files back; the guarded route forks and execs the tool directly, with an alarm
 * and, if asked, a pipe for standard output. Runs that give no name of their own share the scratch
 * files tool.out and tool.err, so two of them must not overlap. Variables set through
 * SetEnvironment reach the tool because child processes inherit this process's environment.
 */
#include "tool_runner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velmora {
namespace tooltest {

namespace {

// Paths as the command interpreter of the platform takes them. Under Wine a Unix path is
// reached through drive Z:.
std::string NativePath(const std::string& path) {
#if defined(_WIN32)
    std::string out = path;
    // "/tmp/x" first becomes "Z:/tmp/x" and leaves the loop below as "Z:\tmp\x"; a path that does
    // not begin with a slash gets no drive.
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
    // Nothing is special to the shell between single quotes except the closing quote, so a quote
    // in arg ends the string, adds an escaped quote and opens a new string: it's becomes
    // 'it'\''s'. An empty arg becomes '' and still counts as an argument.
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
    // Drops a CR directly before an LF and keeps any other: "a\r\nb\rc" gives "a\nb\rc", and
    // "\r\r\n" gives "\r\n".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

const std::string& ScratchDir() {
    // The initializer of a static local runs once per process, so the folder is emptied at the
    // first call and files made later stay until the program's next start.
    static const std::string dir = [] {
        std::filesystem::remove_all(VELMORA_TOOL_SCRATCH);
        std::filesystem::create_directories(VELMORA_TOOL_SCRATCH);
        return std::string(VELMORA_TOOL_SCRATCH);
    }();
    return dir;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

std::string ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, with no error reported.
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
    // On Windows an empty value removes the variable, so null and "" have the same effect here.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

namespace {

// The run behind RunTool, its output in the scratch files name.out and name.err.
ToolRun RunToolInto(const std::string& name, const std::vector<std::string>& args,
                    const std::string* input) {
    const std::string outPath = ScratchPath(name + ".out");
    const std::string errPath = ScratchPath(name + ".err");
    std::string command = QuoteArgument(NativePath(VELMORA_TOOL_PATH));
    for (const std::string& arg : args)
        command += " " + QuoteArgument(arg);
    if (input != nullptr) {
        const std::string inPath = ScratchPath(name + ".in");
        WriteFileBytes(inPath, *input);
        command += " <" + QuoteArgument(NativePath(inPath));
    }
    command +=
        " >" + QuoteArgument(NativePath(outPath)) + " 2>" + QuoteArgument(NativePath(errPath));
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd.exe /c strips the outer pair
#endif
    std::fflush(nullptr);
    const int status = std::system(command.c_str());
    ToolRun run;
#if defined(_WIN32)
    run.exitCode = status;
#else
    // -1 stands for a shell that could not be started or did not exit by itself.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = WithoutCarriageReturns(ReadFileBytes(outPath));
    run.err = WithoutCarriageReturns(ReadFileBytes(errPath));
    return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args) { return RunToolInto("tool", args, nullptr); }

ToolRun RunToolWithInput(const std::vector<std::string>& args, const std::string* input) {
    return RunToolInto("tool", args, input);
}

ToolRun RunToolNamed(const std::string& name, const std::vector<std::string>& args) {
    return RunToolInto(name, args, nullptr);
}

ToolRun RunToolGuarded(const std::vector<std::string>& args, bool outputIntoPipe) {
#if defined(_WIN32)
    (void)outputIntoPipe;
    return RunTool(args);
#else
    const std::string outPath = ScratchPath("tool.out");
    const std::string errPath = ScratchPath("tool.err");
    std::vector<std::string> words = {VELMORA_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until execv.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (outputIntoPipe && ::pipe(ends) != 0)
        return ToolRun();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The alarm stays set across exec: it stops the tool itself.
        ::alarm(10);
        const int out =
            outputIntoPipe ? ends[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::dup2(in, 0) < 0)
            ::_exit(127);
        if (outputIntoPipe)
            ::close(ends[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ToolRun run;
    std::string piped;
    // The parent gives up its write end first; while it held one, read would never report the end
    // of the data.
    if (outputIntoPipe) {
        ::close(ends[1]);
        // The pipe is drained before waitpid, since a tool that fills it would block and never
        // exit. If the alarm ends the tool, its write end closes and the loop ends too.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(ends[0], buffer, sizeof(buffer));
            if (n > 0)
                piped.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(ends[0]);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    // Death by a signal other than SIGALRM leaves exitCode at -1, apart from kToolBlocked.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        run.exitCode = kToolBlocked;
    run.out = WithoutCarriageReturns(outputIntoPipe ? piped : ReadFileBytes(outPath));
    run.err = WithoutCarriageReturns(ReadFileBytes(errPath));
    return run;
#endif
}

}  // namespace tooltest
}  // namespace velmora
