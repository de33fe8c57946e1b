// The modal message box of verification reports.
#ifndef VELMORA_PLATFORM_MESSAGE_BOX_H
#define VELMORA_PLATFORM_MESSAGE_BOX_H

namespace velmora {
namespace platform {

// Windows: MessageBoxA(no owner, text, "CLIBVERIFY", MB_ICONEXCLAMATION | MB_OK), returning
// when it is closed. Elsewhere: the caption and text on standard error. It has the shape of
// a verify reporter (context is not used): the exports and the tool install it on the
// calling thread for the time of each call.
void ShowVerifyMessage(void* context, const char* text);

}  // namespace platform
}  // namespace velmora

#endif
