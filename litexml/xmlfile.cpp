// XmlDocument::LoadFile and SaveFile: whole documents between files and memory, plain or in
// the encrypted form: a 32-bit little-endian length L, then the text and zero padding to a
// multiple of 24 bytes, enciphered by DesCipher in mode 3.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypto/descipher.h"
#include "litexml/xmldocument.h"
#include "litexml/xmlencoding.h"
#include "litexml/xmlfilewriter.h"
#include "support/byteorder.h"

namespace velmora {
namespace {

constexpr int kCipherMode = 3;
constexpr int64_t kUnit = 24;
constexpr int64_t kLengthField = 4;

// n rounded up to a multiple of 24; the quotient is cut toward zero, so negative lengths
// give 0 or less.
int64_t RoundUpToUnit(int64_t n) { return (n + kUnit - 1) / kUnit * kUnit; }

// Closes a FILE on every exit.
class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : m_file(file) {}
    ~FileCloser() {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    std::FILE* Get() const { return m_file; }
    void Close() {
        if (m_file != nullptr)
            std::fclose(m_file);
        m_file = nullptr;
    }

private:
    std::FILE* m_file;
};

}  // namespace

int XmlDocument::LoadFileContents(unsigned char* contents, int64_t size, int64_t bytesRead,
                                  const char* password) {
    if (contents == nullptr || size < 0 || bytesRead < 0 || bytesRead > size)
        return 0;
    if (password == nullptr) {
        if (bytesRead > INT32_MAX)
            return 0;
        return LoadFromMemory(reinterpret_cast<const char*>(contents),
                              static_cast<int>(bytesRead));
    }
    if (size < kLengthField || size % kUnit != kLengthField)
        return 0;
    const int32_t length = static_cast<int32_t>(LoadLe32(contents));
    const int64_t padded = RoundUpToUnit(length);
    if (kLengthField + padded != size)
        return 0;
    DesCipher cipher(password, kCipherMode);
    if (!cipher.Decrypt(contents + kLengthField, static_cast<unsigned int>(padded)))
        return 0;
    return LoadFromMemory(reinterpret_cast<const char*>(contents + kLengthField), length);
}

int XmlDocument::LoadFile(const char* fileName, const char* password) {
    if (fileName == nullptr)
        return 0;
    FileCloser file(std::fopen(fileName, "rb"));
    if (file.Get() == nullptr)
        return 0;
    if (std::fseek(file.Get(), 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file.Get());
    if (size < 0 || size >= INT32_MAX || std::fseek(file.Get(), 0, SEEK_SET) != 0)
        return 0;
    // One byte more than the file, so that an empty file has a buffer too.
    unsigned char* contents = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (contents == nullptr)
        return 0;
    const size_t bytesRead = std::fread(contents, 1, static_cast<size_t>(size), file.Get());
    const bool readError = std::ferror(file.Get()) != 0;
    file.Close();
    if (readError) {
        std::free(contents);
        return 0;
    }
    const int result = LoadFileContents(contents, size, static_cast<int64_t>(bytesRead), password);
    std::free(contents);
    return result;
}

int XmlDocument::SaveFile(const char* fileName, const char* password) {
    XmlReplacingFileWriter writer;
    return SaveFile(fileName, password, &writer);
}

int XmlDocument::SaveFile(const char* fileName, const char* password, XmlFileWriter* writer) {
    if (fileName == nullptr || writer == nullptr)
        return 0;
    int needed = 0;
    if (!SaveToMemory(nullptr, 0, &needed) || needed <= 0)
        return 0;
    // Plain: the text alone. Encrypted: the length field, then the text padded with zeros.
    const int64_t room = password == nullptr ? needed : RoundUpToUnit(needed);
    const int64_t offset = password == nullptr ? 0 : kLengthField;
    if (offset + room > INT32_MAX)
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(offset + room), 1));
    if (bytes == nullptr)
        return 0;
    int result = 0;
    int n = 0;
    if (SaveToMemory(reinterpret_cast<char*>(bytes + offset), static_cast<int>(room), &n) &&
        n >= 0 && n <= room) {
        int64_t total = n;
        bool ready = true;
        if (password != nullptr) {
            const int64_t padded = RoundUpToUnit(n);
            std::memset(bytes + offset + n, 0, static_cast<size_t>(padded - n));
            StoreLe32(bytes, static_cast<uint32_t>(n));
            DesCipher cipher(password, kCipherMode);
            ready = cipher.Encrypt(bytes + offset, static_cast<unsigned int>(padded)) != 0;
            total = offset + padded;
        }
        if (ready && writer->Open(fileName)) {
            if (writer->Write(bytes, static_cast<size_t>(total)) && writer->Commit()) {
                result = 1;
            } else {
                writer->Discard();
            }
        }
    }
    // The buffer held the document text: clear it before it goes back to the heap.
    std::memset(bytes, 0, static_cast<size_t>(offset + room));
    std::free(bytes);
    return result;
}

}  // namespace velmora
