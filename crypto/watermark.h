// The digest of the document watermark: the whole 8-byte blocks of a text enciphered with
// Blowfish under the library's watermark key, and the MD5 of the result as 32 hexadecimal
// digits. The text itself (the canonical text of a tree) is made by the XML library.
#ifndef VELMORA_CRYPTO_WATERMARK_H
#define VELMORA_CRYPTO_WATERMARK_H

namespace velmora {

// 32 lower-case hexadecimal digits and a terminator.
constexpr int kWatermarkDigestSize = 33;

// Enciphers the first length / 8 * 8 bytes of text in place (the last length % 8 bytes stay
// plain), then writes the MD5 of all length bytes, enciphered blocks and plain tail, into
// digest. text may be null when length is 0. Stored watermarks depend on exactly this.
void WatermarkDigest(unsigned char* text, unsigned int length, char digest[kWatermarkDigestSize]);

}  // namespace velmora

#endif
