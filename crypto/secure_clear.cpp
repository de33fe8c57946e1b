// Clearing of secrets through a volatile pointer.
#include "crypto/secure_clear.h"

namespace velmora {

void SecureClear(void* data, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size-- > 0) {
        *p++ = 0;
    }
}

}  // namespace velmora
