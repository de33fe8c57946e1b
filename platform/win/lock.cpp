/*
 * Builds a lock on a critical section that lives in the object's own m_storage bytes; a thread
 * that holds it may enter again and has to leave as many times.
 */
#include "platform/lock.h"

#include <windows.h>

namespace velmora {
namespace platform {

static_assert(sizeof(CRITICAL_SECTION) <= 64, "Lock storage too small for a CRITICAL_SECTION");

static CRITICAL_SECTION* Section(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

Lock::Lock() { InitializeCriticalSection(Section(m_storage)); }
Lock::~Lock() { DeleteCriticalSection(Section(m_storage)); }
void Lock::Enter() { EnterCriticalSection(Section(m_storage)); }
void Lock::Leave() { LeaveCriticalSection(Section(m_storage)); }

}  // namespace platform
}  // namespace velmora
