// velmora options set FILE --tag TAG KEY=VALUE...: sets login options of a classification,
// the attributes of its "Misc"/"Option" element, through an edit session (dry run, backup,
// lock, refusals).
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "brokercfg/classification_block.h"
#include "brokercfg/field_limits.h"
#include "brokercfg/value_rules.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/edit/edit_session.h"
#include "tools/input/login_options.h"
#include "tools/input/value_check.h"

namespace velmora {
namespace tool {

namespace {

// A login option: its attribute and its member (null for the one text). What the client
// receives of it is the library's rule (kOptionFieldRules).
struct OptionKey {
    const char* key;
    uint16_t LoginOptions::*member;
};

const OptionKey kOptionKeys[] = {
    {"SwapCombo", &LoginOptions::wSwapCombo},
    {"ColorYzm", &LoginOptions::wColorYzm},
    {"ZJZHMaxLen", &LoginOptions::wZJZHMaxLen},
    {"MustDigitPwd", &LoginOptions::wMustDigitPwd},
    {"MustAccountLen", &LoginOptions::wMustAccountLen},
    {"MaxAccountLen", &LoginOptions::wMaxAccountLen},
    {"AqfsCombo", &LoginOptions::wAqfsCombo},
    {"AuthPassInfo", nullptr},
    {"VipXMB", &LoginOptions::wVipXMB},
    {"HasCXMode", &LoginOptions::wHasCXMode},
    {"MustTXMM", &LoginOptions::wMustTXMM},
};

const OptionKey* FindOptionKey(const std::string& key) {
    for (const OptionKey& option : kOptionKeys) {
        if (EqualsIgnoreAsciiCase(option.key, key.c_str()))
            return &option;
    }
    return nullptr;
}

std::string KnownOptionKeys() {
    std::string keys;
    for (const OptionKey& option : kOptionKeys)
        keys += std::string(keys.empty() ? "" : ", ") + option.key;
    return keys;
}

// One KEY=VALUE of the command line, checked.
struct OptionSetting {
    const OptionKey* option = nullptr;
    uint16_t number = 0;
    std::string text;  // AuthPassInfo, GBK
};

// Reads the KEY=VALUE arguments: false with *error (a usage error) for one without "=", an
// unknown key or a key given twice. What a value would lose goes into losses.
bool ReadSettings(const std::vector<std::string>& arguments, std::vector<OptionSetting>& settings,
                  std::vector<InputLoss>& losses, std::string* error) {
    InputPlace place;
    place.file = "the command line";
    for (const std::string& argument : arguments) {
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            *error = "expects KEY=VALUE, not \"" + argument + "\"";
            return false;
        }
        const std::string key = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 1);
        OptionSetting setting;
        setting.option = FindOptionKey(key);
        if (setting.option == nullptr) {
            *error = "no login option \"" + key + "\" (known: " + KnownOptionKeys() + ")";
            return false;
        }
        for (const OptionSetting& earlier : settings) {
            if (earlier.option == setting.option) {
                *error = std::string(setting.option->key) + " is given twice";
                return false;
            }
        }
        if (setting.option->member == nullptr) {
            const ArgumentText text = ReadArgumentText(value);
            CheckTextValue(text.utf8, setting.option->key, kAuthPassInfoBytes, place, losses);
            setting.text = text.gbk.substr(0, kAuthPassInfoBytes);
        } else {
            const FieldRule* rule = FindFieldRule(kOptionFieldRules, 11, setting.option->key);
            const int clientBits = rule != nullptr && rule->limit == 255 ? 8 : 16;
            setting.number = CheckShortValue(value, setting.option->key, clientBits, place, losses);
        }
        settings.push_back(setting);
    }
    return true;
}

// Stores each setting into the "Option" element by the library's own exchange, storing: the
// attribute is made when missing, and no other attribute of the document is touched.
int StoreSettings(EditSession& session, const std::vector<OptionSetting>& settings) {
    ProfileExchange storing(&session.Document(), 0, 0);
    XmlNode* classification = session.Classification();
    const XmlProfile item(&storing, classification);
    XmlProfile option = item.GetChild("Misc", 2).GetChild("Option", 2);
    for (const OptionSetting& setting : settings) {
        if (setting.option->member == nullptr) {
            char text[kAuthPassInfoBytes + 1] = {};
            setting.text.copy(text, kAuthPassInfoBytes);
            ExchangeString(&option, setting.option->key, text, sizeof(text), "");
        } else {
            uint16_t value = setting.number;
            ExchangeShort(&option, setting.option->key, &value, 0);
        }
    }
    if (storing.ChangeFailed())
        return session.StoreFailed(storing);  // a setting is not in the tree: nothing is saved
    return kExitSuccess;
}

}  // namespace

