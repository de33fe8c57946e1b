// Private to platform/win: the gate between the library's reads of a file and the rename that
// commits a save of it. Windows does not rename a file over one that is open, and readers
// that follow each other closely keep a file open nearly all the time, so a save would wait
// for a gap that never comes. A read holds the gate from its open to its close, a save holds
// it for its rename: the rename then meets no reader of this library (in any process of the
// session), and a reader meets the old file or the new one.
//
// The gate is a named mutex of the session, named from the file's full path (ASCII case
// folded), made and closed by each use: no state is kept between calls. Nothing waits on it
// for longer than the time given; a gate that can't be had or made is simply not held, and
// the caller goes on as without it.
#ifndef VELMORA_PLATFORM_WIN_SAVE_GATE_H
#define VELMORA_PLATFORM_WIN_SAVE_GATE_H

#include <cstdint>

namespace velmora {
namespace platform {
namespace win {

// Waits up to milliseconds for the gate of path; the held gate, or 0 when it is not held.
intptr_t EnterSaveGate(const char* path, unsigned long milliseconds);
// Lets a gate that EnterSaveGate gave go, on the thread that entered it; 0 is ignored.
void LeaveSaveGate(intptr_t gate);

}  // namespace win
}  // namespace platform
}  // namespace velmora

#endif
