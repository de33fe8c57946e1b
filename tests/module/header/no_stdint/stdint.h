/* Stands in for <stdint.h> in the check of Visual C++ 2008 mode, which has none: the header
 * must use its own fallback there and never include this. */
#error "velmora.h included <stdint.h> in a Visual C++ mode that has none"
