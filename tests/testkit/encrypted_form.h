// The encrypted document file form made and opened by hand, for tests that check it byte for
// byte or make one the library would not: a 32-bit little-endian length L, then the L bytes
// of text padded with zeros to whole 24-byte units, enciphered by triple DES (DesCipher,
// mode 3) under a password. In vm_testkit_encrypted, which links the cipher.
#ifndef VELMORA_TESTS_TESTKIT_ENCRYPTED_FORM_H
#define VELMORA_TESTS_TESTKIT_ENCRYPTED_FORM_H

#include <string>

namespace velmora {
namespace testkit {

// The file of text under password; "" when the cipher refuses.
std::string EncryptedFileForm(const std::string& text, const char* password);

// Opens file under password: false when it is shorter than the length field, the length is
// negative or the units do not fit it. *text gets the L deciphered bytes, *padding the rest
// of the units (null: not wanted).
bool OpenEncryptedFileForm(const std::string& file, const char* password, std::string* text,
                           std::string* padding);

}  // namespace testkit
}  // namespace velmora

#endif
