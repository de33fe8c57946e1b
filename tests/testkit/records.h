// The caller's records of the exports (velmora/velmora.h) as tests fill and read them.
#ifndef VELMORA_TESTS_TESTKIT_RECORDS_H
#define VELMORA_TESTS_TESTKIT_RECORDS_H

#include <cstddef>
#include <memory>
#include <string>

#include "velmora/velmora.h"

namespace velmora {
namespace testkit {

// A record on the heap (they are tens of kilobytes) with every byte set to fill.
std::unique_ptr<JyHostTable> NewHostTable(unsigned char fill = 0);
std::unique_ptr<WtDefInfo> NewWtDefInfo(unsigned char fill = 0);

// Copies text into a field of size bytes exactly as given: zeros behind it, cut at the end of
// the field, and no terminator when it fills the field.
void PutField(char* field, size_t size, const std::string& text);

// A field of a packed record by value: gtest's comparisons take their arguments by reference,
// which a packed field can't bind to.
template <typename T>
T ByValue(T value) {
    return value;
}

}  // namespace testkit
}  // namespace velmora

#endif
