// The encrypted document file (the ".xmb" form): a 32-bit little-endian length L, then the
// text and zero padding to a multiple of 24 bytes, all enciphered in place by DesCipher in
// mode 3 under the document's password. The form is read and written here and nowhere else;
// the document's LoadFile and SaveFile, the velmora tool and the benchmarks all use it.
#ifndef VELMORA_LITEXML_ENCRYPTED_FORM_H
#define VELMORA_LITEXML_ENCRYPTED_FORM_H

#include <cstdint>

#include "litexml/xml_status.h"

namespace velmora {

constexpr int64_t kEncryptedLengthField = 4;
constexpr int64_t kEncryptedUnit = 24;

// The size of the file that holds a text of textLength bytes: the length field and the text
// rounded up to whole units.
int64_t EncryptedFormSize(int64_t textLength);

// Whether size bytes starting with contents have the encrypted form's length: the remainder
// 4 when divided by 24, and a stored length that fills exactly the units behind it. Does not
// decipher anything, so it cannot tell a wrong password.
bool HasEncryptedFormLength(const unsigned char* contents, int64_t size);

// Deciphers the size bytes of an encrypted file in place under password: kLoaded with the
// text's place (contents + 4) in *text and its length in *length, or kWrongEncryptedLength
// when the lengths do not fit the form. The padding is deciphered too; the caller clears it
// with the rest.
XmlLoadStatus OpenEncryptedForm(unsigned char* contents, int64_t size, const char* password,
                                unsigned char** text, int* length);

// Makes the encrypted form in place of a text of textLength bytes that lies at
// bytes + kEncryptedLengthField, in a buffer of at least EncryptedFormSize(textLength) bytes:
// zero padding, the length field, then the cipher. false when the text is too long for the
// length field or the cipher failed.
bool SealEncryptedForm(unsigned char* bytes, int64_t textLength, const char* password);

}  // namespace velmora

#endif
