// How the commands name and open configuration documents: the password, the file name
// handed to the library, and the messages for a document that did not load.
#ifndef VELMORA_TOOLS_DOCUMENTS_DOCUMENT_ARGS_H
#define VELMORA_TOOLS_DOCUMENTS_DOCUMENT_ARGS_H

#include <string>

#include "tools/command_line/command_line.h"
#include "tools/documents/document_open.h"
#include "tools/output/json_writer.h"

namespace velmora {
namespace tool {

// The options every document command takes.
constexpr OptionDef kPasswordOption = {"--password", true};
// --twin: FILE as the client takes it, a ".xml" name whose ".xmb" twin exists meaning the twin.
constexpr OptionDef kTwinOption = {"--twin", false};

// The password of encrypted documents: "--password" (in the system's form where it has one,
// as the environment gives VELMORA_PASSWORD: the ANSI code page on Windows), else the
// environment variable VELMORA_PASSWORD when it is set and not empty, else the build's
// document password.
std::string ChoosePassword(const ParsedArguments& args);

// FILE as the configuration exports receive it. A name ending in ".xmb" (any case) means
// the encrypted twin: the library gets the same name ending in ".xml" with bUseXmb 1, which
// it turns back into the ".xmb" name. Any other name goes as it is with bUseXmb 0, so a
// ".xml" name whose ".xmb" twin exists reads the twin, as the exports do.
struct ExportFileName {
    std::string fileName;
    int bUseXmb = 0;
};
ExportFileName ToExportFileName(const std::string& file);

// Whether a name ends in ".xmb", ignoring case.
bool HasEncryptedEnding(const std::string& file);

// The file a command opens for FILE, and the bUseXmb a caller of the exports would pass for
// it. A name given is that file: a name ending in ".xmb" (any case) in the encrypted form,
// with bUseXmb 1 (the library would turn "a.XMB" into "a.xmb", another file where names are
// case sensitive), any other as it is with bUseXmb 0, in the encrypted form when it holds
// that form (a backup "a.xmb.bak"). With twin, a name resolves as the exports resolve it (a
// ".xml" name reads its ".xmb" twin when that exists); without, such a twin is told on the
// standard error. FILE is the argument as given (UTF-8); path is in the system's form, which
// the library takes. A name that form cannot hold is never resolved: refused says why, and
// path stays empty.
struct DocumentName {
    std::string path;
    int encrypted = 0;
    int bUseXmb = 0;
    std::string refused;  // why FILE was not resolved ("<FILE>: ..."); empty when it was
};
// tellTwin false: the twin is not told (a caller that resolves the name a second time).
DocumentName ResolveDocumentName(const std::string& file, bool twin = false, bool tellTwin = true);

// Loads the document that name resolved to, as the exports load it.
XmlLoadStatus LoadNamedDocument(XmlDocument& doc, const DocumentName& name,
                                const std::string& password);

// The steps of every reading command: FILE resolved (--twin as parsed gives it) and loaded
// under the password chosen from parsed, into doc and name. kExitSuccess, or the failure
// printed and its exit code.
int LoadDocumentArgument(const ParsedArguments& parsed, const std::string& file, XmlDocument& doc,
                         DocumentName& name);
// The classification tagArgument (as given) of a document so loaded, read into block.
// kExitSuccess, or the failure (not found, with the known tags) printed and its exit code.
int ReadClassificationArgument(XmlDocument& doc, const DocumentName& name,
                               const std::string& tagArgument, ClassificationBlock& block);

// "<path>: <cause>" for a load that failed.
std::string LoadFailureMessage(const std::string& path, XmlLoadStatus result);

// "<path>: <cause>" for a document that loaded only up to a NUL byte with other bytes behind
// it (XmlDocument::HasUnreadTail), which no command writes: the save would drop them.
std::string UnreadTailMessage(const std::string& path, const XmlDocument& doc);

// "<path>: <cause>; the file was left unchanged" for a save that failed ("; the file may be
// damaged" for a save in place that failed part way).
std::string SaveFailureMessage(const std::string& path, XmlSaveStatus status);

// Tells on the standard error that a save wrote its file in place (its folder takes no new
// file); nothing for any other status.
void ReportSavedInPlace(const std::string& path, XmlSaveStatus status);

// "encrypted" or "plain", as the commands describe a document's form.
const char* DescribeDocumentForm(int encrypted);

// The first line of a listing on the standard output: "file: <path> (encrypted|plain)".
void PrintDocumentLine(const std::string& path, int encrypted);

// The members "file" and "encrypted" that open a listing's JSON object.
void WriteDocumentMembers(JsonWriter& json, const std::string& path, int encrypted);

// Zeroes a text that held a password before it is released.
void ForgetPassword(std::string& password);

// Zeroes the password it guards when it goes: also on the way out of an exception (memory run
// out), where no ForgetPassword call is reached.
class PasswordGuard {
public:
    explicit PasswordGuard(std::string& password) : m_password(password) {}
    ~PasswordGuard() { ForgetPassword(m_password); }
    PasswordGuard(const PasswordGuard&) = delete;
    PasswordGuard& operator=(const PasswordGuard&) = delete;

private:
    std::string& m_password;
};

}  // namespace tool
}  // namespace velmora

#endif
