/*
 * Reads a document file whole into memory and, for the encrypted form, checks its framing and
 * deciphers the text. The two steps are separate: the bytes ReadDocumentFile gives are what
 * DecipherDocument takes. Both report through XmlLoadStatus, while memory running out is thrown.
 */
#include "tools/document_file.h"

#include <cstdint>
#include <memory>
#include <new>

#include "crypto/des_cipher.h"
#include "crypto/secure_clear.h"
#include "platform/files.h"
#include "tools/standard_streams.h"

namespace velmora {
namespace tool {

namespace {

// The encrypted form: a 32-bit little-endian length, then the text padded to whole units.
constexpr size_t kLengthField = 4;
constexpr size_t kUnit = 24;
constexpr int kCipherMode = 3;

}  // namespace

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
    if (size < 0)
        return XmlLoadStatus::kUnreadable;
    // The limit is tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxDocumentFileBytes)
        return XmlLoadStatus::kTooLarge;
    contents.assign(static_cast<size_t>(size), '\0');
    // An empty file skips the read and counts as loaded. A read that gives fewer bytes than the
    // size announced is a failure, and the partial contents are dropped.
    if (size > 0 && file->Read(&contents[0], contents.size()) != size) {
        contents.clear();
        return XmlLoadStatus::kUnreadable;
    }
    return XmlLoadStatus::kLoaded;
}

SecretText::~SecretText() {
    if (!m_text.empty())
        SecureClear(&m_text[0], m_text.size());
}

XmlLoadStatus DecipherDocument(const std::string& contents, const char* password,
                               SecretText& text) {
    const size_t size = contents.size();
    // Four bytes of length plus whole units of 24 leave a remainder of 4: sizes 4, 28 and 52 pass,
    // 48 does not.
    if (size < kLengthField || size % kUnit != kLengthField)
        return XmlLoadStatus::kWrongEncryptedLength;
    const auto* b = reinterpret_cast<const unsigned char*>(contents.data());
    const int32_t stored = static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) |
                                                (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    // Has to come before the cast to size_t, which would make a negative length a huge one.
    if (stored < 0)
        return XmlLoadStatus::kWrongEncryptedLength;
    const size_t length = static_cast<size_t>(stored);
    // Rounds up to whole units: a length of 30 gives 48, so the file must have 52 bytes; a length
    // of 0 needs just the 4.
    const size_t padded = (length + kUnit - 1) / kUnit * kUnit;
    if (kLengthField + padded != size)
        return XmlLoadStatus::kWrongEncryptedLength;
    std::string& t = text.Get();
    // The cipher works in place on this copy, so contents keeps the enciphered bytes.
    t.assign(contents, kLengthField, std::string::npos);
    if (padded > 0) {
        DesCipher cipher(password, kCipherMode);
        if (!cipher.Decrypt(reinterpret_cast<unsigned char*>(&t[0]),
                            static_cast<unsigned int>(padded)))
            return XmlLoadStatus::kUnreadable;  // not reached: padded is whole units
    }
    // The padding goes, cleared first: it was deciphered too.
    SecureClear(&t[length], padded - length);
    t.resize(length);
    return XmlLoadStatus::kLoaded;
}

}  // namespace tool
}  // namespace velmora
