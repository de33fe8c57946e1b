/*
 * Writes the report to standard error and flushes it at once; null text prints as empty.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace velmora {
namespace platform {

void ShowVerifyMessage(void* /*context*/, const char* text) {
    std::fprintf(stderr, "CLIBVERIFY: %s\n", text ? text : "");
    std::fflush(stderr);
}

}  // namespace platform
}  // namespace velmora
