// The modal message box of verification reports.
#ifndef VELMORA_PLATFORM_MESSAGE_BOX_H
#define VELMORA_PLATFORM_MESSAGE_BOX_H

namespace velmora {
namespace platform {

// Windows: MessageBoxA(no owner, text, "CLIBVERIFY", MB_ICONEXCLAMATION | MB_OK), returning
// when it is closed. Elsewhere: the caption and text on standard error.
void ShowVerifyMessage(const char* text);

}  // namespace platform
}  // namespace velmora

#endif
