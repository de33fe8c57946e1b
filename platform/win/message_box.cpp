#include "platform/message_box.h"

#include <windows.h>

namespace velmora {
namespace platform {

void ShowVerifyMessage(void* /*context*/, const char* text) {
    MessageBoxA(nullptr, text, "CLIBVERIFY", MB_ICONEXCLAMATION | MB_OK);  // style 0x30
}

}  // namespace platform
}  // namespace velmora
