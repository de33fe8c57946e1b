/* A client built as MSVC builds it (clang for i686-pc-windows-msvc, linked by lld-link
 * against Velmora.lib), run under Wine: the import library resolves the three names, the
 * cdecl calls keep the stack, and the records as MSVC lays them out are the DLL's.
 *
 * It includes nothing but velmora.h and links nothing but Velmora.lib: no C runtime, so the
 * records are static (no stack probes) and texts are compared by hand. The result is the
 * exit code: 0 when every check held, else the number of the first check that failed. */
#include "velmora/velmora.h"

#include "msvc_client_paths.h" /* kSamplePath, kWritePath (generated) */

static JyHostTable g_table;
static JyHostTable g_written;
static WtDefInfo g_info;
static char g_hardInfo[VELMORA_HARDINFO_SIZE];

static int SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

static void CopyText(char* out, const char* text) {
    while ((*out++ = *text++) != '\0') {
    }
}

static int Check(void) {
    int n;

    GetWtDefInfoFromXML("mdzq", kSamplePath, &g_info, 0); /* the tag's case does not count */
    if (g_info.nAccountTypeCount != 4 || g_info.nAccountType[0] != 8 || g_info.nAccountType[3] != 0)
        return 1;
    if (g_info.bHasSecurityType0 != 1 || g_info.bHasSecurityType3 != 1 ||
        g_info.bHasSecurityType2 != 0 || g_info.bHasSecurityType100 != 1)
        return 2;
    if (g_info.nBranchCount != 4 || !SameText(g_info.szBranchId[2], "0101") ||
        !SameText(g_info.szBranchPrefix[3], "BJ") || g_info.cBranchNoPrefix[2] != 1)
        return 3;
    if (g_info.dwZJZHMaxLen != 20 || g_info.dwMaxAccountLen != 18 || g_info.cSwapCombo != 1 ||
        g_info.cVipXMB != 0 || g_info.cMustTXMM != 1 || g_info.cHasCXMode != 0)
        return 4;

    ProcessJYHostFromXML("MDZQ", kSamplePath, 1, VELMORA_SITE, &g_table, 0);
    if (g_table.nHostCount != 4 ||
        !SameText(g_table.szHostAddress[2], "trade-sz.mdzq.example.com") ||
        g_table.wHostPort[2] != 7709 || g_table.dwHostWeight[2] != 8 || g_table.nHostType[3] != 1 ||
        !SameText(g_table.szHostYybids[2], "0101,0102"))
        return 5;
    ProcessJYHostFromXML("MDZQ", kSamplePath, 1, VELMORA_VIPSITE2, &g_table, 0);
    if (g_table.nHostCount != 1 || g_table.wHostPort[0] != 9100)
        return 6;

    /* A write into a file the test removed first creates it; a weight keeps its low 16 bits. */
    g_written.nHostCount = 2;
    CopyText(g_written.szHostName[0], "first");
    CopyText(g_written.szHostAddress[0], "192.0.2.1");
    g_written.wHostPort[0] = 7708;
    g_written.dwHostWeight[0] = 70000;
    CopyText(g_written.szHostName[1], "second");
    CopyText(g_written.szHostAddress[1], "192.0.2.2");
    g_written.wHostPort[1] = 65535;
    g_written.nHostType[1] = -1;
    ProcessJYHostFromXML("TEST", kWritePath, 0, VELMORA_VIPSITE, &g_written, 0);
    ProcessJYHostFromXML("TEST", kWritePath, 1, VELMORA_VIPSITE, &g_table, 0);
    if (g_table.nHostCount != 2 || !SameText(g_table.szHostName[1], "second") ||
        g_table.dwHostWeight[0] != 4464 || g_table.wHostPort[1] != 65535 ||
        g_table.nHostType[1] != -1)
        return 7;

    n = GetXUserHardInfo(g_hardInfo, VELMORA_HARDINFO_SIZE);
    if (n < 2 || n >= VELMORA_HARDINFO_SIZE || g_hardInfo[n] != '\0')
        return 8;
    n = GetXUserHardInfo(g_hardInfo, 2); /* cut: one character and the terminator */
    if (n != 1 || g_hardInfo[1] != '\0')
        return 9;
    g_hardInfo[0] = 'x';
    if (GetXUserHardInfo(g_hardInfo, 0) != 0 || g_hardInfo[0] != 'x')
        return 10;
    return 0;
}

/* The process's entry: there is no C runtime to call main. Its result is the exit code. */
int mainCRTStartup(void) { return Check(); }
