// XmlDocument::LoadFile and SaveFile: whole documents between files and memory, plain or in
// the encrypted form (encrypted_form.h).
#include <cstdint>
#include <cstring>
#include <memory>

#include "crypto/secure_clear.h"
#include "litexml/encrypted_form.h"
#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "platform/files.h"
#include "support/byte_order.h"
#include "support/call_phase.h"

namespace velmora {
namespace {

constexpr int64_t kLengthField = kEncryptedLengthField;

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
    return OpenEncryptedForm(contents, size, password, text, length);
}

// Writes the total bytes as the file, replacing it in one step: a temporary file beside the
// target, flushed and renamed over it; what is not a regular file is never replaced, and
// what could not be loaded again is not saved.
XmlSaveStatus ReplaceFile(const char* fileName, const unsigned char* bytes, int64_t total,
                          platform::FileApi& files) {
    if (total > kMaxDocumentFileBytes)
        return XmlSaveStatus::kTooLarge;
    std::unique_ptr<platform::FileReplacer> file;
    XmlSaveStatus status = SaveStatusOfReplacement(files.OpenReplacement(fileName, &file));
    if (status != XmlSaveStatus::kSaved)
        return status;
    EndCallPhase(CallPhase::kOpenTemporary);
    status = SaveStatusOfReplacement(file->Write(bytes, static_cast<size_t>(total)));
    if (status != XmlSaveStatus::kSaved) {
        file->Discard();
        return status;
    }
    EndCallPhase(CallPhase::kFileWrite);
    const bool inPlace = file->InPlace();
    status = SaveStatusOfReplacement(file->Commit());
    return status == XmlSaveStatus::kSaved && inPlace ? XmlSaveStatus::kSavedInPlace : status;
}

}  // namespace

XmlLoadStatus XmlDocument::LoadFileContents(unsigned char* contents, int64_t size,
                                            const char* password) {
    return LoadFileContentsWithResult(contents, size, password).status;
}

XmlLoadResult XmlDocument::LoadFileContentsWithResult(unsigned char* contents, int64_t size,
                                                      const char* password) {
    XmlLoadResult result;
    unsigned char* text = nullptr;
    int length = 0;
    result.status = OpenContents(contents, size, password, &text, &length);
    if (result.status != XmlLoadStatus::kLoaded)
        return result;
    const bool secret = password != nullptr;
    LoadText(reinterpret_cast<const char*>(text), length, secret, nullptr, result);
    if (secret)
        SecureClear(contents + kLengthField, static_cast<size_t>(size - kLengthField));
    return result;
}

void XmlDocument::LoadFileBuffer(WorkBuffer& contents, int64_t size, const char* password,
                                 XmlLoadResult& result) {
    unsigned char* text = nullptr;
    int length = 0;
    result.status = OpenContents(contents.Bytes(), size, password, &text, &length);
    if (result.status != XmlLoadStatus::kLoaded)
        return;
    if (password != nullptr)
        EndCallPhase(CallPhase::kDecrypt);
    // The buffer is secret for the encrypted form: cleared whenever it is released.
    LoadText(reinterpret_cast<const char*>(text), length, password != nullptr, &contents, result);
}

int XmlDocument::LoadFile(const char* fileName, const char* password, platform::FileApi& files) {
    return LoadFileWithStatus(fileName, password, files) == XmlLoadStatus::kLoaded ? 1 : 0;
}

XmlLoadStatus XmlDocument::LoadFileWithStatus(const char* fileName, const char* password,
                                              platform::FileApi& files) {
    return LoadFileWithResult(fileName, password, files).status;
}

XmlLoadResult XmlDocument::LoadFileWithResult(const char* fileName, const char* password,
                                              platform::FileApi& files) {
    XmlLoadResult result;
    if (fileName == nullptr)
        return result;  // kMissing
    std::unique_ptr<platform::FileReader> file;
    result.status = LoadStatusOfOpen(files.OpenForReading(fileName, &file));
    if (result.status != XmlLoadStatus::kLoaded)
        return result;
    // Decided from the size alone, before anything is allocated or read.
    const int64_t size = file->Size();
    result.status = size < 0                       ? XmlLoadStatus::kUnreadable
                    : size > kMaxDocumentFileBytes ? XmlLoadStatus::kTooLarge
                                                   : XmlLoadStatus::kLoaded;
    if (result.status != XmlLoadStatus::kLoaded)
        return result;
    // One byte more than the file, so that an empty file has a buffer too. The encrypted
    // form is deciphered in this buffer.
    WorkBuffer contents(password != nullptr);
    if (!contents.Reset(static_cast<size_t>(size) + 1)) {
        result.status = XmlLoadStatus::kOutOfMemory;
        return result;
    }
    const int64_t bytesRead = file->Read(contents.Bytes(), static_cast<size_t>(size));
    file.reset();
    EndCallPhase(CallPhase::kFileRead);
    // A read error, or a file that got shorter while it was read.
    if (bytesRead != size) {
        result.status = XmlLoadStatus::kUnreadable;
        return result;
    }
    contents.Bytes()[size] = 0;
    LoadFileBuffer(contents, size, password, result);
    return result;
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
                                         secret ? static_cast<int>(kEncryptedUnit) : 1, secret, &n);
    if (status != XmlSaveStatus::kSaved)
        return status;
    if (n < 0)
        return XmlSaveStatus::kConversionFailed;
    int64_t total = n;
    if (secret) {
        if (!SealEncryptedForm(bytes.Bytes(), n, password))
            return XmlSaveStatus::kWriteFailed;
        total = EncryptedFormSize(n);
        EndCallPhase(CallPhase::kEncrypt);
    }
    return ReplaceFile(fileName, bytes.Bytes(), total, files);
}

XmlSaveStatus XmlDocument::SaveTextFile(const char* fileName, const char* text, int length,
                                        const char* password, platform::FileApi& files) {
    if (fileName == nullptr || text == nullptr || length < 0)
        return XmlSaveStatus::kWriteFailed;
    if (password == nullptr)
        return ReplaceFile(fileName, reinterpret_cast<const unsigned char*>(text), length, files);
    if (EncryptedFormSize(length) > kMaxDocumentFileBytes)
        return XmlSaveStatus::kTooLarge;
    WorkBuffer bytes(true);
    if (!bytes.Reset(static_cast<size_t>(EncryptedFormSize(length))))
        return XmlSaveStatus::kOutOfMemory;
    std::memcpy(bytes.Bytes() + kLengthField, text, static_cast<size_t>(length));
    if (!SealEncryptedForm(bytes.Bytes(), length, password))
        return XmlSaveStatus::kWriteFailed;
    EndCallPhase(CallPhase::kEncrypt);
    return ReplaceFile(fileName, bytes.Bytes(), EncryptedFormSize(length), files);
}

}  // namespace velmora
