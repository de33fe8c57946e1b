// velmora decrypt FILE.xmb OUT.xml and velmora encrypt FILE.xml OUT.xmb: the document moved
// between the encrypted and the plain file form by the library's own load and save, the
// encrypted save stamped with the watermark as the configuration reader stamps it.
#include <cstdio>
#include <cstring>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "platform/file_identity.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

namespace {

struct Transfer {
    std::string input;
    std::string output;
    std::string password;  // zeroed when the transfer goes, also on the way out of an exception

    Transfer() = default;
    ~Transfer() { ForgetPassword(password); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
};

// Common argument checks; gives -1 to go on, else the exit code.
int ParseTransfer(const char* command, const char* help, const std::vector<std::string>& args,
                  Transfer& transfer) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {kPasswordOption}, parsed, &error))
        return UsageError(command, error);
    if (parsed.help) {
        std::fputs(help, stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 2)
        return UsageError(command, parsed.positionals.size() < 2 ? "needs FILE and OUT"
                                                                 : "expects FILE and OUT only");
    if (!ArgumentToPath(parsed.positionals[0], &transfer.input, &error) ||
        !ArgumentToPath(parsed.positionals[1], &transfer.output, &error))
        return Fail(error);
    // Compared as files, not as names: "a.xml" and "./a.xml", a link to FILE or (Windows)
    // another case of its name would otherwise replace FILE with its other form.
    // "-" reads the standard input or writes the standard output, never a file of that name.
    const bool streams = IsStandardStream(transfer.input) || IsStandardStream(transfer.output);
    if ((!streams && transfer.input == transfer.output) ||
        (!streams &&
         platform::CompareFileIdentity(transfer.input.c_str(), transfer.output.c_str()) ==
             platform::FileIdentity::kSame))
        return UsageError(command, "OUT must not be FILE itself");
    transfer.password = ChoosePassword(parsed);
    return -1;
}

}  // namespace

int RunDecrypt(const std::vector<std::string>& args) {
    Transfer t;
    const int early = ParseTransfer("decrypt", DecryptHelp(), args, t);
    if (early >= 0)
        return early;
    StandardStreamFiles files;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load =
        LoadConfigDocument(doc, t.input.c_str(), 1, t.password.c_str(), files);
    ForgetPassword(t.password);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(t.input, load));
    if (doc.HasUnreadTail())
        return Fail(UnreadTailMessage(t.input, doc) + "; nothing was written");
    const XmlSaveStatus saved = SaveConfigDocument(doc, t.output.c_str(), 0, nullptr, files);
    if (!IsSaved(saved))
        return Fail(SaveFailureMessage(t.output, saved));
    ReportSavedInPlace(t.output, saved);
    // The standard output holds the document alone.
    if (!IsStandardStream(t.output))
        std::printf("decrypted %s into %s\n", InputName(t.input).c_str(),
                    OutputName(t.output).c_str());
    return kExitSuccess;
}

int RunEncrypt(const std::vector<std::string>& args) {
    Transfer t;
    const int early = ParseTransfer("encrypt", EncryptHelp(), args, t);
    if (early >= 0)
        return early;
    StandardStreamFiles files;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadConfigDocument(doc, t.input.c_str(), 0, nullptr, files);
    if (load != XmlLoadStatus::kLoaded || doc.HasUnreadTail()) {
        ForgetPassword(t.password);
        return Fail(load != XmlLoadStatus::kLoaded
                        ? LoadFailureMessage(t.input, load)
                        : UnreadTailMessage(t.input, doc) + "; nothing was written");
    }
    const XmlSaveStatus saved =
        SaveConfigDocument(doc, t.output.c_str(), 1, t.password.c_str(), files);
    ForgetPassword(t.password);
    if (!IsSaved(saved))
        return Fail(SaveFailureMessage(t.output, saved));
    ReportSavedInPlace(t.output, saved);
    if (!IsStandardStream(t.output))
        std::printf("encrypted %s into %s\n", InputName(t.input).c_str(),
                    OutputName(t.output).c_str());
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
