/* Must not compile: shows that the header's compile-time check stops the build in the
 * language mode at hand (the fallback for C89, C99 and C++98 included). */
#include "velmora/velmora.h"

VELMORA_STATIC_ASSERT(sizeof(JyHostTable) == VELMORA_JYHOSTTABLE_SIZE + 1, "expected to fail");
