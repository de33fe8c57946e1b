#include "brokercfg/classification_block.h"

#include <cstring>

#include "crypto/secure_clear.h"

namespace velmora {

ClassificationBlock::ClassificationBlock() {
    std::memset(szClassificationName, 0, sizeof(szClassificationName));
    std::memset(szQsTag, 0, sizeof(szQsTag));
    std::memset(&options, 0, sizeof(options));
}

// The lists clear their records as they release them; the block's own texts and options are
// cleared too, as they may come from a deciphered document.
ClassificationBlock::~ClassificationBlock() {
    SecureClear(szClassificationName, sizeof(szClassificationName));
    SecureClear(szQsTag, sizeof(szQsTag));
    SecureClear(&options, sizeof(options));
    listSite.RemoveAll();
    listVipSite.RemoveAll();
    listVipSite2.RemoveAll();
    listLoginMode.RemoveAll();
    listSecurityMode.RemoveAll();
    listBranch.RemoveAll();
}

}  // namespace velmora
