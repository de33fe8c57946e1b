// The tool's help: every command listed in 'velmora --help' has its own help with examples,
// and every example runs as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tool_test_util.h"

namespace velmora {
namespace tooltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ')
            ++end;
        if (end > i)
            words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// The commands of the "Commands:" list of the tool's help, each as the words that name it:
// {"show"}, {"hosts", "set"}, ... (of "a|b", the first).
std::vector<std::vector<std::string>> ListedCommands(const std::string& help) {
    std::vector<std::vector<std::string>> commands;
    bool inList = false;
    for (const std::string& line : Lines(help)) {
        if (line == "Commands:") {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        if (line.empty())
            break;
        if (line.size() < 3 || line[2] == ' ')
            continue;  // a description continued
        std::vector<std::string> name;
        for (std::string word : Words(line.substr(0, line.find("  ", 2)))) {
            word = word.substr(0, word.find('|'));
            bool lower = !word.empty();
            for (char c : word)
                lower = lower && c >= 'a' && c <= 'z';
            if (!lower)
                break;
            name.push_back(word);
        }
        if (!name.empty())
            commands.push_back(name);
    }
    return commands;
}

// The example command lines of a help text: the lines "  velmora ..." after "Examples:", each
// cut where its description begins (two spaces).
std::vector<std::string> Examples(const std::string& help) {
    std::vector<std::string> examples;
    bool inExamples = false;
    for (const std::string& line : Lines(help)) {
        if (line == "Examples:") {
            inExamples = true;
            continue;
        }
        if (inExamples && line.compare(0, 10, "  velmora ") == 0) {
            const size_t description = line.find("  ", 2);
            examples.push_back(line.substr(
                2, description == std::string::npos ? std::string::npos : description - 2));
        }
    }
    return examples;
}

// Runs one example in the current folder. A final "> FILE" receives the standard output;
// any other shell syntax fails the test, so that examples stay runnable as given.
ToolRun RunExample(const std::string& example) {
    std::vector<std::string> words = Words(example);
    std::string into;
    if (words.size() >= 3 && words[words.size() - 2] == ">") {
        into = words.back();
        words.resize(words.size() - 2);
    }
    for (const std::string& word : words) {
        EXPECT_EQ(std::string::npos, word.find_first_of("|<>;&$*'\"")) << word;
    }
    words.erase(words.begin());  // "velmora"
    const ToolRun run = RunTool(words);
    if (!into.empty())
        WriteFileBytes(into, run.out);
    return run;
}

TEST(ToolHelpTest, EveryListedCommandHasHelpWithExamplesThatRun) {
    const ToolRun tool = RunTool({"--help"});
    ASSERT_EQ(0, tool.exitCode);
    const std::vector<std::vector<std::string>> commands = ListedCommands(tool.out);
    ASSERT_GE(commands.size(), 8u) << tool.out;

    std::vector<std::pair<std::string, std::string>> helps = {{"velmora", tool.out}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> args = command;
        std::string name = "velmora";
        for (const std::string& word : command)
            name += " " + word;
        args.push_back("--help");
        const ToolRun run = RunTool(args);
        SCOPED_TRACE(name);
        EXPECT_EQ(0, run.exitCode) << run.err;
        EXPECT_EQ(0u, run.out.find("Usage: " + name)) << run.out;
        helps.emplace_back(name, run.out);
    }

    // Each help text's examples in a folder of their own, holding the sample as broker.xml
    // and its encrypted form as broker.xmb; an example may use a file an earlier one made.
    const std::filesystem::path before = std::filesystem::current_path();
    for (size_t h = 0; h < helps.size(); ++h) {
        const std::string& name = helps[h].first;
        SCOPED_TRACE(name);
        const std::vector<std::string> examples = Examples(helps[h].second);
        ASSERT_FALSE(examples.empty()) << helps[h].second;
        const std::string folder = ScratchPath("examples-" + std::to_string(h));
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder + "/broker.xml", ReadFileBytes(SampleXml()));
        WriteFileBytes(folder + "/broker.xmb", ReadFileBytes(SampleXmb()));
        std::filesystem::current_path(folder);
        bool ownExample = false;
        for (const std::string& example : examples) {
            SCOPED_TRACE(example);
            ownExample = ownExample || example.compare(0, name.size() + 1, name + " ") == 0 ||
                         example == name;
            // "velmora serve" serves until it is interrupted: its examples are started,
            // used and interrupted by the serve tests (tests/tools/serve).
            if (example.compare(0, 14, "velmora serve ") == 0)
                continue;
            const ToolRun run = RunExample(example);
            EXPECT_EQ(0, run.exitCode) << run.err;
        }
        EXPECT_TRUE(ownExample) << "no example of " << name;
        std::filesystem::current_path(before);
    }
}

TEST(ToolHelpTest, VersionAndHelpOfHelp) {
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(0, version.exitCode);
    EXPECT_EQ("velmora " VELMORA_TOOL_VERSION "\n", version.out);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"help", "--help"}, {"help", "-h"}, {"help", "help"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(0u, run.out.find("Usage: velmora help [COMMAND]")) << run.out;
    }
    EXPECT_EQ(RunTool({"hosts", "set", "--help"}).out, RunTool({"help", "hosts", "set"}).out);
    const ToolRun unknown = RunTool({"help", "hosts", "frob"});
    EXPECT_EQ(2, unknown.exitCode);
    EXPECT_TRUE(Contains(unknown.err, "unknown command \"hosts frob\"")) << unknown.err;
}

}  // namespace
}  // namespace tooltest
}  // namespace velmora
