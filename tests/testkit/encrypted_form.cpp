#include "testkit/encrypted_form.h"

#include <cstdint>

#include "crypto/des_cipher.h"
#include "testkit/bytes.h"

namespace velmora {
namespace testkit {

namespace {

constexpr int kMode = 3;
constexpr size_t kUnit = 24;

size_t Padded(size_t length) { return (length + kUnit - 1) / kUnit * kUnit; }

}  // namespace

std::string EncryptedFileForm(const std::string& text, const char* password) {
    std::string units = text;
    units.resize(Padded(text.size()), '\0');
    DesCipher cipher(password, kMode);
    if (!units.empty() && !cipher.Encrypt(reinterpret_cast<unsigned char*>(&units[0]),
                                          static_cast<unsigned int>(units.size())))
        return std::string();
    return LengthField(static_cast<int64_t>(text.size())) + units;
}

bool OpenEncryptedFileForm(const std::string& file, const char* password, std::string* text,
                           std::string* padding) {
    if (file.size() < 4)
        return false;
    const int32_t length = static_cast<int32_t>(Le32At(file, 0));
    if (length < 0 || file.size() != 4 + Padded(static_cast<size_t>(length)))
        return false;
    std::string units = file.substr(4);
    DesCipher cipher(password, kMode);
    if (!units.empty() && !cipher.Decrypt(reinterpret_cast<unsigned char*>(&units[0]),
                                          static_cast<unsigned int>(units.size())))
        return false;
    text->assign(units, 0, static_cast<size_t>(length));
    if (padding != nullptr)
        padding->assign(units, static_cast<size_t>(length), std::string::npos);
    return true;
}

}  // namespace testkit
}  // namespace velmora
