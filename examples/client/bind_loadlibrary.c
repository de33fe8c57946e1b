/* Binding at run time, as the trading client does: LoadLibraryExA loads Velmora.dll by its full
 * path in the program's own folder (never by a bare name, which the search order could find in
 * the current folder), and GetProcAddress looks each export up by name. */
#include <stdio.h>
#include <string.h>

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

/* path receives the program's folder followed by Velmora.dll; 0 when it does not fit. */
static int DllPathBesideProgram(char* path, DWORD size) {
    static const char kName[] = "Velmora.dll";
    DWORD length = GetModuleFileNameA(NULL, path, size);
    char* slash;
    if (length == 0 || length >= size)
        return 0;
    slash = strrchr(path, '\\');
    if (slash == NULL || (DWORD)(slash + 1 - path) + sizeof kName > size)
        return 0;
    memcpy(slash + 1, kName, sizeof kName);
    return 1;
}

int BindVelmora(VelmoraApi* api) {
    char path[MAX_PATH];
    HMODULE module;
    if (!DllPathBesideProgram(path, sizeof path)) {
        fprintf(stderr, "the program's folder has too long a name\n");
        return 0;
    }
    /* The DLL's own imports are searched from its folder too. */
    module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == NULL) {
        fprintf(stderr, "cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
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
