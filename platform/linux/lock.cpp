/*
 * Keeps a pthread mutex inside the Lock's own bytes, so lock.h needs no pthread.h; the constructor
 * initializes it and the other methods reinterpret those same bytes.
 */
#include "platform/lock.h"

#include <pthread.h>

namespace velmora {
namespace platform {

static_assert(sizeof(pthread_mutex_t) <= 64, "Lock storage too small for a pthread_mutex_t");

static pthread_mutex_t* Mutex(unsigned char* storage) {
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

Lock::Lock() { pthread_mutex_init(Mutex(m_storage), nullptr); }
Lock::~Lock() { pthread_mutex_destroy(Mutex(m_storage)); }
void Lock::Enter() { pthread_mutex_lock(Mutex(m_storage)); }
void Lock::Leave() { pthread_mutex_unlock(Mutex(m_storage)); }

}  // namespace platform
}  // namespace velmora
