/*
 * velmora.h: the interface of Velmora.dll (libvelmora.so in the Linux build).
 *
 * Three functions, exported by name, all cdecl (arguments pushed last to first, removed by the
 * caller):
 *   ProcessJYHostFromXML  reads or writes one trading host list of a classification
 *   GetWtDefInfoFromXML   reads the account types, security types, branches and login options
 *   GetXUserHardInfo      writes the one-line machine fingerprint
 *
 * This header is plain C89 and compiles as C89, C99, C11, C++98 and later, with MSVC from
 * Visual C++ 2008 on, mingw-w64, gcc and clang.
 *
 * Records. JyHostTable (39012 bytes) and WtDefInfo (27018 bytes) are byte-packed (no padding
 * anywhere), little-endian and owned by the caller. Each field's comment gives its offset and
 * width in bytes. Texts are GBK (code page 936) bytes, terminated by a zero byte inside their
 * field; limits count bytes, so a double-byte character that straddles a limit is cut in two.
 * Arrays of texts are row-major: row i of szHostName starts 50 * i bytes into the column.
 * The layout checks at the end of the record section stop the compile when a compiler or a
 * packing option would give other offsets.
 *
 * Paths. pszFileName is in the process's ANSI code page (936 on a Chinese system), as for the
 * Windows "A" file functions, not UTF-8. A name ending in ".xml" (any
 * case) is replaced by its encrypted twin ending in ".xmb" when bUseXmb is nonzero or when
 * that file exists.
 *
 * Threads. The library keeps no state and takes no lock of its own: each call builds what it
 * needs on the calling thread and frees it before it returns, so any number of threads may
 * call any of the functions at once, in any order. Calls share nothing but files: two writes
 * of one document at the same time, or a read during a write, are not coordinated (one of two
 * simultaneous updates is lost). A client that writes from several threads or processes
 * serialises its own writes of a document.
 *
 * Results. The configuration functions return nothing and report nothing: what the caller
 * sees is the content of its record or of the file. Reading a missing file or classification
 * gives a zeroed record. GetLastError() after a call means nothing: the library makes many
 * system calls, some of which fail by design (a probe of the ".xmb" twin, a drive that is not
 * there), and sets no error code of its own.
 *
 * Writes that do not happen. A write (ProcessJYHostFromXML with bRead zero) saves nothing, and
 * leaves the file byte for byte as it was, when a tag or the file name is NULL, when the file
 * is there but does not load (wrong password, not a document, not a regular file) or holds
 * bytes after a NUL that ends its text, when memory runs out, or when the save fails: the file
 * or its folder is read-only or denied, the disk is full, or another process holds the file
 * open without sharing it. Nothing tells the caller; read the list back to know.
 *
 * NULL arguments. A NULL tag or file name reads as "not found" (a zeroed record) and writes
 * nothing; a NULL record or table pointer makes the call do nothing; GetXUserHardInfo with a
 * NULL buffer returns 0.
 *
 * Path length. File names are taken as the Windows "A" functions take them: up to 259 bytes
 * (MAX_PATH less the terminator). A longer name reads as a missing file and is never written.
 *
 * "CLIBVERIFY" message box. A broken internal condition (a block allocation that failed, which
 * in practice means memory ran out) is reported in a modal message box captioned
 * "CLIBVERIFY", after which the call goes on and fails cleanly. The box blocks the calling
 * thread until someone closes it, so a client whose thread must never wait (a window's thread,
 * a service) makes its calls from a worker thread. Caller input never shows the box.
 *
 * Fingerprint and elevation. GetXUserHardInfo reads drive serial numbers with ATA IDENTIFY
 * first, which needs administrator rights; a normal process falls back to the storage
 * descriptor of the drive. The two may give different serial texts for one drive, so the
 * fingerprint of an elevated process may differ from that of a normal one on the same machine.
 * Compare fingerprints taken at the same elevation.
 *
 * Loading. Load the DLL by its full path (LoadLibraryExA(path, NULL,
 * LOAD_WITH_ALTERED_SEARCH_PATH), or LoadLibraryExA("Velmora.dll", NULL,
 * LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32) where KB2533623 or
 * Windows 8 is there), never by a bare name from a folder others can write. Velmora.dll itself
 * imports only system DLLs (KERNEL32, USER32, ADVAPI32, msvcrt). It needs Windows Vista or
 * later (its PE header says 6.0).
 *
 * Version. velmora/version.h, included below, gives VELMORA_VERSION_MAJOR, _MINOR, _PATCH and
 * VELMORA_VERSION_STRING of this header. The DLL's version resource holds the same version:
 * FileVersion "MAJOR.MINOR.PATCH" and FILEVERSION MAJOR,MINOR,PATCH,BUILD (GetFileVersionInfoA
 * and VerQueryValueA on the loaded module's path, see the client guide).
 *
 * VELMORA_STATIC. Defined by Velmora's own static build (its tests and tool link the library
 * code directly); it drops __declspec(dllimport). A client of Velmora.dll never defines it.
 */
