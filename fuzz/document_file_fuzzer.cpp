// Loading encrypted document files. The first byte chooses the input's form: odd, the rest
// is a whole file image (length field and enciphered units) as it may lie on disk; even,
// the rest is a document text that is enciphered into a proper image first, with a length
// field that may disagree with it, so that the loader's length rules and the document
// loading behind the cipher are both reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/des_cipher.h"
#include "litexml/xml_document.h"

namespace {

const char kPassword[] = "fuzz-password";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const bool rawImage = (data[0] & 1) != 0;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    std::vector<unsigned char> image;
    if (rawImage) {
        image.assign(body, body + bodySize);
    } else {
        const size_t padded = (bodySize + 23) / 24 * 24;
        image.assign(4 + padded, 0);
        std::memcpy(image.data() + 4, body, bodySize);
        // Bits 1..2 of the first byte: the true length, or one off either way.
        int64_t length = static_cast<int64_t>(bodySize);
        if (data[0] & 2)
            length += (data[0] & 4) ? 1 : -1;
        const uint32_t field = static_cast<uint32_t>(length);
        for (int i = 0; i < 4; ++i)
            image[static_cast<size_t>(i)] = static_cast<unsigned char>(field >> (8 * i));
        velmora::DesCipher cipher(kPassword, 3);
        cipher.Encrypt(image.data() + 4, static_cast<unsigned int>(padded));
    }
    // One byte more, as LoadFile reads into: an empty image still has a buffer.
    image.push_back(0);
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    const int64_t fileSize = static_cast<int64_t>(image.size()) - 1;
    doc.LoadFileContents(image.data(), fileSize, kPassword);
    return 0;
}
