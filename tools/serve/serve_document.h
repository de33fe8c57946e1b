// The one document that "velmora serve" shows and edits, and the JSON answers of its API:
//
//   Describe(): the document as the client reads it: every classification with its counts,
//     host lists (rows beyond the 150 a client reads marked), login options, account types,
//     security types and branches; the findings of "velmora check"; the watermark state of
//     the encrypted form; and the fingerprint of the file as it was read.
//   Edit(): one host list or record section replaced (serve_edits.h), through the tool's edit
//     session as "hosts set" and "records set" do it: a dry run (the preview) or a save. The
//     request gives the fingerprint that the page loaded; a file that has changed since is refused,
//     with the difference, so that no update is lost between two tabs or between the page and
//     another edit. Values a save would not store as given are refused, each at its row and column.
//
// No request names a file: everything here reads or writes the document given at the start
// (and its lock and backup).
#ifndef VELMORA_TOOLS_SERVE_SERVE_DOCUMENT_H
#define VELMORA_TOOLS_SERVE_SERVE_DOCUMENT_H

#include <string>
#include <utility>
#include <vector>

#include "tools/documents/document_args.h"
#include "tools/edit/classification_diff.h"
#include "tools/serve/serve_http.h"

namespace velmora {

class XmlDocument;

namespace tool {

class ServedEdit;

class ServedDocument {
public:
    // file as given on the command line; backup: whether a save keeps the previous file
    // unless the request says otherwise.
    ServedDocument(const std::string& file, const std::string& password, bool backup);
    ~ServedDocument();
    ServedDocument(const ServedDocument&) = delete;
    ServedDocument& operator=(const ServedDocument&) = delete;

    // Whether the document can be served: kExitSuccess, or the message printed and
    // kExitFailure.
    int Probe();
    // The path shown to the user (UTF-8).
    const std::string& ShownPath() const { return m_shownPath; }

    HttpResponseData Describe();
    // A preview (save false: the dry run) or a save of the edit the request body describes.
    HttpResponseData Edit(const std::string& body, bool save, ServedEdit& edit);

private:
    // The raw bytes of the file and their fingerprint; false when it cannot be read.
    bool ReadFingerprint(std::string* fingerprint);
    // Keeps what the document held under fingerprint, for the difference of a stale save.
    void Remember(const std::string& fingerprint, const DocumentImage& image);
    const DocumentImage* Remembered(const std::string& fingerprint) const;
    // The refusal of an edit of the file as fingerprint loaded, which is current now, with
    // the difference (now: the document as it is, or null to load it).
    HttpResponseData StaleAnswer(const std::string& loaded, const std::string& current,
                                 XmlDocument* now);

    std::string m_file;
    std::string m_password;
    bool m_backup;
    DocumentName m_name;
    std::string m_path;
    std::string m_shownPath;
    int m_encrypted = 0;
    std::vector<std::pair<std::string, DocumentImage>> m_images;  // newest last, bounded
};

}  // namespace tool
}  // namespace velmora

#endif