#ifndef VELMORA_VELMORA_H
#define VELMORA_VELMORA_H

#include <stddef.h> /* offsetof, for the layout checks */

#include "velmora/version.h"

/* Fixed-width integers. Visual C++ before 2010 has no <stdint.h>; there the types are the
 * ones that its later <stdint.h> gives the same names (short is 16 bits, int 32 bits on
 * every Windows target), and the checks below confirm the widths. */
/* clang-format off */
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef unsigned char  velmora_uint8_t;
typedef short          velmora_int16_t;
typedef unsigned short velmora_uint16_t;
typedef int            velmora_int32_t;
typedef unsigned int   velmora_uint32_t;
#else
#  include <stdint.h>
typedef uint8_t  velmora_uint8_t;
typedef int16_t  velmora_int16_t;
typedef uint16_t velmora_uint16_t;
typedef int32_t  velmora_int32_t;
typedef uint32_t velmora_uint32_t;
#endif

#if defined(_WIN32)
#  define VELMORA_CALL __cdecl
#  if defined(VELMORA_BUILDING) || defined(VELMORA_STATIC)
#    define VELMORA_API
#  else
#    define VELMORA_API __declspec(dllimport)
#  endif
#else
#  define VELMORA_CALL
#  if defined(__GNUC__)
#    define VELMORA_API __attribute__((visibility("default")))
#  else
#    define VELMORA_API
#  endif
#endif
/* clang-format on */

/* Rows of the record arrays. */
#define VELMORA_MAX_HOSTS 150
#define VELMORA_MAX_ACCOUNT_TYPES 100
#define VELMORA_MAX_BRANCHES 300

/* Record sizes in bytes, for callers that lay the records out themselves. */
#define VELMORA_JYHOSTTABLE_SIZE 39012
#define VELMORA_WTDEFINFO_SIZE 27018

/* nSiteType of ProcessJYHostFromXML: the host list it works on. Any other value is "Site". */
#define VELMORA_SITE 0     /* "Site" */
#define VELMORA_VIPSITE 1  /* "VipSite" */
#define VELMORA_VIPSITE2 2 /* "VipSite2" */

/* A fingerprint buffer of this size holds the longest fingerprint text (779 characters, three
 * fields of at most 259 and two separators) with its terminator, so it is never cut. */
#define VELMORA_HARDINFO_SIZE 780

#pragma pack(push, 1)

/* One host list of one classification, in columns of 150 rows: 39012 bytes.
 * Read (bRead nonzero): the whole table is zeroed, then the first 150 hosts of the list are
 * copied in document order, each text cut to its limit below.
 * Write (bRead zero): rows 0 to nHostCount - 1 replace the list; nHostCount 0 or negative
 * empties it, and a count over 150 takes 150 rows. Texts are taken up to the same limits,
 * and every written host gets "TradVer" "NO". The table is not changed. */
/* clang-format off */
typedef struct JyHostTable {
    velmora_int16_t  nHostCount;            /* @0, 2: rows in use, 0 to 150 */
    velmora_uint8_t  reserved[10];          /* @2, 10: zeroed by a read, ignored by a write */
    char             szHostName[150][50];   /* @12, 150 x 50: "Name", at most 48 bytes + 0 */
    char             szHostAddress[150][50];/* @7512, 150 x 50: "Address", at most 48 bytes + 0 */
    velmora_uint16_t wHostPort[150];        /* @15012, 150 x 2: "Port" */
    velmora_uint32_t dwHostWeight[150];     /* @15312, 150 x 4: "Weight", 0 to 65535; a write
                                               stores the low 16 bits (70000 becomes 4464) */
    char             szHostAreas[150][50];  /* @15912, 150 x 50: "areas", at most 48 bytes + 0 */
    velmora_int32_t  nHostType[150];        /* @23412, 150 x 4: "HostType" */
    char             szHostYybids[150][100];/* @24012, 150 x 100: "yybids", at most 99 bytes + 0 */
} JyHostTable;
/* clang-format on */

