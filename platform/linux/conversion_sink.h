// The output of a code-page conversion of the Linux layer: units or bytes written while
// there is room and counted always, with the limit of a result.
#ifndef VELMORA_PLATFORM_LINUX_CONVERSION_SINK_H
#define VELMORA_PLATFORM_LINUX_CONVERSION_SINK_H

#include <cstdint>
#include <cstring>

namespace velmora {
namespace platform {
namespace conversion {

constexpr int64_t kMaxResult = 0x7FFFFFFF;

// Collects converted units (or bytes): writes them while there is room, counts them always.
// A sink without capacity only counts; one whose capacity is exceeded fails.
template <typename Unit>
class Sink {
public:
    Sink(Unit* out, int capacity) : m_out(out), m_capacity(out != nullptr ? capacity : 0) {}

    void Put(Unit unit) {
        if (m_capacity > 0) {
            if (m_count >= m_capacity) {
                m_overflow = true;
                return;
            }
            m_out[m_count] = unit;
        }
        ++m_count;
    }

    // count units at once: the same as count calls of Put.
    void PutRun(const Unit* units, int64_t count) {
        if (m_capacity > 0) {
            if (m_count + count > m_capacity) {
                m_overflow = true;
                return;
            }
            std::memcpy(m_out + m_count, units, static_cast<size_t>(count) * sizeof(Unit));
        }
        m_count += count;
    }

    bool Failed() const { return m_overflow || m_count > kMaxResult; }
    int Result() const { return Failed() ? 0 : static_cast<int>(m_count); }

private:
    Unit* m_out;
    int64_t m_capacity;
    int64_t m_count = 0;
    bool m_overflow = false;
};

using WideSink = Sink<char16_t>;
using ByteSink = Sink<char>;

}  // namespace conversion
}  // namespace platform
}  // namespace velmora

#endif
