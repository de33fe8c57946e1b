/*
 * Takes a command's file and password arguments to a loaded document, and words the messages for
 * loads and saves that fail. LoadDocumentArgument chooses the password, resolves the name into a
 * DocumentName and hands both to LoadNamedDocument; ReadClassificationArgument then works on the
 * document and name it filled. Paths stay in the system's form until a message or a JSON member is
 * built from them.
 */
#include "tools/documents/document_args.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "crypto/secure_clear.h"
#include "litexml/encrypted_form.h"
#include "litexml/xml_document.h"
#include "platform/console.h"
#include "platform/services.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

std::string ChoosePassword(const ParsedArguments& args) {
    if (const std::string* given = args.Value("--password")) {
        // In the system's form where it has one, as VELMORA_PASSWORD comes (Windows: the
        // ANSI code page), so that both give one key.
        std::string password;
        // A password that cannot be converted is not reported; it is used as given.
        if (platform::Utf8ToSystemText(*given, &password))
            return password;
        return *given;
    }
    const char* fromEnvironment = std::getenv("VELMORA_PASSWORD");
    // A variable that is set but empty counts as not set; the option above has no such test.
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0')
        return fromEnvironment;
    return ConfigDocumentPassword();
}

bool HasEncryptedEnding(const std::string& file) {
    // The size test comes first, as the pointer would otherwise start before the text. The name
    // ".xmb" alone counts too.
    return file.size() >= 4 && EqualsIgnoreAsciiCase(file.c_str() + file.size() - 4, ".xmb");
}

ExportFileName ToExportFileName(const std::string& file) {
    ExportFileName name;
    if (HasEncryptedEnding(file)) {
        // "a.XMB" becomes "a.xml" with bUseXmb 1; the case of the old ending is lost.
        name.fileName = file.substr(0, file.size() - 4) + ".xml";
        name.bUseXmb = 1;
    } else {
        name.fileName = file;
    }
    return name;
}

namespace {

// Whether the regular file at path has the encrypted form's length field and size, which no
// text has (its first four bytes would give a length of hundreds of megabytes). A pipe is
// never looked into: what is read of it is gone.
bool HoldsEncryptedForm(const std::string& path) {
    std::unique_ptr<platform::FileReader> file;
    // A file that cannot be opened counts as not encrypted; the load that follows reports the
    // cause.
    if (platform::DefaultServices().files.OpenForReading(path.c_str(), &file) !=
        platform::ReadOpenStatus::kOpened)
        return false;
    unsigned char head[kEncryptedLengthField];
    // A file shorter than the length field fails the first test, so head is looked at only when it
    // was filled completely.
    return file->Read(head, sizeof(head)) == kEncryptedLengthField &&
           HasEncryptedFormLength(head, file->Size());
}

}  // namespace

DocumentName ResolveDocumentName(const std::string& argument, bool twin, bool tellTwin) {
    DocumentName name;
    std::string file;
    // On refusal path is empty, so a caller must test refused before it uses the name.
    if (!ArgumentToPath(argument, &file, &name.refused))
        return name;
    // The ending alone decides: the file is not opened, and twin and tellTwin have no effect.
    if (HasEncryptedEnding(file)) {
        name.path = file;
        name.encrypted = 1;
        name.bUseXmb = 1;
        return name;
    }
    if (twin) {
        // "a.xml" may become "a.xmb" with encrypted 1 here, while bUseXmb stays 0, as a caller of
        // the exports would pass it with "a.xml".
        name.encrypted = ResolveExportPath(file.c_str(), 0, name.path);
    } else {
        name.path = file;
        std::string twinPath;
        // This resolution serves only the note: its result goes to twinPath, and name.path stays
        // the file as given.
        if (tellTwin && !IsStandardStream(file) &&
            ResolveExportPath(file.c_str(), 0, twinPath) != 0)
            std::fprintf(stderr,
                         "velmora: note: %s has an encrypted twin %s, which the client reads "
                         "instead (give --twin to read it)\n",
                         PathToUtf8(file).c_str(), PathToUtf8(twinPath).c_str());
    }
    // A file in the encrypted form under another name (a backup "a.xmb.bak") is read as
    // what it is.
    if (name.encrypted == 0 && HoldsEncryptedForm(name.path))
        name.encrypted = 1;
    return name;
}