/* Account types, security types, branches and login options of one classification: 27018
 * bytes, only ever written by the library. It is zeroed first and stays all zero when the
 * document or the classification is not found. The seven flags at 3402..3408 are in the
 * order of types 0, 1, 2, 5, 3, 4, 6; the seven prompts that follow them in the order 0 to 6.
 * Both orders are part of the interface. A flag byte is 0 or 1. Numbers that the document
 * holds wider than their field keep their low bits. */
/* clang-format off */
typedef struct WtDefInfo {
    velmora_int16_t  nAccountTypeCount;         /* @0, 2: account types in use, 0 to 100 */
    velmora_int16_t  nAccountType[100];         /* @2, 100 x 2: "AccountType", low 16 bits */
    char             szAccountPrompt[100][32];  /* @202, 100 x 32: "Prompt", at most 31 bytes + 0 */
    velmora_uint8_t  bHasSecurityType0;         /* @3402, 1: flag, type 0 present */
    velmora_uint8_t  bHasSecurityType1;         /* @3403, 1: flag, type 1 present */
    velmora_uint8_t  bHasSecurityType2;         /* @3404, 1: flag, type 2 present */
    velmora_uint8_t  bHasSecurityType5;         /* @3405, 1: flag, type 5 present */
    velmora_uint8_t  bHasSecurityType3;         /* @3406, 1: flag, type 3 present */
    velmora_uint8_t  bHasSecurityType4;         /* @3407, 1: flag, type 4 present */
    velmora_uint8_t  bHasSecurityType6;         /* @3408, 1: flag, type 6 present */
    char             szSecurityPrompt[7][40];   /* @3409, 7 x 40: prompts of types 0, 1, 2, 3, 4,
                                                   5, 6 in this order, at most 39 bytes + 0 */
    velmora_int16_t  nBranchCount;              /* @3689, 2: branches in use, 0 to 300 */
    char             szBranchId[300][6];        /* @3691, 300 x 6: "ID", at most 5 bytes + 0 */
    char             szBranchName[300][35];     /* @5491, 300 x 35: "Name", at most 34 bytes + 0 */
    velmora_uint8_t  cBranchNoPrefix[300];      /* @15991, 300 x 1: "NoPrefix", low 8 bits */
    char             szBranchPrefix[300][30];   /* @16291, 300 x 30: "Prefix", at most 29 bytes + 0 */
    velmora_uint32_t dwBranchHostType[300];     /* @25291, 300 x 4: "HostType", 0 to 65535 */
    velmora_uint8_t  cSwapCombo;                /* @26491, 1: option "SwapCombo", low 8 bits */
    velmora_uint8_t  cColorYzm;                 /* @26492, 1: option "ColorYzm", low 8 bits */
    velmora_uint32_t dwZJZHMaxLen;              /* @26493, 4: option "ZJZHMaxLen", 0 to 65535 */
    velmora_uint8_t  cMustDigitPwd;             /* @26497, 1: option "MustDigitPwd", low 8 bits */
    velmora_uint32_t dwMustAccountLen;          /* @26498, 4: option "MustAccountLen", 0 to 65535 */
    velmora_uint32_t dwMaxAccountLen;           /* @26502, 4: option "MaxAccountLen", 0 to 65535 */
    velmora_uint8_t  cAqfsCombo;                /* @26506, 1: option "AqfsCombo", low 8 bits */
    char             szAuthPassInfo[200];       /* @26507, 200: option "AuthPassInfo", at most
                                                   199 bytes + 0 */
    velmora_uint8_t  bHasSecurityType7;         /* @26707, 1: flag, type 7 present */
    char             szSecurityPrompt7[40];     /* @26708, 40: prompt of type 7, at most 39 bytes + 0 */
    velmora_uint8_t  cAccountHostType[100];     /* @26748, 100 x 1: "HostType" of the account
                                                   type, low 8 bits */
    velmora_uint8_t  reserved[85];              /* @26848, 85: zeroed, never written otherwise */
    velmora_uint8_t  bHasSecurityType100;       /* @26933, 1: flag, type 100 present */
    char             szSecurityPrompt100[40];   /* @26934, 40: prompt of type 100, at most 39 bytes + 0 */
    velmora_uint8_t  bHasSecurityType104;       /* @26974, 1: flag, type 104 present */
    char             szSecurityPrompt104[40];   /* @26975, 40: prompt of type 104, at most 39 bytes + 0 */
    velmora_uint8_t  cVipXMB;                   /* @27015, 1: option "VipXMB", low 8 bits; 0
                                                   unless the call's bUseXmb is nonzero */
    velmora_uint8_t  cMustTXMM;                 /* @27016, 1: option "MustTXMM", low 8 bits */
    velmora_uint8_t  cHasCXMode;                /* @27017, 1: option "HasCXMode", low 8 bits */
} WtDefInfo;
/* clang-format on */

