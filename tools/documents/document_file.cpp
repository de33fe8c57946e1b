/*
 * Reads a document file whole into memory and deciphers the encrypted form. A caller passes the
 * contents from ReadDocumentFile to DecipherDocument, which leaves the plain text in a SecretText.
 * Failures come back as an XmlLoadStatus, except memory running out while reading, which is
 * thrown.
 */
#include "tools/documents/document_file.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "crypto/secure_clear.h"
#include "litexml/encrypted_form.h"
#include "platform/files.h"
#include "tools/documents/standard_streams.h"

namespace velmora {
namespace tool {

XmlLoadStatus ReadDocumentFile(const std::string& path, std::string& contents) {
    contents.clear();
    std::unique_ptr<platform::FileReader> file;
    StandardStreamFiles files;  // "-": the standard input
    switch (files.OpenForReading(path.c_str(), &file)) {
    case platform::ReadOpenStatus::kOpened: break;
    case platform::ReadOpenStatus::kMissing: return XmlLoadStatus::kMissing;
    case platform::ReadOpenStatus::kNotRegularFile: return XmlLoadStatus::kNotRegularFile;
    case platform::ReadOpenStatus::kOutOfMemory: throw std::bad_alloc();
    default: return XmlLoadStatus::kUnreadable;
    }
    const int64_t size = file->Size();
    // The size is checked before it is used: a negative one would turn into a huge size_t in
    // assign.
    if (size < 0)
        return XmlLoadStatus::kUnreadable;
    if (size > kMaxDocumentFileBytes)
        return XmlLoadStatus::kTooLarge;
    contents.assign(static_cast<size_t>(size), '\0');
    // A short read counts as a failure, and contents is emptied so that no half-filled buffer is
    // left.
    if (size > 0 && file->Read(&contents[0], contents.size()) != size) {
        contents.clear();
        return XmlLoadStatus::kUnreadable;
    }
    return XmlLoadStatus::kLoaded;
}

SecretText::~SecretText() {
    // Covers only the text's current size, so code that shortens the text must first clear what it
    // cuts off.
    if (!m_text.empty())
        SecureClear(&m_text[0], m_text.size());
}

XmlLoadStatus DecipherDocument(const std::string& contents, const char* password,
                               SecretText& text) {
    // Deciphered in the text's own memory, which is cleared when it goes.
    std::string& t = text.Get();
    t.assign(contents);
    unsigned char* plain = nullptr;
    int length = 0;
    const XmlLoadStatus opened =
        OpenEncryptedForm(reinterpret_cast<unsigned char*>(&t[0]), static_cast<int64_t>(t.size()),
                          password, &plain, &length);
    if (opened != XmlLoadStatus::kLoaded) {
        // Deciphering works in place, so the buffer is cleared on failure too, whatever state it
        // was left in.
        SecureClear(&t[0], t.size());
        t.clear();
        return opened;
    }
    // The length field and the padding go; every byte behind the text is cleared, the
    // padding too, which was deciphered as well.
    std::memmove(&t[0], plain, static_cast<size_t>(length));
    // Must come before resize, while t.size() is still the full size: with 20 bytes and a length
    // of 13, the 7 bytes from offset 13 are cleared.
    SecureClear(&t[static_cast<size_t>(length)], t.size() - static_cast<size_t>(length));
    t.resize(static_cast<size_t>(length));
    return XmlLoadStatus::kLoaded;
}

}  // namespace tool
}  // namespace velmora
