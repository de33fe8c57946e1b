/*
 * Makes heap records filled with one byte value and writes text into fixed-size fields.
 */
#include "testkit/records.h"

#include <cstring>

namespace velmora {
namespace testkit {

std::unique_ptr<JyHostTable> NewHostTable(unsigned char fill) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), fill, sizeof(JyHostTable));
    return table;
}

std::unique_ptr<WtDefInfo> NewWtDefInfo(unsigned char fill) {
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    std::memset(info.get(), fill, sizeof(WtDefInfo));
    return info;
}

void PutField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    // Copies the smaller of the two sizes, so "abc" in a field of 8 copies 3 bytes and leaves 5
    // zeros.
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

}  // namespace testkit
}  // namespace velmora
