// Shared pieces of the export fuzz targets: a scratch file per process and the checks that
// every filled record must pass whatever the document held.
#ifndef VELMORA_FUZZ_EXPORT_FUZZ_SUPPORT_H
#define VELMORA_FUZZ_EXPORT_FUZZ_SUPPORT_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "velmora/velmora.h"

namespace velmora_fuzz {

inline std::string ScratchPath() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/velmora-fuzz-" + std::to_string(getpid());
}

// Empties and removes the scratch folder when the fuzzer exits.
inline void RemoveScratchFolder() {
    const std::string path = ScratchPath();
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((path + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(path.c_str());
}

// A folder of this process's own under the temporary folder, made on first use.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string path = ScratchPath();
        if (access(path.c_str(), F_OK) != 0)
            mkdir(path.c_str(), 0700);
        std::atexit(RemoveScratchFolder);
        return path;
    }();
    return folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
}

inline bool Terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

inline bool AllZero(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Row counts in range, rows past the count zero, every text terminated in its field.
inline void CheckHostTable(const JyHostTable& t) {
    if (t.nHostCount < 0 || t.nHostCount > VELMORA_MAX_HOSTS ||
        !AllZero(t.reserved, sizeof(t.reserved)))
        __builtin_trap();
    for (int i = 0; i < VELMORA_MAX_HOSTS; ++i) {
        if (!Terminated(t.szHostName[i], 50) || !Terminated(t.szHostAddress[i], 50) ||
            !Terminated(t.szHostAreas[i], 50) || !Terminated(t.szHostYybids[i], 100))
            __builtin_trap();
        if (i >= t.nHostCount && (t.szHostName[i][0] || t.szHostAddress[i][0] || t.wHostPort[i] ||
                                  t.dwHostWeight[i] || t.nHostType[i]))
            __builtin_trap();
        if (t.dwHostWeight[i] > 65535)
            __builtin_trap();
    }
}

inline void CheckWtDefInfo(const WtDefInfo& w, int useXmb) {
    if (w.nAccountTypeCount < 0 || w.nAccountTypeCount > VELMORA_MAX_ACCOUNT_TYPES ||
        w.nBranchCount < 0 || w.nBranchCount > VELMORA_MAX_BRANCHES ||
        !AllZero(w.reserved, sizeof(w.reserved)))
        __builtin_trap();
    for (int i = 0; i < VELMORA_MAX_ACCOUNT_TYPES; ++i)
        if (!Terminated(w.szAccountPrompt[i], 32))
            __builtin_trap();
    for (int i = 0; i < 7; ++i)
        if (!Terminated(w.szSecurityPrompt[i], 40))
            __builtin_trap();
    for (int i = 0; i < VELMORA_MAX_BRANCHES; ++i)
        if (!Terminated(w.szBranchId[i], 6) || !Terminated(w.szBranchName[i], 35) ||
            !Terminated(w.szBranchPrefix[i], 30) || w.dwBranchHostType[i] > 65535)
            __builtin_trap();
    if (!Terminated(w.szAuthPassInfo, 200) || !Terminated(w.szSecurityPrompt7, 40) ||
        !Terminated(w.szSecurityPrompt100, 40) || !Terminated(w.szSecurityPrompt104, 40))
        __builtin_trap();
    if (w.dwZJZHMaxLen > 65535 || w.dwMustAccountLen > 65535 || w.dwMaxAccountLen > 65535)
        __builtin_trap();
    if (!useXmb && w.cVipXMB != 0)
        __builtin_trap();
    const uint8_t flags[] = {w.bHasSecurityType0,  w.bHasSecurityType1, w.bHasSecurityType2,
                             w.bHasSecurityType3,  w.bHasSecurityType4, w.bHasSecurityType5,
                             w.bHasSecurityType6,  w.bHasSecurityType7, w.bHasSecurityType100,
                             w.bHasSecurityType104};
    for (uint8_t flag : flags)
        if (flag > 1)
            __builtin_trap();
}

// Both reading exports on the document behind name: every host list under the tag of the
// generated seeds, the first list under a tag in other case, each record checked, and a
// second reading call that must give the same bytes.
inline void ReadAndCheck(const std::string& name, int useXmb) {
    for (char site = 0; site < 3; ++site) {
        JyHostTable table;
        std::memset(&table, 0x5A, sizeof(table));
        ProcessJYHostFromXML("QS0", name.c_str(), 1, site, &table, useXmb);
        CheckHostTable(table);
        if (site == 0) {
            JyHostTable again;
            std::memset(&again, 0xA5, sizeof(again));
            ProcessJYHostFromXML("qs0", name.c_str(), 1, site, &again, useXmb);
            if (std::memcmp(&table, &again, sizeof(table)) != 0)
                __builtin_trap();
        }
    }
    WtDefInfo info;
    std::memset(&info, 0x5A, sizeof(info));
    GetWtDefInfoFromXML("QS0", name.c_str(), &info, useXmb);
    CheckWtDefInfo(info, useXmb);
    JyHostTable other;
    ProcessJYHostFromXML("QS_A", name.c_str(), 1, 0, &other, useXmb);
    CheckHostTable(other);
}

}  // namespace velmora_fuzz

#endif
