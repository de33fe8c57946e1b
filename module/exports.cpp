// The library's exported functions: thin cdecl entries that hand their arguments, unchanged
// and in the same order, to the bodies that do the work.
#include "velmora/velmora.h"
