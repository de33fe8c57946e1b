/*
 * Blowfish overwrites the caller's buffer and MD5 then reads it, so swapping the two steps would
 * change the digest.
 */
#include "crypto/watermark.h"

#include "crypto/blowfish.h"
#include "crypto/md5.h"
#include "velmora/settings.h"

namespace velmora {

// sizeof also counts the terminator, hence the - 1.
static_assert(sizeof(VELMORA_WATERMARK_KEY) - 1 == VELMORA_WATERMARK_KEY_LENGTH,
              "the watermark key is given to Blowfish as exactly its 20 characters");

void WatermarkDigest(unsigned char* text, unsigned int length, char digest[kWatermarkDigestSize]) {
    const BlowfishCipher cipher(reinterpret_cast<const unsigned char*>(VELMORA_WATERMARK_KEY),
                                VELMORA_WATERMARK_KEY_LENGTH);
    // Rounds down: 21 bytes give 16, while 7 give 0 and skip the cipher.
    const unsigned int whole = length / 8 * 8;
    if (whole > 0) {
        cipher.Encrypt(text, whole);
    }
    Md5Hex(text, length, digest);
}

}  // namespace velmora
