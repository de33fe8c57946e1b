// A lock between threads: a critical section on Windows, a mutex elsewhere. A thread must
// not enter it again while it holds it: a critical section would let it, a mutex would not.
#ifndef VELMORA_PLATFORM_LOCK_H
#define VELMORA_PLATFORM_LOCK_H

namespace velmora {
namespace platform {

class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Enter();
    void Leave();

private:
    // Room for a CRITICAL_SECTION or a pthread_mutex_t; the implementation checks the size.
    alignas(8) unsigned char m_storage[64];
};

// Holds a lock for the life of a scope.
class LockGuard {
public:
    explicit LockGuard(Lock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~LockGuard() { m_lock.Leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& m_lock;
};

}  // namespace platform
}  // namespace velmora

#endif
