/* The record probes as compiled by the C compiler. */
#ifndef VELMORA_TESTS_MODULE_RECORD_LAYOUT_C_H
#define VELMORA_TESTS_MODULE_RECORD_LAYOUT_C_H

#include <stddef.h>

#include "velmora/velmora.h"

#ifdef __cplusplus
extern "C" {
#endif

size_t CSizeOfJyHostTable(void);
size_t CSizeOfWtDefInfo(void);
void CWriteJyHostTableProbes(JyHostTable* t);
void CWriteWtDefInfoProbes(WtDefInfo* w);

#ifdef __cplusplus
}
#endif

#endif
