// Both reading exports on an encrypted (".xmb") configuration document. The first byte
// chooses the form: odd takes the remaining bytes as the file itself (length field and
// units as they come); even takes them as the document text and stores it in the
// encrypted form under the document password, so the parser sees what the fuzzer wrote.
#include <vector>

#include "crypto/des_cipher.h"
#include "export_fuzz_support.h"
#include "velmora/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string name = velmora_fuzz::ScratchFolder() + "/crypt.xml";
    const std::string file = velmora_fuzz::ScratchFolder() + "/crypt.xmb";
    if (data[0] & 1) {
        velmora_fuzz::WriteFile(file, data + 1, size - 1);
    } else {
        const size_t length = size - 1;
        const size_t padded = (length + 23) / 24 * 24;
        std::vector<uint8_t> form(4 + padded, 0);
        for (size_t i = 0; i < 4; ++i)
            form[i] = static_cast<uint8_t>((length >> (8 * i)) & 0xFF);
        if (length != 0)
            std::memcpy(form.data() + 4, data + 1, length);
        velmora::DesCipher cipher(VELMORA_DOCUMENT_PASSWORD, 3);
        cipher.Encrypt(form.data() + 4, static_cast<unsigned>(padded));
        velmora_fuzz::WriteFile(file, form.data(), form.size());
    }
    velmora_fuzz::ReadAndCheck(name, 1);
    velmora_fuzz::ReadAndCheck(name, 0);  // the twin is taken because it exists
    return 0;
}