XmlLoadStatus LoadNamedDocument(XmlDocument& doc, const DocumentName& name,
                                const std::string& password) {
    StandardStreamFiles files;  // "-": the standard input
    return LoadConfigDocument(doc, name.path.c_str(), name.encrypted, password.c_str(), files);
}

int LoadDocumentArgument(const ParsedArguments& parsed, const std::string& file, XmlDocument& doc,
                         DocumentName& name) {
    std::string password = ChoosePassword(parsed);
    // Declared after password, so it is destroyed first, while the text still exists; it covers
    // the early returns below as well.
    const PasswordGuard forget(password);
    name = ResolveDocumentName(file, parsed.Has("--twin"));
    if (!name.refused.empty())
        return Fail(name.refused);
    const XmlLoadStatus load = LoadNamedDocument(doc, name, password);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(name.path, load));
    return kExitSuccess;
}

int ReadClassificationArgument(XmlDocument& doc, const DocumentName& name,
                               const std::string& tagArgument, ClassificationBlock& block) {
    // The document's tags are compared in GBK, while the message for an unknown tag repeats
    // tagArgument as it came.
    const std::string tag = ArgumentToGbk(tagArgument.c_str());
    const ClassificationRead read = ReadClassification(doc, tag.c_str(), block);
    if (read == ClassificationRead::kOutOfMemory)
        return Fail(LoadFailureMessage(name.path, XmlLoadStatus::kOutOfMemory));
    if (read == ClassificationRead::kNotFound)
        return Fail(ClassificationNotFoundMessage(doc, name.path, tagArgument));
    return kExitSuccess;
}

std::string LoadFailureMessage(const std::string& path, XmlLoadStatus result) {
    return InputName(path) + ": " + DescribeLoadStatus(result);
}

std::string UnreadTailMessage(const std::string& path, const XmlDocument& doc) {
    return InputName(path) + ": the text ends at a NUL byte at offset " +
           std::to_string(doc.GetUnreadTailOffset()) +
           " with more bytes behind it, which the client does not read and a write would "
           "lose (velmora check shows where)";
}

std::string SaveFailureMessage(const std::string& path, XmlSaveStatus status) {
    // Meant for failed saves only: every status but kWrittenPartly, a successful one too, would
    // get "left unchanged".
    const char* left = status == XmlSaveStatus::kWrittenPartly
                           ? "; the file may be damaged: check it, or restore it from a backup"
                           : "; the file was left unchanged";
    return OutputName(path) + ": " + DescribeSaveStatus(status) + left;
}

void ReportSavedInPlace(const std::string& path, XmlSaveStatus status) {
    if (status == XmlSaveStatus::kSavedInPlace)
        std::fprintf(stderr, "%s: %s\n", OutputName(path).c_str(), DescribeSaveStatus(status));
}

void ForgetPassword(std::string& password) {
    // Must come before clear(), which sets the size to 0. A second call, as when a PasswordGuard
    // follows an explicit one, covers zero bytes.
    SecureClear(&password[0], password.size());
    password.clear();
}

const char* DescribeDocumentForm(int encrypted) { return encrypted != 0 ? "encrypted" : "plain"; }

void PrintDocumentLine(const std::string& path, int encrypted) {
    // Control characters are escaped because the path is printed to the terminal; the JSON member
    // takes the path without this step.
    std::printf("file: %s (%s)\n", EscapeControls(InputName(path)).c_str(),
                DescribeDocumentForm(encrypted));
}

void WriteDocumentMembers(JsonWriter& json, const std::string& path, int encrypted) {
    json.StringMember("file", PathToUtf8(path));
    json.BoolMember("encrypted", encrypted != 0);
}

}  // namespace tool
}  // namespace velmora
