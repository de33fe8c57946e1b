// The library's exported functions: thin cdecl entries that hand their arguments, unchanged
// and in the same order, to the bodies that do the work, with the operating system's
// services (platform::DefaultServices()) that everything below them uses. For the time of
// each call, verify reports of the calling thread go to the platform's "CLIBVERIFY" message
// box.
#include "velmora/velmora.h"

#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "hardware/fingerprint.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "support/verify.h"

extern "C" VELMORA_API int VELMORA_CALL GetXUserHardInfo(char* buffer, int size) {
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
    return velmora::GetXUserHardInfo(buffer, size, velmora::platform::DefaultServices());
}

extern "C" VELMORA_API void VELMORA_CALL GetWtDefInfoFromXML(const char* pszQsTag,
                                                             const char* pszFileName,
                                                             WtDefInfo* pWtDefInfo, int bUseXmb) {
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
    velmora::ReadWtDefInfo(pszQsTag, pszFileName, pWtDefInfo, bUseXmb,
                           velmora::platform::DefaultServices());
}

extern "C" VELMORA_API void VELMORA_CALL ProcessJYHostFromXML(const char* pszQsTag,
                                                              const char* pszFileName, int bRead,
                                                              char nSiteType,
                                                              JyHostTable* pHostTable,
                                                              int bUseXmb) {
    const velmora::ScopedVerifyReporter reporter(&velmora::platform::ShowVerifyMessage, nullptr);
    velmora::ExchangeHostTable(pszQsTag, pszFileName, bRead, nSiteType, pHostTable, bUseXmb,
                               velmora::platform::DefaultServices());
}