#pragma pack(pop)

/* Compile-time checks. C11 and C++11 have their own; before them (C89, C99, C++98 and Visual
 * C++ before 2010) an array type of size -1 stops the compile, and msg shows in the error
 * only as part of the failing line. */
/* clang-format off */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#  define VELMORA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define VELMORA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#  define VELMORA_SA_CAT2(a, b) a##b
#  define VELMORA_SA_CAT(a, b) VELMORA_SA_CAT2(a, b)
#  define VELMORA_STATIC_ASSERT(cond, msg) \
     typedef char VELMORA_SA_CAT(velmora_static_assert_line_, __LINE__)[(cond) ? 1 : -1]
#endif
#define VELMORA_CHECK_OFFSET(type, field, off) \
    VELMORA_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must be at offset " #off)
/* clang-format on */

VELMORA_STATIC_ASSERT(sizeof(velmora_uint8_t) == 1 && sizeof(velmora_int16_t) == 2 &&
                          sizeof(velmora_uint16_t) == 2 && sizeof(velmora_int32_t) == 4 &&
                          sizeof(velmora_uint32_t) == 4,
                      "fixed-width integers must have their widths");

VELMORA_STATIC_ASSERT(sizeof(JyHostTable) == VELMORA_JYHOSTTABLE_SIZE,
                      "JyHostTable must be 39012 bytes");
VELMORA_CHECK_OFFSET(JyHostTable, nHostCount, 0);
VELMORA_CHECK_OFFSET(JyHostTable, reserved, 2);
VELMORA_CHECK_OFFSET(JyHostTable, szHostName, 12);
VELMORA_CHECK_OFFSET(JyHostTable, szHostAddress, 7512);
VELMORA_CHECK_OFFSET(JyHostTable, wHostPort, 15012);
VELMORA_CHECK_OFFSET(JyHostTable, dwHostWeight, 15312);
VELMORA_CHECK_OFFSET(JyHostTable, szHostAreas, 15912);
VELMORA_CHECK_OFFSET(JyHostTable, nHostType, 23412);
VELMORA_CHECK_OFFSET(JyHostTable, szHostYybids, 24012);

