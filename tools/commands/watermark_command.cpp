// velmora watermark FILE: computes the watermark of the root element as an encrypted save
// stamps it and compares it with the value stored in the instruction "watermark".
#include <cstdio>
#include <cstring>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/commands/help_text.h"
#include "tools/documents/document_args.h"
#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

namespace {

constexpr int kWatermarkBuffer = 260;

// The "value" of the first top-level instruction "watermark"; null when there is none.
const char* StoredWatermark(XmlDocument& doc) {
    for (XmlNode* node = doc.GetFirstChild(nullptr); node != nullptr;
         node = doc.GetNextSibling(node)) {
        if (doc.GetNodeType(node) == kXmlInstruction &&
            EqualsIgnoreAsciiCase(doc.GetNodeName(node), "watermark"))
            return doc.GetAttribute(node, "value");
    }
    return nullptr;
}

}  // namespace

int RunWatermark(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, {kPasswordOption}, parsed, &error))
        return UsageError("watermark", error);
    if (parsed.help) {
        std::fputs(WatermarkHelp(), stdout);
        return kExitSuccess;
    }
    if (parsed.positionals.size() != 1)
        return UsageError("watermark",
                          parsed.positionals.empty() ? "missing FILE" : "expects one FILE");
    std::string file;
    if (!ArgumentToPath(parsed.positionals[0], &file, &error))
        return Fail(error);
    const std::string name = InputName(file);  // "-": the standard input, read as plain text
    const int encrypted = HasEncryptedEnding(file) ? 1 : 0;
    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    StandardStreamFiles files;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadConfigDocument(
        doc, file.c_str(), encrypted, encrypted != 0 ? password.c_str() : nullptr, files);
    ForgetPassword(password);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(file, load));

    char computed[kWatermarkBuffer];
    std::memset(computed, 0, sizeof(computed));
    // Without a root element "ProfileOfSystem" the value is the empty text, which is also
    // what an encrypted save of such a document stores.
    const bool hasRoot = doc.ComputeWatermark(kConfigRootName, computed, kWatermarkBuffer, 1) != 0;
    const std::string shown =
        hasRoot ? std::string(computed) : std::string("empty: no element ProfileOfSystem");
    const char* stored = StoredWatermark(doc);
    if (stored == nullptr) {
        std::printf("%s: none stored (computed %s)\n", name.c_str(), shown.c_str());
        return kExitSuccess;
    }
    if (std::strcmp(stored, computed) == 0) {
        std::printf("%s: valid (%s)\n", name.c_str(), shown.c_str());
        return kExitSuccess;
    }
    std::printf("%s: mismatch (stored %s, computed %s)\n", name.c_str(), stored, shown.c_str());
    return kExitFailure;
}

}  // namespace tool
}  // namespace velmora
