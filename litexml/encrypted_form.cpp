/*
 * Converts a document's text to and from its enciphered layout inside the caller's own buffer.
 * Sealing pads the text, stores its length and enciphers text and padding; opening checks the
 * length field before it deciphers. The length field stays in clear, so a size can be checked
 * without the password.
 */
#include "litexml/encrypted_form.h"

#include <cstdint>
#include <cstring>

#include "crypto/des_cipher.h"
#include "support/byte_order.h"

namespace velmora {
namespace {

constexpr int kCipherMode = 3;

// n rounded up to a multiple of 24; the quotient is cut toward zero, so negative lengths
// give 0 or less.
int64_t RoundUpToUnit(int64_t n) {
    // A length of 1 gives 24, 24 stays 24 and 25 gives 48.
    return (n + kEncryptedUnit - 1) / kEncryptedUnit * kEncryptedUnit;
}

}  // namespace

int64_t EncryptedFormSize(int64_t textLength) {
    return kEncryptedLengthField + RoundUpToUnit(textLength);
}

bool HasEncryptedFormLength(const unsigned char* contents, int64_t size) {
    if (contents == nullptr || size < kEncryptedLengthField ||
        size % kEncryptedUnit != kEncryptedLengthField)
        return false;
    // A stored length above INT32_MAX turns negative here and is refused below. A stored 30 fits
    // only a size of 4 + 48 = 52.
    const int32_t stored = static_cast<int32_t>(LoadLe32(contents));
    return stored >= 0 && EncryptedFormSize(stored) == size;
}

XmlLoadStatus OpenEncryptedForm(unsigned char* contents, int64_t size, const char* password,
                                unsigned char** text, int* length) {
    if (!HasEncryptedFormLength(contents, size))
        return XmlLoadStatus::kWrongEncryptedLength;
    const int32_t stored = static_cast<int32_t>(LoadLe32(contents));
    const int64_t padded = RoundUpToUnit(stored);
    DesCipher cipher(password, kCipherMode);
    // The length check has shown that padded equals size - 4, so the cipher stays within contents.
    if (!cipher.Decrypt(contents + kEncryptedLengthField, static_cast<unsigned int>(padded)))
        return XmlLoadStatus::kUnreadable;
    *text = contents + kEncryptedLengthField;
    *length = stored;
    return XmlLoadStatus::kLoaded;
}

bool SealEncryptedForm(unsigned char* bytes, int64_t textLength, const char* password) {
    // Rounding adds at most 23, so this margin keeps padded within int32_t too.
    if (textLength < 0 || textLength > INT32_MAX - kEncryptedUnit)
        return false;
    const int64_t padded = RoundUpToUnit(textLength);
    unsigned char* text = bytes + kEncryptedLengthField;
    // Must come before the cipher, which covers the padding as well: a text of 30 bytes gets 18
    // zeros.
    std::memset(text + textLength, 0, static_cast<size_t>(padded - textLength));
    StoreLe32(bytes, static_cast<uint32_t>(textLength));
    DesCipher cipher(password, kCipherMode);
    return cipher.Encrypt(text, static_cast<unsigned int>(padded)) != 0;
}

}  // namespace velmora
