// A document file's bytes as the commands that look at its text read them: whole, without
// ever blocking, and, for the encrypted form, deciphered into a text that is cleared before
// its memory goes.
#ifndef VELMORA_TOOLS_DOCUMENTS_DOCUMENT_FILE_H
#define VELMORA_TOOLS_DOCUMENTS_DOCUMENT_FILE_H

#include <string>

#include "litexml/xml_status.h"

namespace velmora {
namespace tool {

// Reads the whole file ("-": the standard input); a FIFO, device or folder is refused, not
// opened. kLoaded when read.
// Throws std::bad_alloc when memory runs out.
XmlLoadStatus ReadDocumentFile(const std::string& path, std::string& contents);

// A text cleared before it is released (a deciphered document).
class SecretText {
public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    std::string& Get() { return m_text; }

private:
    std::string m_text;
};

// The document text of the encrypted form (litexml/encrypted_form.h) in contents, deciphered
// under password into text:
// kLoaded, or kWrongEncryptedLength when the file's length does not fit the length it stores.
XmlLoadStatus DecipherDocument(const std::string& contents, const char* password, SecretText& text);

}  // namespace tool
}  // namespace velmora

#endif