bool ReadLoginOptions(const std::vector<std::string>& assignments, std::vector<InputLoss>& losses,
                      std::string* error) {
    for (size_t i = 0; i < assignments.size(); ++i) {
        // Each alone, so that what it would lose carries its place.
        std::vector<OptionSetting> one;
        std::vector<InputLoss> found;
        if (!ReadSettings({assignments[i]}, one, found, error))
            return false;
        for (InputLoss& loss : found) {
            loss.place.line = static_cast<int>(i) + 1;
            losses.push_back(loss);
        }
    }
    std::vector<OptionSetting> all;
    std::vector<InputLoss> again;
    return ReadSettings(assignments, all, again, error);  // a key given twice
}

int StoreLoginOptions(EditSession& session, const std::vector<std::string>& assignments) {
    std::vector<OptionSetting> settings;
    std::vector<InputLoss> losses;
    std::string error;
    if (!ReadSettings(assignments, settings, losses, &error))
        return Fail(error);
    std::vector<std::string> keys;
    for (const OptionSetting& setting : settings)
        keys.push_back(setting.option->key);
    session.Scope().SetKeys(kPartOption, keys);
    return StoreSettings(session, settings);
}

int RunOptions(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    std::vector<OptionDef> known = kEditOptions;
    known.push_back({"--tag", true});
    known.push_back(kPasswordOption);
    if (!ParseArguments(args, known, parsed, &error))
        return UsageError("options set", error);
    if (parsed.help) {
        std::fputs(OptionsSetHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.empty() || parsed.positionals[0] != "set")
        return UsageError("options", parsed.positionals.empty()
                                         ? "missing 'set' (the login options are shown by "
                                           "'velmora show FILE --tag TAG')"
                                         : "unknown command \"options " + parsed.positionals[0] +
                                               "\" (expects options set)");
    if (parsed.positionals.size() < 2)
        return UsageError("options set", "missing FILE");
    if (parsed.positionals.size() < 3)
        return UsageError("options set",
                          "missing KEY=VALUE (known keys: " + KnownOptionKeys() + ")");
    const std::string* tag = parsed.Value("--tag");
    if (tag == nullptr)
        return UsageError("options set", "missing --tag TAG");
    EditOptions options;
    if (!ReadEditOptions(parsed, options, &error))
        return UsageError("options set", error);

    std::vector<OptionSetting> settings;
    std::vector<InputLoss> losses;
    const std::vector<std::string> assignments(parsed.positionals.begin() + 2,
                                               parsed.positionals.end());
    if (!ReadSettings(assignments, settings, losses, &error))
        return UsageError("options set", error);

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    EditSession session("options set", options);
    const int opened = session.Open(parsed.positionals[1], password, tag);
    ForgetPassword(password);
    if (opened != kExitSuccess)
        return opened;
    for (const InputLoss& loss : losses)
        session.AddLoss(loss);

    std::vector<std::string> keys;
    for (const OptionSetting& setting : settings)
        keys.push_back(setting.option->key);
    session.Scope().SetKeys(kPartOption, keys);
    if (session.CreatesClassification()) {
        // A new classification gets the whole form the exports' write gives one: every
        // option and all six sections, the options given set.
        LoginOptions& block = session.Block().options;
        for (const OptionSetting& setting : settings) {
            if (setting.option->member == nullptr) {
                std::memset(block.szAuthPassInfo, 0, sizeof(block.szAuthPassInfo));
                setting.text.copy(block.szAuthPassInfo, kAuthPassInfoBytes);
            } else {
                block.*(setting.option->member) = setting.number;
            }
        }
        const int stored = session.StoreBlock();
        if (stored != kExitSuccess)
            return stored;
    } else {
        const int stored = StoreSettings(session, settings);
        if (stored != kExitSuccess)
            return stored;
    }
    const char* stored = session.Document().GetAttribute(session.Classification(), kQsTagKey);
    const std::string count = std::to_string(settings.size());
    return session.Finish(count + " login option" + (settings.size() == 1 ? "" : "s") + " of " +
                          GbkToUtf8(stored != nullptr ? stored : ""));
}

}  // namespace tool
}  // namespace velmora
