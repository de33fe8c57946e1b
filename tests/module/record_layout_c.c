/* The caller's records seen from C: sizes and member writes, compiled as C. */
#include "record_layout_c.h"

#include "record_probes.inc"

size_t CSizeOfJyHostTable(void) { return sizeof(JyHostTable); }
size_t CSizeOfWtDefInfo(void) { return sizeof(WtDefInfo); }
void CWriteJyHostTableProbes(JyHostTable* t) { WriteJyHostTableProbes(t); }
void CWriteWtDefInfoProbes(WtDefInfo* w) { WriteWtDefInfoProbes(w); }
