/*
 * Starts a classification with empty texts and zeroed options, leaving its six lists to their own
 * constructors, and empties those lists again on destruction.
 */
#include "brokercfg/classification_block.h"

#include <cstring>

namespace velmora {

ClassificationBlock::ClassificationBlock() {
    std::memset(szClassificationName, 0, sizeof(szClassificationName));
    std::memset(szQsTag, 0, sizeof(szQsTag));
    std::memset(&options, 0, sizeof(options));
}

ClassificationBlock::~ClassificationBlock() {
    listSite.RemoveAll();
    listVipSite.RemoveAll();
    listVipSite2.RemoveAll();
    listLoginMode.RemoveAll();
    listSecurityMode.RemoveAll();
    listBranch.RemoveAll();
}

}  // namespace velmora
