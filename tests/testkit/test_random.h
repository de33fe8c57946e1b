// A small deterministic generator of test data, the same on every platform.
#ifndef VELMORA_TESTS_TESTKIT_TEST_RANDOM_H
#define VELMORA_TESTS_TESTKIT_TEST_RANDOM_H

#include <cstddef>
#include <vector>

namespace velmora {
namespace testkit {

// xorshift32 from a seed.
class TestRandom {
public:
    explicit TestRandom(unsigned int seed) : m_state(seed * 2654435761u + 1u) {}
    unsigned int Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    unsigned char Byte() { return static_cast<unsigned char>(Next() >> 24); }
    void Fill(unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            data[i] = Byte();
    }
    std::vector<unsigned char> Bytes(size_t size) {
        std::vector<unsigned char> v(size);
        Fill(v.data(), size);
        return v;
    }

private:
    unsigned int m_state;
};

}  // namespace testkit
}  // namespace velmora

#endif
