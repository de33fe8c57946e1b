// DES and triple DES on byte buffers, in place, under a key derived from a text password.
#ifndef VELMORA_CRYPTO_DES_CIPHER_H
#define VELMORA_CRYPTO_DES_CIPHER_H

#include <cstdint>

namespace velmora {

// One password, one mode, any number of Encrypt and Decrypt calls.
//
// Modes (any number other than 0, 1 and 2, negative ones included, works as mode 3):
//   0  8-byte units,  DES under an 8-byte key
//   1  8-byte units,  three passes with the first key table and two all-zero schedules,
//      which cancel: the same bytes as mode 0
//   2  16-byte units, K1, K2 backward, K1, with word exchanges between the passes
//   3  24-byte units, K1, K2 backward, K3, with word exchanges between the passes
// Units are transformed one by one: no chaining, no initial value, no padding.
//
// The engine operations are public so that the three-pass arrangements can be checked
// pass by pass; `direction` is 0 for enciphering, 1 for deciphering.
class DesCipher {
public:
    enum { kDirectionEncrypt = 0, kDirectionDecrypt = 1 };
    enum { kKeyTableWords = 32, kSaveAreaWords = 3 * kKeyTableWords };

    // Derives the key from the password (null: the library's default password) and builds
    // the key tables for enciphering. Passwords are cut to 259 characters.
    DesCipher(const char* password, int mode);
    // Clears the key and the key tables.
    ~DesCipher();
    DesCipher(const DesCipher&) = default;
    DesCipher& operator=(const DesCipher&) = default;

    // Transform `length` bytes in place. 1 on success; 0, buffer unchanged, when length
    // is not a multiple of the mode's unit size (8, 8, 16 or 24), or buffer is null with a
    // length above 0. Length 0 gives 1.
    int Encrypt(unsigned char* buffer, unsigned int length);
    int Decrypt(unsigned char* buffer, unsigned int length);

    int GetMode() const { return m_nMode; }
    // Unit size of the mode in bytes: 8, 16 or 24.
    unsigned int GetUnitSize() const;

    // Key schedules into the first, second and third tables. ScheduleKey1 fills the first
    // table only. Enciphering, ScheduleKey2 (K1, K2) gives K1 forward, K2 backward, K1
    // forward, and ScheduleKey3 (K1, K2, K3) K1 forward, K2 backward, K3 forward;
    // deciphering runs the chains in reverse: K1 backward, K2 forward, K1 backward, and
    // K3 backward, K2 forward, K1 backward.
    void ScheduleKey1(const unsigned char* key8, int direction);
    void ScheduleKey2(const unsigned char* key16, int direction);
    void ScheduleKey3(const unsigned char* key24, int direction);

    // Copy the first, second and third tables, in that order, to or from 96 words.
    void SaveKeyTables(uint32_t* saveArea) const;
    void RestoreKeyTables(const uint32_t* saveArea);

    // Block transforms; input and output may be the same memory.
    void CipherBlock8(const unsigned char* in, unsigned char* out) const;    // first table
    void CipherBlock8x3(const unsigned char* in, unsigned char* out) const;  // three tables
    void CipherUnit16(const unsigned char* in, unsigned char* out) const;
    void CipherUnit24(const unsigned char* in, unsigned char* out) const;

private:
    // Key derivation from the scratch copy of a password, which is zeroed as it is used.
    void DeriveKey8(char* password, unsigned char* key);
    void DeriveKey16(char* password, unsigned char* key);
    void DeriveKey24(char* password, unsigned char* key);
    void DeriveKey(char* password, unsigned char* key, int size);
    // Builds the tables of the stored key for `direction` with the mode's schedule.
    void BuildKeyTables(int direction);
    // Common body of Encrypt (direction 0) and Decrypt (direction 1).
    int Process(int direction, unsigned char* buffer, unsigned int length);
    // Applies the mode's unit transform to `units` consecutive units in place.
    void TransformUnits(unsigned char* buffer, unsigned int units) const;

    int32_t m_nMode;
    uint16_t m_wDirection;
    unsigned char m_key[24];
    uint32_t m_firstTable[kKeyTableWords];
    uint32_t m_secondTable[kKeyTableWords];
    uint32_t m_thirdTable[kKeyTableWords];
};

}  // namespace velmora

#endif
