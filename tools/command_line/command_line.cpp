/*
 * Splits arguments into option values, flags and positionals in one pass from left to right, and
 * zeroes texts that may hold a password before they are let go. ParseArguments clears its output
 * first and stops at the first mistake, so after a failure the output holds what was read before
 * it. Values are stored through SetValue, which relies on ForgetText, as the clean-up functions
 * do.
 */
#include "tools/command_line/command_line.h"

#include "crypto/secure_clear.h"

namespace velmora {
namespace tool {

namespace {

void ForgetText(std::string& text) {
    // Zeroing has to come before clear(), which sets the size to 0 and would leave nothing to
    // zero.
    if (!text.empty())
        SecureClear(&text[0], text.size());
    text.clear();
}

// Sets an option's value in place: no temporary copy of it is made, and an earlier value of
// the same option is zeroed first.
void SetValue(ParsedArguments& out, const std::string& name, const std::string& from,
              size_t offset) {
    std::string& value = out.values[name];
    ForgetText(value);
    value.assign(from, offset, std::string::npos);
}

}  // namespace

void ParsedArguments::Clear() {
    for (auto& entry : values)
        ForgetText(entry.second);
    values.clear();
    positionals.clear();
    flags.clear();
    help = false;
}

void ForgetArguments(std::vector<std::string>& args) {
    for (std::string& arg : args)
        ForgetText(arg);
    args.clear();
}

bool ParseArguments(const std::vector<std::string>& args, const std::vector<OptionDef>& known,
                    ParsedArguments& out, std::string* error) {
    out.Clear();
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are positional too, even before "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            out.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Without "=" the position is npos, and substr then takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const OptionDef* def = nullptr;
        for (const OptionDef& s : known) {
            if (name == s.name)
                def = &s;
        }
        if (def == nullptr) {
            if (error != nullptr)
                *error = "unknown option '" + name + "'";
            return false;
        }
        // "--backup=.bak" is stored both as a flag and as the value ".bak"; a plain "--backup"
        // goes on to the next branch and is a flag only.
        if (!def->takesValue && def->optionalValue && equals != std::string::npos) {
            out.flags.insert(name);
            SetValue(out, name, arg, equals + 1);
            continue;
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
        if (equals != std::string::npos) {
            SetValue(out, name, arg, equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: in "--tag --json", "--json"
            // becomes the value, and the increment keeps it from being read as an option.
            SetValue(out, name, args[++i], 0);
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