VELMORA_STATIC_ASSERT(sizeof(WtDefInfo) == VELMORA_WTDEFINFO_SIZE, "WtDefInfo must be 27018 bytes");
VELMORA_CHECK_OFFSET(WtDefInfo, nAccountTypeCount, 0);
VELMORA_CHECK_OFFSET(WtDefInfo, nAccountType, 2);
VELMORA_CHECK_OFFSET(WtDefInfo, szAccountPrompt, 202);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType0, 3402);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType1, 3403);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType2, 3404);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType5, 3405);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType3, 3406);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType4, 3407);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType6, 3408);
VELMORA_CHECK_OFFSET(WtDefInfo, szSecurityPrompt, 3409);
VELMORA_CHECK_OFFSET(WtDefInfo, nBranchCount, 3689);
VELMORA_CHECK_OFFSET(WtDefInfo, szBranchId, 3691);
VELMORA_CHECK_OFFSET(WtDefInfo, szBranchName, 5491);
VELMORA_CHECK_OFFSET(WtDefInfo, cBranchNoPrefix, 15991);
VELMORA_CHECK_OFFSET(WtDefInfo, szBranchPrefix, 16291);
VELMORA_CHECK_OFFSET(WtDefInfo, dwBranchHostType, 25291);
VELMORA_CHECK_OFFSET(WtDefInfo, cSwapCombo, 26491);
VELMORA_CHECK_OFFSET(WtDefInfo, cColorYzm, 26492);
VELMORA_CHECK_OFFSET(WtDefInfo, dwZJZHMaxLen, 26493);
VELMORA_CHECK_OFFSET(WtDefInfo, cMustDigitPwd, 26497);
VELMORA_CHECK_OFFSET(WtDefInfo, dwMustAccountLen, 26498);
VELMORA_CHECK_OFFSET(WtDefInfo, dwMaxAccountLen, 26502);
VELMORA_CHECK_OFFSET(WtDefInfo, cAqfsCombo, 26506);
VELMORA_CHECK_OFFSET(WtDefInfo, szAuthPassInfo, 26507);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType7, 26707);
VELMORA_CHECK_OFFSET(WtDefInfo, szSecurityPrompt7, 26708);
VELMORA_CHECK_OFFSET(WtDefInfo, cAccountHostType, 26748);
VELMORA_CHECK_OFFSET(WtDefInfo, reserved, 26848);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType100, 26933);
VELMORA_CHECK_OFFSET(WtDefInfo, szSecurityPrompt100, 26934);
VELMORA_CHECK_OFFSET(WtDefInfo, bHasSecurityType104, 26974);
VELMORA_CHECK_OFFSET(WtDefInfo, szSecurityPrompt104, 26975);
VELMORA_CHECK_OFFSET(WtDefInfo, cVipXMB, 27015);
VELMORA_CHECK_OFFSET(WtDefInfo, cMustTXMM, 27016);
VELMORA_CHECK_OFFSET(WtDefInfo, cHasCXMode, 27017);

#ifdef __cplusplus
extern "C" {
#endif

/* Reads or writes one host list of the classification whose "QsTag" equals pszQsTag, ignoring
 * the case of ASCII letters. nSiteType chooses the list (VELMORA_SITE, VELMORA_VIPSITE,
 * VELMORA_VIPSITE2). bRead nonzero fills *pHostTable from the document; bRead zero replaces
 * the list with the table's rows and saves the document: a missing classification is added,
 * a missing file is created, and a file that is there but does not load is left as it is.
 * The file is replaced in one step, so it is never left half written. */
VELMORA_API void VELMORA_CALL ProcessJYHostFromXML(const char* pszQsTag, const char* pszFileName,
                                                   int bRead, char nSiteType,
                                                   JyHostTable* pHostTable, int bUseXmb);

/* Zeroes *pWtDefInfo, then fills it from the classification tagged pszQsTag (ASCII case
 * ignored); it stays zero when the document or the classification is not found. */
VELMORA_API void VELMORA_CALL GetWtDefInfoFromXML(const char* pszQsTag, const char* pszFileName,
                                                  WtDefInfo* pWtDefInfo, int bUseXmb);

/* Writes "processor*count;signature;serials" into buffer: at most size - 1 characters and a
 * terminator, so a buffer of VELMORA_HARDINFO_SIZE bytes always holds the whole text. Returns
 * the number of characters written (size - 1 when the text was cut). size 0 or negative, or a
 * null buffer, writes nothing and returns 0. Every call probes the machine again. */
VELMORA_API int VELMORA_CALL GetXUserHardInfo(char* buffer, int size);

#ifdef __cplusplus
}
#endif

/* The three functions as pointers, for callers that bind them at run time:
 *   PFN_GetXUserHardInfo pGetXUserHardInfo =
 *       (PFN_GetXUserHardInfo)GetProcAddress(module, "GetXUserHardInfo"); */
/* clang-format off */
typedef void (VELMORA_CALL *PFN_ProcessJYHostFromXML)(const char* pszQsTag,
                                                      const char* pszFileName, int bRead,
                                                      char nSiteType, JyHostTable* pHostTable,
                                                      int bUseXmb);
typedef void (VELMORA_CALL *PFN_GetWtDefInfoFromXML)(const char* pszQsTag,
                                                     const char* pszFileName,
                                                     WtDefInfo* pWtDefInfo, int bUseXmb);
typedef int (VELMORA_CALL *PFN_GetXUserHardInfo)(char* buffer, int size);
/* clang-format on */

#endif /* VELMORA_VELMORA_H */
