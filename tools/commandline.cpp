/*
 * Sorts a command's arguments from left to right into positionals, flags and option values,
 * stopping with false at the first one that does not fit the known options.
 */
#include "tools/commandline.h"

namespace velmora {
namespace tool {

bool ParseArguments(const std::vector<std::string>& args, const std::vector<OptionDef>& known,
                    ParsedArguments& out, std::string* error) {
    out = ParsedArguments();
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are positional even before "--"; the empty test also
        // guards the look at the first character.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            out.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help does not end the pass, so an unknown option after it still makes the call fail.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionDef* def = nullptr;
        // The search runs to the end, so of two definitions with the same name the later one
        // counts.
        for (const OptionDef& s : known) {
            if (name == s.name)
                def = &s;
        }
        if (def == nullptr) {
            if (error != nullptr)
                *error = "unknown option '" + name + "'";
            return false;
        }
        if (!def->takesValue) {
            if (equals != std::string::npos) {
                if (error != nullptr)
                    *error = "option '" + name + "' takes no value";
                return false;
            }
            out.flags.insert(name);
            continue;
        }
        // "--tag=" stores an empty value, while "--tag" as the last argument is an error.
        if (equals != std::string::npos) {
            out.values[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            out.values[name] = args[++i];
        } else {
            if (error != nullptr)
                *error = "option '" + name + "' needs a value";
            return false;
        }
    }
    return true;
}

}  // namespace tool
}  // namespace velmora
