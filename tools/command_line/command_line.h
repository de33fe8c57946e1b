// Splitting a command's arguments into options and positional arguments (FILE and the like).
#ifndef VELMORA_TOOLS_COMMAND_LINE_COMMAND_LINE_H
#define VELMORA_TOOLS_COMMAND_LINE_COMMAND_LINE_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace tool {

struct OptionDef {
    const char* name;            // "--tag"
    bool takesValue;             // "--tag TAG" or "--tag=TAG"
    bool optionalValue = false;  // with takesValue false: "--backup" or "--backup=SUFFIX"
};

// The option values may hold a password ("--password"): they are zeroed when the object
// goes or is cleared, and the object is never copied, so no copy of them is left behind.
struct ParsedArguments {
    std::vector<std::string> positionals;  // in order; never read as options or commands
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    bool help = false;  // "--help" or "-h"

    ParsedArguments() = default;
    ~ParsedArguments() { Clear(); }
    ParsedArguments(const ParsedArguments&) = delete;
    ParsedArguments& operator=(const ParsedArguments&) = delete;

    // Zeroes every option value, then empties the object.
    void Clear();

    bool Has(const std::string& name) const {
        return flags.count(name) != 0 || values.count(name) != 0;
    }
    const std::string* Value(const std::string& name) const {
        auto it = values.find(name);
        return it != values.end() ? &it->second : nullptr;
    }
};

// Zeroes every text of args (a command line may hold a password), then empties it.
void ForgetArguments(std::vector<std::string>& args);

// Reads args against the known options. "--" ends the options: every later argument is
// positional, so a file whose name begins with "-" can be given. A later option of the same
// name replaces an earlier one (whose value is zeroed). Gives false with *error set for an
// unknown option or a missing value; the message names the option, never its value (which
// may be a password).
bool ParseArguments(const std::vector<std::string>& args, const std::vector<OptionDef>& known,
                    ParsedArguments& out, std::string* error);

}  // namespace tool
}  // namespace velmora

#endif
