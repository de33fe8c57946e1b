// Blowfish in electronic-codebook mode, enciphering only, with little-endian block halves.
#ifndef VELMORA_CRYPTO_BLOWFISH_H
#define VELMORA_CRYPTO_BLOWFISH_H

#include <cstdint>

namespace velmora {

// Each 8-byte block of a buffer is two halves read little-endian: bytes 0-3 the left half,
// bytes 4-7 the right. (Published vectors write the halves big-endian: reverse the four
// bytes of each half to compare.)
class BlowfishCipher {
public:
    // Copies the initial tables and runs SetKey. keyLength must be at least 1.
    BlowfishCipher(const unsigned char* key, short keyLength);
    ~BlowfishCipher();
    BlowfishCipher(const BlowfishCipher&) = default;
    BlowfishCipher& operator=(const BlowfishCipher&) = default;

    // Key schedule over keyLength bytes (any bytes, not a text; keys past 72 bytes use
    // their first 72). Starts again from the initial tables when a key was set before.
    // A keyLength below 1 leaves the object without a key: Encrypt then refuses.
    void SetKey(const unsigned char* key, short keyLength);

    // Enciphers one block given as its two halves, in place.
    void EncryptBlock(uint32_t* left, uint32_t* right) const;

    // Enciphers `length` bytes in place, block by block. 0, buffer untouched, without a key
    // or when length is not a multiple of 8; 1 otherwise (also for length 0).
    int Encrypt(unsigned char* buffer, unsigned int length) const;

    // The subkey array and substitution boxes, for comparing key schedules.
    const uint32_t* GetSubkeys() const { return P; }
    const uint32_t* GetSBox(int box) const { return S[box]; }

private:
    uint32_t keyed;
    uint32_t P[18];
    uint32_t S[4][256];
};

}  // namespace velmora

#endif
