// XmlDocument::LoadFile and SaveFile: whole documents between files and memory, plain or in
// the encrypted form: a 32-bit little-endian length L, then the text and zero padding to a
// multiple of 24 bytes, enciphered by DesCipher in mode 3. The encrypted form is read and
// written here and nowhere else.
#include <cstdint>
#include <cstring>
#include <memory>

#include "crypto/des_cipher.h"
#include "crypto/secure_clear.h"
#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "platform/files.h"
#include "support/byte_order.h"
#include "support/call_phase.h"

namespace velmora {
namespace {

constexpr int kCipherMode = 3;
constexpr int64_t kUnit = 24;
constexpr int64_t kLengthField = 4;

// n rounded up to a multiple of 24; the quotient is cut toward zero, so negative lengths
// give 0 or less.
int64_t RoundUpToUnit(int64_t n) { return (n + kUnit - 1) / kUnit * kUnit; }

XmlLoadStatus LoadStatusOfOpen(platform::ReadOpenStatus status) {
    switch (status) {
    case platform::ReadOpenStatus::kOpened: return XmlLoadStatus::kLoaded;
    case platform::ReadOpenStatus::kMissing: return XmlLoadStatus::kMissing;
    case platform::ReadOpenStatus::kNotRegularFile: return XmlLoadStatus::kNotRegularFile;
    case platform::ReadOpenStatus::kOutOfMemory: return XmlLoadStatus::kOutOfMemory;
    case platform::ReadOpenStatus::kDenied:
    case platform::ReadOpenStatus::kError: break;
    }
    return XmlLoadStatus::kUnreadable;
}

XmlSaveStatus SaveStatusOfReplacement(platform::ReplaceStatus status) {
    switch (status) {
    case platform::ReplaceStatus::kOk: return XmlSaveStatus::kSaved;
    case platform::ReplaceStatus::kDevice:
    case platform::ReplaceStatus::kFifo:
    case platform::ReplaceStatus::kSocket:
    case platform::ReplaceStatus::kFolder: return XmlSaveStatus::kNotRegularFile;
    case platform::ReplaceStatus::kUnresolvedLink: return XmlSaveStatus::kUnresolvedLink;
    case platform::ReplaceStatus::kDenied:
    case platform::ReplaceStatus::kReadOnly: return XmlSaveStatus::kDenied;
    case platform::ReplaceStatus::kFolderMissing: return XmlSaveStatus::kFolderMissing;
    case platform::ReplaceStatus::kNameTooLong: return XmlSaveStatus::kNameTooLong;
    case platform::ReplaceStatus::kNoSpace: return XmlSaveStatus::kNoSpace;
    case platform::ReplaceStatus::kOutOfMemory: return XmlSaveStatus::kOutOfMemory;
    case platform::ReplaceStatus::kInUse: return XmlSaveStatus::kHeldOpen;
    case platform::ReplaceStatus::kWrittenPartly: return XmlSaveStatus::kWrittenPartly;
    case platform::ReplaceStatus::kBadArgument:
    case platform::ReplaceStatus::kIoError:
    case platform::ReplaceStatus::kOtherError: break;
    }
    return XmlSaveStatus::kWriteFailed;
}

}  // namespace

namespace {

// Checks the size of a file's contents and deciphers them in place; kLoaded with the text's
// place and length when they can be loaded.
XmlLoadStatus OpenContents(unsigned char* contents, int64_t size, const char* password,
                           unsigned char** text, int* length) {
    if (contents == nullptr || size < 0)
        return XmlLoadStatus::kUnreadable;
    if (size > kMaxDocumentFileBytes)
        return XmlLoadStatus::kTooLarge;
    if (password == nullptr) {
        *text = contents;
        *length = static_cast<int>(size);
        return XmlLoadStatus::kLoaded;
    }
    if (size < kLengthField || size % kUnit != kLengthField)
        return XmlLoadStatus::kWrongEncryptedLength;
    const int32_t stored = static_cast<int32_t>(LoadLe32(contents));
    const int64_t padded = RoundUpToUnit(stored);
    if (stored < 0 || kLengthField + padded != size)
        return XmlLoadStatus::kWrongEncryptedLength;
    DesCipher cipher(password, kCipherMode);
    if (!cipher.Decrypt(contents + kLengthField, static_cast<unsigned int>(padded)))
        return XmlLoadStatus::kUnreadable;
    *text = contents + kLengthField;
    *length = stored;
    return XmlLoadStatus::kLoaded;
}

}  // namespace

XmlLoadStatus XmlDocument::LoadFileContents(unsigned char* contents, int64_t size,
                                            const char* password) {
    unsigned char* text = nullptr;
    int length = 0;
    const XmlLoadStatus opened = OpenContents(contents, size, password, &text, &length);
    if (opened != XmlLoadStatus::kLoaded)
        return opened;
    const bool secret = password != nullptr;
    const XmlLoadStatus status =
        LoadText(reinterpret_cast<const char*>(text), length, secret, nullptr);
    if (secret)
        SecureClear(contents + kLengthField, static_cast<size_t>(size - kLengthField));
    return status;
}

XmlLoadStatus XmlDocument::LoadFileBuffer(WorkBuffer& contents, int64_t size,
                                          const char* password) {
    unsigned char* text = nullptr;
    int length = 0;
    const XmlLoadStatus opened = OpenContents(contents.Bytes(), size, password, &text, &length);
    if (opened != XmlLoadStatus::kLoaded)
        return opened;
    if (password != nullptr)
        EndCallPhase(CallPhase::kDecrypt);
    // The buffer is secret for the encrypted form: cleared whenever it is released.
    return LoadText(reinterpret_cast<const char*>(text), length, password != nullptr, &contents);
}

int XmlDocument::LoadFile(const char* fileName, const char* password, platform::FileApi& files) {
    return LoadFileWithStatus(fileName, password, files) == XmlLoadStatus::kLoaded ? 1 : 0;
}

XmlLoadStatus XmlDocument::LoadFileWithStatus(const char* fileName, const char* password,
                                              platform::FileApi& files) {
    if (fileName == nullptr)
        return XmlLoadStatus::kMissing;
    std::unique_ptr<platform::FileReader> file;
    const XmlLoadStatus opened = LoadStatusOfOpen(files.OpenForReading(fileName, &file));
    if (opened != XmlLoadStatus::kLoaded)
        return opened;
    // Decided from the size alone, before anything is allocated or read.
    const int64_t size = file->Size();
    if (size < 0)
        return XmlLoadStatus::kUnreadable;
    if (size > kMaxDocumentFileBytes)
        return XmlLoadStatus::kTooLarge;
    // One byte more than the file, so that an empty file has a buffer too. The encrypted
    // form is deciphered in this buffer.
    WorkBuffer contents(password != nullptr);
    if (!contents.Reset(static_cast<size_t>(size) + 1))
        return XmlLoadStatus::kOutOfMemory;
    const int64_t bytesRead = file->Read(contents.Bytes(), static_cast<size_t>(size));
    file.reset();
    EndCallPhase(CallPhase::kFileRead);
    // A read error, or a file that got shorter while it was read.
    if (bytesRead != size)
        return XmlLoadStatus::kUnreadable;
    contents.Bytes()[size] = 0;
    return LoadFileBuffer(contents, size, password);
}

int XmlDocument::SaveFile(const char* fileName, const char* password, platform::FileApi& files) {
    return IsSaved(SaveFileWithStatus(fileName, password, files)) ? 1 : 0;
}

XmlSaveStatus XmlDocument::SaveFileWithStatus(const char* fileName, const char* password,
                                              platform::FileApi& files) {
    if (fileName == nullptr)
        return XmlSaveStatus::kWriteFailed;
    if (HasUnreadTail())
        return XmlSaveStatus::kUnreadTail;
    const bool secret = password != nullptr;
    if (secret)
        MarkSecret();  // its texts are about to be enciphered
    // Plain: the text alone. Encrypted: the length field, then the text padded with zeros.
    const int64_t offset = secret ? kLengthField : 0;
    WorkBuffer bytes(secret);
    int n = 0;
    XmlSaveStatus status = StoreFileText(bytes, static_cast<int>(offset),
                                         secret ? static_cast<int>(kUnit) : 1, secret, &n);
    if (status != XmlSaveStatus::kSaved)
        return status;
    if (n < 0)
        return XmlSaveStatus::kConversionFailed;
    int64_t total = n;
    if (secret) {
        const int64_t padded = RoundUpToUnit(n);
        std::memset(bytes.Bytes() + offset + n, 0, static_cast<size_t>(padded - n));
        StoreLe32(bytes.Bytes(), static_cast<uint32_t>(n));
        DesCipher cipher(password, kCipherMode);
        if (!cipher.Encrypt(bytes.Bytes() + offset, static_cast<unsigned int>(padded)))
            return XmlSaveStatus::kWriteFailed;
        total = offset + padded;
        EndCallPhase(CallPhase::kEncrypt);
    }
    // What could not be loaded again is not saved.
    if (total > kMaxDocumentFileBytes)
        return XmlSaveStatus::kTooLarge;
    // A temporary file beside the target, flushed and renamed over it; what is not a regular
    // file is never replaced.
    std::unique_ptr<platform::FileReplacer> file;
    status = SaveStatusOfReplacement(files.OpenReplacement(fileName, &file));
    if (status != XmlSaveStatus::kSaved)
        return status;
    EndCallPhase(CallPhase::kOpenTemporary);
    status = SaveStatusOfReplacement(file->Write(bytes.Bytes(), static_cast<size_t>(total)));
    if (status != XmlSaveStatus::kSaved) {
        file->Discard();
        return status;
    }
    EndCallPhase(CallPhase::kFileWrite);
    const bool inPlace = file->InPlace();
    status = SaveStatusOfReplacement(file->Commit());
    return status == XmlSaveStatus::kSaved && inPlace ? XmlSaveStatus::kSavedInPlace : status;
}

}  // namespace velmora
