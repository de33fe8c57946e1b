/* The example client's view of Velmora.dll: the three exports as function pointers, bound
 * either by linking against the import library (bind_linked.c) or at run time with
 * LoadLibrary and GetProcAddress (bind_loadlibrary.c). */
#ifndef VELMORA_EXAMPLE_CLIENT_H
#define VELMORA_EXAMPLE_CLIENT_H

#include "velmora/velmora.h"

typedef struct VelmoraApi {
    PFN_ProcessJYHostFromXML pProcessJYHostFromXML;
    PFN_GetWtDefInfoFromXML pGetWtDefInfoFromXML;
    PFN_GetXUserHardInfo pGetXUserHardInfo;
    void* module; /* the loaded library when bound at run time, else NULL */
} VelmoraApi;

/* Fills api with the three exports. 1 on success; 0 (with a message on stderr) when the
 * library or one of its exports is missing. */
int BindVelmora(VelmoraApi* api);

/* Lets go of what BindVelmora took. */
void UnbindVelmora(VelmoraApi* api);

#endif
