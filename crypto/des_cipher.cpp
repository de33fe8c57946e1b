// DesCipher: the key derived from a password, the modes and their units, and the switch of
// the key tables between the two directions.
#include "crypto/des_cipher.h"

#include <cstring>

#include "crypto/secure_clear.h"
#include "velmora/settings.h"

namespace velmora {

namespace {

// Initial value of the key derivation.
const unsigned char kDerivationSeed[24] = {
    0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
    0x76, 0x54, 0x32, 0x10, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67,
};

const char kDefaultPassword[] = VELMORA_CIPHER_DEFAULT_PASSWORD;

// Scratch copy of a password: at most 259 characters and a terminator.
const int kPasswordScratchSize = 260;

}  // namespace

DesCipher::DesCipher(const char* password, int mode)
    : m_nMode(mode),
      m_wDirection(kDirectionEncrypt),
      m_key(),
      m_firstTable(),
      m_secondTable(),
      m_thirdTable() {
    char scratch[kPasswordScratchSize];
    std::memset(scratch, 0, sizeof scratch);
    const char* source = password != nullptr ? password : kDefaultPassword;
    for (int i = 0; i < kPasswordScratchSize - 1 && source[i] != '\0'; ++i) {
        scratch[i] = source[i];
    }

    switch (m_nMode) {
    case 0:
    case 1: DeriveKey8(scratch, m_key); break;
    case 2: DeriveKey16(scratch, m_key); break;
    default: DeriveKey24(scratch, m_key); break;
    }
    SecureClear(scratch, sizeof scratch);
    BuildKeyTables(kDirectionEncrypt);
}

DesCipher::~DesCipher() {
    SecureClear(m_key, sizeof m_key);
    SecureClear(m_firstTable, sizeof m_firstTable);
    SecureClear(m_secondTable, sizeof m_secondTable);
    SecureClear(m_thirdTable, sizeof m_thirdTable);
}

unsigned int DesCipher::GetUnitSize() const {
    switch (m_nMode) {
    case 0:
    case 1: return 8;
    case 2: return 16;
    default: return 24;
    }
}

void DesCipher::DeriveKey8(char* password, unsigned char* key) { DeriveKey(password, key, 8); }

void DesCipher::DeriveKey16(char* password, unsigned char* key) { DeriveKey(password, key, 16); }

void DesCipher::DeriveKey24(char* password, unsigned char* key) { DeriveKey(password, key, 24); }

// The key starts as the first `size` bytes of the seed; each step folds in the next `size`
// password characters (top bit cleared) from key byte 0 on and enciphers the key with the
// seed's tables. An empty password still takes one step. The tables are put back as they
// were, and every password character taken is overwritten with zero.
void DesCipher::DeriveKey(char* password, unsigned char* key, int size) {
    uint32_t saved[kSaveAreaWords];
    SaveKeyTables(saved);
    if (size == 24) {
        ScheduleKey3(kDerivationSeed, kDirectionEncrypt);
    } else {
        ScheduleKey2(kDerivationSeed, kDirectionEncrypt);
    }
    std::memcpy(key, kDerivationSeed, static_cast<size_t>(size));

    char* next = password;
    do {
        for (int i = 0; i < size && *next != '\0'; ++i, ++next) {
            key[i] ^= static_cast<unsigned char>(*next & 0x7F);
            *next = '\0';
        }
        if (size == 8) {
            CipherBlock8x3(key, key);
        } else if (size == 16) {
            CipherUnit16(key, key);
        } else {
            CipherUnit24(key, key);
        }
    } while (*next != '\0');

    RestoreKeyTables(saved);
    SecureClear(saved, sizeof saved);
}

void DesCipher::BuildKeyTables(int direction) {
    switch (m_nMode) {
    case 0:
    case 1: ScheduleKey1(m_key, direction); break;
    case 2: ScheduleKey2(m_key, direction); break;
    default: ScheduleKey3(m_key, direction); break;
    }
}

int DesCipher::Encrypt(unsigned char* buffer, unsigned int length) {
    return Process(kDirectionEncrypt, buffer, length);
}

int DesCipher::Decrypt(unsigned char* buffer, unsigned int length) {
    return Process(kDirectionDecrypt, buffer, length);
}

int DesCipher::Process(int direction, unsigned char* buffer, unsigned int length) {
    if (direction != m_wDirection) {
        m_wDirection = static_cast<uint16_t>(direction);
        BuildKeyTables(direction);
    }
    const unsigned int unit = GetUnitSize();
    if (length % unit != 0) {
        return 0;
    }
    if (length == 0) {
        return 1;
    }
    if (buffer == nullptr) {
        return 0;
    }
    TransformUnits(buffer, length / unit);
    return 1;
}

}  // namespace velmora
