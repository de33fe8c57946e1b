// The library's exported functions: thin cdecl entries that hand their arguments, unchanged
// and in the same order, to the bodies that do the work.
#include "velmora/velmora.h"

#include "hardware/fingerprint.h"

extern "C" VELMORA_API int VELMORA_CALL GetXUserHardInfo(char* buffer, int size) {
    return velmora::GetXUserHardInfo(buffer, size);
}
