/* Binding through the import library: the linker resolved the three names (Velmora.lib with
 * MSVC, libVelmora.dll.a with mingw-w64, libvelmora.so on Linux), and Windows loads
 * Velmora.dll with the program. */
#include "client.h"

int BindVelmora(VelmoraApi* api) {
    api->pProcessJYHostFromXML = ProcessJYHostFromXML;
    api->pGetWtDefInfoFromXML = GetWtDefInfoFromXML;
    api->pGetXUserHardInfo = GetXUserHardInfo;
    api->module = NULL;
    return 1;
}

void UnbindVelmora(VelmoraApi* api) { api->module = NULL; }
