/* Reads the version resource of each file named on the command line, as a client reads that of
 * the Velmora.dll it loaded, and compares it with the version macros of the headers it was
 * compiled with: FileVersion and ProductVersion must be VELMORA_VERSION_STRING, FILEVERSION and
 * PRODUCTVERSION must start with major, minor and patch. Prints "FILE VERSION build N" for
 * each; exits 1 at the first file that disagrees or has no version resource.
 * scripts/check-sdk.sh builds it against the unpacked release package and runs it under Wine. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "velmora/velmora.h"

static const char* Text(const void* info, const char* name) {
    char path[96];
    void* value = NULL;
    UINT length = 0;
    /* Language 2052 (Chinese, PRC), code page 1200 (UTF-16): the one translation. */
    sprintf(path, "\\StringFileInfo\\080404b0\\%s", name);
    if (!VerQueryValueA(info, path, &value, &length) || value == NULL)
        return "";
    return (const char*)value;
}

static int Check(const char* file) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &handle);
    void* info;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixedLength = 0;
    int ok = 1;
    if (size == 0) {
        printf("%s: no version resource (error %lu)\n", file, (unsigned long)GetLastError());
        return 0;
    }
    info = malloc(size);
    if (info == NULL || !GetFileVersionInfoA(file, 0, size, info) ||
        !VerQueryValueA(info, "\\", (void**)&fixed, &fixedLength) || fixed == NULL) {
        printf("%s: version resource unreadable\n", file);
        free(info);
        return 0;
    }
    if (strcmp(Text(info, "FileVersion"), VELMORA_VERSION_STRING) != 0 ||
        strcmp(Text(info, "ProductVersion"), VELMORA_VERSION_STRING) != 0) {
        printf("%s: FileVersion \"%s\", ProductVersion \"%s\"; the header says \"%s\"\n", file,
               Text(info, "FileVersion"), Text(info, "ProductVersion"), VELMORA_VERSION_STRING);
        ok = 0;
    }
    if (HIWORD(fixed->dwFileVersionMS) != VELMORA_VERSION_MAJOR ||
        LOWORD(fixed->dwFileVersionMS) != VELMORA_VERSION_MINOR ||
        HIWORD(fixed->dwFileVersionLS) != VELMORA_VERSION_PATCH ||
        fixed->dwProductVersionMS != fixed->dwFileVersionMS ||
        fixed->dwProductVersionLS != fixed->dwFileVersionLS) {
        printf("%s: FILEVERSION %u.%u.%u.%u, PRODUCTVERSION %u.%u.%u.%u; the header says %s\n",
               file, HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
               HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
               HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
               HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS),
               VELMORA_VERSION_STRING);
        ok = 0;
    }
    if (ok)
        printf("%s %s build %u\n", file, Text(info, "FileVersion"), LOWORD(fixed->dwFileVersionLS));
    free(info);
    return ok;
}

int main(int argc, char** argv) {
    int i;
    for (i = 1; i < argc; ++i) {
        if (!Check(argv[i]))
            return 1;
    }
    return argc > 1 ? 0 : 2;
}
