/* An example client of Velmora.dll, calling its three exports the way the trading client
 * does: it reads the three host lists and the entrust information of one broker's
 * classification, adds a host to the "Site" list when asked to, and prints the machine
 * fingerprint.
 *
 *   velmora_client FILE.xml TAG
 *   velmora_client FILE.xml TAG --add-host NAME ADDRESS PORT
 *
 * Plain C89, so it builds with old compilers too. Texts of the document are GBK and are
 * printed as they are. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client.h"

/* Bytes of a host text that the library keeps: the 50-byte columns hold at most 48 bytes and
 * a terminator, and a write takes no more. */
#define HOST_TEXT_LIMIT 48

static const char* const kSiteNames[3] = {"Site", "VipSite", "VipSite2"};

static void Usage(void) {
    fprintf(stderr,
            "usage: velmora_client FILE.xml TAG\n"
            "       velmora_client FILE.xml TAG --add-host NAME ADDRESS PORT\n");
}

/* Reads one host list into table and prints it. Gives the number of hosts. */
static int ShowHostList(const VelmoraApi* api, const char* file, const char* tag, int siteType,
                        JyHostTable* table) {
    int i;
    api->pProcessJYHostFromXML(tag, file, 1, (char)siteType, table, 0);
    printf("%s: %d host%s\n", kSiteNames[siteType], table->nHostCount,
           table->nHostCount == 1 ? "" : "s");
    for (i = 0; i < table->nHostCount; ++i) {
        printf("  %s:%u weight %lu type %ld yybids \"%s\" areas \"%s\" name \"%s\"\n",
               table->szHostAddress[i], (unsigned)table->wHostPort[i],
               (unsigned long)table->dwHostWeight[i], (long)table->nHostType[i],
               table->szHostYybids[i], table->szHostAreas[i], table->szHostName[i]);
    }
    return table->nHostCount;
}

/* Prints the entrust information. Gives 1 when the record holds anything. */
static int ShowWtDefInfo(const VelmoraApi* api, const char* file, const char* tag,
                         WtDefInfo* info) {
    int i;
    api->pGetWtDefInfoFromXML(tag, file, info, 0);
    printf("account types: %d", info->nAccountTypeCount);
    for (i = 0; i < info->nAccountTypeCount; ++i)
        printf(" %d", info->nAccountType[i]);
    printf("\nsecurity types:");
    /* The flags are laid out in the order 0, 1, 2, 5, 3, 4, 6. */
    if (info->bHasSecurityType0)
        printf(" 0");
    if (info->bHasSecurityType1)
        printf(" 1");
    if (info->bHasSecurityType2)
        printf(" 2");
    if (info->bHasSecurityType3)
        printf(" 3");
    if (info->bHasSecurityType4)
        printf(" 4");
    if (info->bHasSecurityType5)
        printf(" 5");
    if (info->bHasSecurityType6)
        printf(" 6");
    if (info->bHasSecurityType7)
        printf(" 7");
    if (info->bHasSecurityType100)
        printf(" 100");
    if (info->bHasSecurityType104)
        printf(" 104");
    printf("\nbranches: %d", info->nBranchCount);
    for (i = 0; i < info->nBranchCount; ++i)
        printf(" %s", info->szBranchId[i]);
    printf("\nlogin options: ZJZHMaxLen %lu MustAccountLen %lu MaxAccountLen %lu SwapCombo %u\n",
           (unsigned long)info->dwZJZHMaxLen, (unsigned long)info->dwMustAccountLen,
           (unsigned long)info->dwMaxAccountLen, (unsigned)info->cSwapCombo);
    return info->nAccountTypeCount > 0 || info->nBranchCount > 0 || info->dwZJZHMaxLen > 0;
}

/* Appends one host to the "Site" list and saves the document. The export reports nothing,
 * so the list is read back to see whether the write happened. Gives 0 on success. */
static int AddHost(const VelmoraApi* api, const char* file, const char* tag, const char* name,
                   const char* address, const char* portText, JyHostTable* table) {
    char* end = NULL;
    unsigned long port = strtoul(portText, &end, 10);
    int row;
    if (end == portText || *end != '\0' || port > 65535) {
        fprintf(stderr, "port %s is not a number from 0 to 65535\n", portText);
        return 1;
    }
    if (strlen(name) > HOST_TEXT_LIMIT || strlen(address) > HOST_TEXT_LIMIT) {
        fprintf(stderr, "a host name or address holds at most %d bytes\n", HOST_TEXT_LIMIT);
        return 1;
    }
    api->pProcessJYHostFromXML(tag, file, 1, VELMORA_SITE, table, 0);
    row = table->nHostCount;
    if (row >= VELMORA_MAX_HOSTS) {
        fprintf(stderr, "the list is full (%d hosts)\n", VELMORA_MAX_HOSTS);
        return 1;
    }
    /* The table was zeroed by the read, so the copies stay terminated. */
    strcpy(table->szHostName[row], name);
    strcpy(table->szHostAddress[row], address);
    table->wHostPort[row] = (velmora_uint16_t)port;
    table->dwHostWeight[row] = 1;
    table->nHostType[row] = 0;
    table->nHostCount = (velmora_int16_t)(row + 1);
    api->pProcessJYHostFromXML(tag, file, 0, VELMORA_SITE, table, 0);

    api->pProcessJYHostFromXML(tag, file, 1, VELMORA_SITE, table, 0);
    if (table->nHostCount != row + 1) {
        fprintf(stderr, "the document was not saved\n");
        return 1;
    }
    printf("saved: Site now has %d hosts\n", table->nHostCount);
    return 0;
}

int main(int argc, char** argv) {
    VelmoraApi api;
    JyHostTable* table;
    WtDefInfo* info;
    char hardInfo[VELMORA_HARDINFO_SIZE];
    int length;
    int hosts = 0;
    int found;
    int siteType;
    int result = 0;

    if (!(argc == 3 || (argc == 7 && strcmp(argv[3], "--add-host") == 0))) {
        Usage();
        return 1;
    }
    if (!BindVelmora(&api))
        return 1;
    /* The records are the caller's: 39012 and 27018 bytes. */
    table = (JyHostTable*)calloc(1, sizeof(JyHostTable));
    info = (WtDefInfo*)calloc(1, sizeof(WtDefInfo));
    if (table == NULL || info == NULL) {
        fprintf(stderr, "out of memory\n");
        free(table);
        free(info);
        UnbindVelmora(&api);
        return 1;
    }

    if (argc == 7) {
        result = AddHost(&api, argv[1], argv[2], argv[4], argv[5], argv[6], table);
    } else {
        for (siteType = VELMORA_SITE; siteType <= VELMORA_VIPSITE2; ++siteType)
            hosts += ShowHostList(&api, argv[1], argv[2], siteType, table);
        found = ShowWtDefInfo(&api, argv[1], argv[2], info);
        length = api.pGetXUserHardInfo(hardInfo, (int)sizeof hardInfo);
        printf("fingerprint (%d characters): %s\n", length, hardInfo);
        if (hosts == 0 && !found) {
            fprintf(stderr, "%s: no classification \"%s\", or it is empty\n", argv[1], argv[2]);
            result = 2;
        }
    }

    free(table);
    free(info);
    UnbindVelmora(&api);
    return result;
}
