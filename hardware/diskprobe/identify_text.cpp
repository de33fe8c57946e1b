// IDENTIFY words as texts, and the record they fill.
#include <cstring>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

char* IdentifyWordsToText(const uint32_t words[256], int first, int last, char* out) {
    out[0] = '\0';
    if (first < 0 || last >= kIdentifyWords || last < first)
        return out;
    int position = 0;
    for (int i = first; i <= last; ++i) {
        out[position++] = static_cast<char>((words[i] >> 8) & 0xFF);
        out[position++] = static_cast<char>(words[i] & 0xFF);
    }
    out[position] = '\0';
    // Drives pad their texts with blanks; the first character always stays.
    for (int i = static_cast<int>(std::strlen(out)) - 1; i > 0 && IsWhiteSpace(out[i]); --i)
        out[i] = '\0';
    return out;
}

void StoreIdentifyData(const uint32_t words[256], DiskInfo* pDiskInfo) {
    if (!pDiskInfo)
        return;
    char serial[kIdentifyTextBufferSize] = {};
    char model[kIdentifyTextBufferSize] = {};
    char revision[kIdentifyTextBufferSize] = {};
    IdentifyWordsToText(words, kIdentifySerialFirstWord, kIdentifySerialLastWord, serial);
    IdentifyWordsToText(words, kIdentifyModelFirstWord, kIdentifyModelLastWord, model);
    IdentifyWordsToText(words, kIdentifyRevisionFirstWord, kIdentifyRevisionLastWord, revision);

    // The first serial found stays.
    if (pDiskInfo->szSerial[0] != '\0')
        return;
    // Serials padded with leading blanks show a character at the twentieth place.
    if (!IsAsciiAlnum(serial[0]) && !IsAsciiAlnum(serial[19]))
        return;
    BoundedCopy(pDiskInfo->szSerial, kDiskTextSize, serial);
    BoundedCopy(pDiskInfo->szModel, kDiskTextSize, model);
    BoundedCopy(pDiskInfo->szRevision, kDiskTextSize, revision);
    TrimSpaces(pDiskInfo->szSerial);
    TrimSpaces(pDiskInfo->szModel);
    TrimSpaces(pDiskInfo->szRevision);
}

}  // namespace velmora
