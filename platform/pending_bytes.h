// The bytes of a save that writes into its file in place, held in memory until the commit:
// nothing of the file changes before the whole new content is known and room for it is
// reserved. Used by ReplacementFile on both systems.
#ifndef VELMORA_PLATFORM_PENDING_BYTES_H
#define VELMORA_PLATFORM_PENDING_BYTES_H

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace platform {

class PendingBytes {
public:
    PendingBytes() : m_data(nullptr), m_size(0), m_capacity(0) {}
    ~PendingBytes() { Clear(); }
    PendingBytes(const PendingBytes&) = delete;
    PendingBytes& operator=(const PendingBytes&) = delete;

    // Appends size bytes; false when there is no memory for them (nothing is appended then).
    bool Append(const void* data, size_t size) {
        if (size > m_capacity - m_size) {
            if (size > static_cast<size_t>(-1) / 2 - m_size)
                return false;
            size_t capacity = m_capacity < 4096 ? 4096 : m_capacity;
            while (capacity - m_size < size)
                capacity *= 2;
            char* grown = static_cast<char*>(std::realloc(m_data, capacity));
            if (grown == nullptr)
                return false;
            m_data = grown;
            m_capacity = capacity;
        }
        if (size > 0)
            std::memcpy(m_data + m_size, data, size);
        m_size += size;
        return true;
    }
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    void Clear() {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    char* m_data;
    size_t m_size;
    size_t m_capacity;
};

}  // namespace platform
}  // namespace velmora

#endif
