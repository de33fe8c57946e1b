/* Binding at run time, as the trading client does: LoadLibraryA finds Velmora.dll beside
 * the program (or on the search path) and GetProcAddress looks each export up by name. */
#include <stdio.h>

#include <windows.h>

#include "client.h"

/* GetProcAddress gives a FARPROC; going through a plain function type makes the cast to the
 * export's own type explicit without a warning. */
typedef void (*GenericProc)(void);

static GenericProc FindExport(HMODULE module, const char* name) {
    GenericProc proc = (GenericProc)GetProcAddress(module, name);
    if (proc == NULL)
        fprintf(stderr, "Velmora.dll has no export %s (error %lu)\n", name,
                (unsigned long)GetLastError());
    return proc;
}

int BindVelmora(VelmoraApi* api) {
    HMODULE module = LoadLibraryA("Velmora.dll");
    if (module == NULL) {
        fprintf(stderr, "cannot load Velmora.dll (error %lu)\n", (unsigned long)GetLastError());
        return 0;
    }
    api->module = module;
    api->pProcessJYHostFromXML =
        (PFN_ProcessJYHostFromXML)FindExport(module, "ProcessJYHostFromXML");
    api->pGetWtDefInfoFromXML = (PFN_GetWtDefInfoFromXML)FindExport(module, "GetWtDefInfoFromXML");
    api->pGetXUserHardInfo = (PFN_GetXUserHardInfo)FindExport(module, "GetXUserHardInfo");
    if (api->pProcessJYHostFromXML == NULL || api->pGetWtDefInfoFromXML == NULL ||
        api->pGetXUserHardInfo == NULL) {
        UnbindVelmora(api);
        return 0;
    }
    return 1;
}

void UnbindVelmora(VelmoraApi* api) {
    if (api->module != NULL) {
        FreeLibrary((HMODULE)api->module);
        api->module = NULL;
    }
}
