// Runs the built velmora tool as a separate process and captures what it prints.
#ifndef VELMORA_TESTS_TOOLS_TOOL_RUNNER_H
#define VELMORA_TESTS_TOOLS_TOOL_RUNNER_H

#include <string>
#include <vector>

namespace velmora {
namespace tooltest {

struct ToolRun {
    int exitCode = -1;
    std::string out;  // standard output, line ends as LF
    std::string err;  // standard error, line ends as LF
};

// Runs the tool with args (no shell word splitting or expansion of them) and waits for it.
ToolRun RunTool(const std::vector<std::string>& args);

// RunTool with the standard input read from the bytes of *input (null: as RunTool).
ToolRun RunToolWithInput(const std::vector<std::string>& args, const std::string* input);

// RunTool with the output in scratch files of its own (name.out, name.err), so that runs
// on several threads at once keep theirs apart.
ToolRun RunToolNamed(const std::string& name, const std::vector<std::string>& args);

// exitCode of a guarded run that was stopped because it did not end.
constexpr int kToolBlocked = -2;

// Linux: runs the tool straight (no shell) in a child process that is stopped after 10
// seconds, so that a tool that blocks fails the test instead of hanging it (exitCode
// kToolBlocked). With outputIntoPipe its standard output is a pipe that this program reads,
// as in "velmora ... | cat". Other systems: RunTool.
ToolRun RunToolGuarded(const std::vector<std::string>& args, bool outputIntoPipe = false);

// A folder of this test program for files it makes; emptied when first asked for.
const std::string& ScratchDir();
// ScratchDir() + "/" + name.
std::string ScratchPath(const std::string& name);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Sets or (with null) removes an environment variable for the tool runs that follow.
void SetEnvironment(const char* name, const char* value);

// The text with every CR LF turned into LF.
std::string WithoutCarriageReturns(const std::string& text);

}  // namespace tooltest
}  // namespace velmora

#endif
