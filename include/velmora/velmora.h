/*
 * Velmora: the public interface of Velmora.dll (and libvelmora.so).
 *
 * Three cdecl functions, bound by name:
 *   ProcessJYHostFromXML  reads or writes one trading host list of a classification
 *   GetWtDefInfoFromXML   reads the account types, security types, branches and login options
 *   GetXUserHardInfo      writes the one-line machine fingerprint
 *
 * The two records are byte-packed, little-endian, fixed size, owned by the caller.
 * Texts are zero-terminated GBK (code page 936) bytes inside their fields.
 */
#ifndef VELMORA_VELMORA_H
#define VELMORA_VELMORA_H

#include <stddef.h>
#include <stdint.h>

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

#define VELMORA_MAX_HOSTS 150
#define VELMORA_MAX_ACCOUNT_TYPES 100
#define VELMORA_MAX_BRANCHES 300

#pragma pack(push, 1)

/* One host list of one classification, in columns of 150 rows: 39012 bytes. */
typedef struct JyHostTable {
    int16_t  nHostCount;                 /* rows in use, 0 to 150 */
    uint8_t  reserved[10];               /* zeroed when filled, ignored when read */
    char     szHostName[150][50];        /* "Name" */
    char     szHostAddress[150][50];     /* "Address" */
    uint16_t wHostPort[150];             /* "Port" */
    uint32_t dwHostWeight[150];          /* "Weight", 0 to 65535 */
    char     szHostAreas[150][50];       /* "areas" */
    int32_t  nHostType[150];             /* "HostType" */
    char     szHostYybids[150][100];     /* "yybids" */
} JyHostTable;

/* Account types, security types, branches and login options of one classification: 27018 bytes.
 * The seven flags at 3402..3408 are in the order of types 0, 1, 2, 5, 3, 4, 6; the prompts
 * that follow them in the order 0 to 6. Both orders are part of the interface. */
typedef struct WtDefInfo {
    int16_t  nAccountTypeCount;          /* 0 to 100 */
    int16_t  nAccountType[100];          /* "AccountType" */
    char     szAccountPrompt[100][32];   /* "Prompt" */
    uint8_t  bHasSecurityType0;
    uint8_t  bHasSecurityType1;
    uint8_t  bHasSecurityType2;
    uint8_t  bHasSecurityType5;
    uint8_t  bHasSecurityType3;
    uint8_t  bHasSecurityType4;
    uint8_t  bHasSecurityType6;
    char     szSecurityPrompt[7][40];    /* types 0, 1, 2, 3, 4, 5, 6 in this order */
    int16_t  nBranchCount;               /* 0 to 300 */
    char     szBranchId[300][6];         /* "ID" */
    char     szBranchName[300][35];      /* "Name" */
    uint8_t  cBranchNoPrefix[300];       /* "NoPrefix" */
    char     szBranchPrefix[300][30];    /* "Prefix" */
    uint32_t dwBranchHostType[300];      /* "HostType", 0 to 65535 */
    uint8_t  cSwapCombo;
    uint8_t  cColorYzm;
    uint32_t dwZJZHMaxLen;
    uint8_t  cMustDigitPwd;
    uint32_t dwMustAccountLen;
    uint32_t dwMaxAccountLen;
    uint8_t  cAqfsCombo;
    char     szAuthPassInfo[200];
    uint8_t  bHasSecurityType7;
    char     szSecurityPrompt7[40];
    uint8_t  cAccountHostType[100];      /* "HostType" of the account type */
    uint8_t  reserved[85];               /* zeroed, never written otherwise */
    uint8_t  bHasSecurityType100;
    char     szSecurityPrompt100[40];
    uint8_t  bHasSecurityType104;
    char     szSecurityPrompt104[40];
    uint8_t  cVipXMB;
    uint8_t  cMustTXMM;
    uint8_t  cHasCXMode;
} WtDefInfo;

#pragma pack(pop)

/* Compile-time layout checks, valid in C and C++. */
#if defined(__cplusplus)
#  define VELMORA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define VELMORA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#  define VELMORA_SA_CAT2(a, b) a##b
#  define VELMORA_SA_CAT(a, b) VELMORA_SA_CAT2(a, b)
#  define VELMORA_STATIC_ASSERT(cond, msg) \
     typedef char VELMORA_SA_CAT(velmora_static_assert_, __LINE__)[(cond) ? 1 : -1]
#endif
#define VELMORA_CHECK_OFFSET(type, field, off) \
    VELMORA_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must be at offset " #off)

VELMORA_STATIC_ASSERT(sizeof(JyHostTable) == 39012, "JyHostTable must be 39012 bytes");
VELMORA_CHECK_OFFSET(JyHostTable, nHostCount, 0);
VELMORA_CHECK_OFFSET(JyHostTable, reserved, 2);
VELMORA_CHECK_OFFSET(JyHostTable, szHostName, 12);
VELMORA_CHECK_OFFSET(JyHostTable, szHostAddress, 7512);
VELMORA_CHECK_OFFSET(JyHostTable, wHostPort, 15012);
VELMORA_CHECK_OFFSET(JyHostTable, dwHostWeight, 15312);
VELMORA_CHECK_OFFSET(JyHostTable, szHostAreas, 15912);
VELMORA_CHECK_OFFSET(JyHostTable, nHostType, 23412);
VELMORA_CHECK_OFFSET(JyHostTable, szHostYybids, 24012);

VELMORA_STATIC_ASSERT(sizeof(WtDefInfo) == 27018, "WtDefInfo must be 27018 bytes");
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

/* The configuration exports work on the document pszFileName, a ".xml" name, or its encrypted
 * ".xmb" twin when that file exists; bUseXmb nonzero takes the twin without testing that it
 * exists. The classification is the first whose "QsTag" equals pszQsTag, ignoring ASCII case.
 * Neither export returns a result: what the caller sees is its record or the file. */

/* One host list: nSiteType 2 chooses "VipSite2", 1 "VipSite", any other value "Site".
 * bRead nonzero: zeroes *pHostTable and copies the list into it, each text cut to its column.
 * bRead zero: replaces the list with the table's rows and saves the document; a missing
 * classification is added, a missing file is created, and a file that does not load is left
 * as it is. */
VELMORA_API void VELMORA_CALL ProcessJYHostFromXML(const char* pszQsTag, const char* pszFileName,
                                                   int bRead, char nSiteType,
                                                   JyHostTable* pHostTable, int bUseXmb);

/* Zeroes *pWtDefInfo, then fills it from the classification; it stays zero when the document
 * or the classification is not found. */
VELMORA_API void VELMORA_CALL GetWtDefInfoFromXML(const char* pszQsTag, const char* pszFileName,
                                                  WtDefInfo* pWtDefInfo, int bUseXmb);

/* Writes "processor*count;signature;serials" into buffer (size bytes, always terminated when
 * size >= 1) and returns the length written. */
VELMORA_API int VELMORA_CALL GetXUserHardInfo(char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_VELMORA_H */
