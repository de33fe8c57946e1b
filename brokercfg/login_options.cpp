/*
 * Runs one list of calls for both loading and saving the login options, so key names, field sizes
 * and defaults cannot drift apart between the two directions.
 */
#include "brokercfg/login_options.h"

#include "litexml/xml_profile.h"

namespace velmora {

void ExchangeLoginOptions(XmlProfile& option, LoginOptions& options) {
    ExchangeShort(&option, "SwapCombo", &options.wSwapCombo, 0);
    ExchangeShort(&option, "ColorYzm", &options.wColorYzm, 0);
    ExchangeShort(&option, "ZJZHMaxLen", &options.wZJZHMaxLen, 0);
    ExchangeShort(&option, "MustDigitPwd", &options.wMustDigitPwd, 0);
    ExchangeShort(&option, "MustAccountLen", &options.wMustAccountLen, 0);
    ExchangeShort(&option, "MaxAccountLen", &options.wMaxAccountLen, 0);
    ExchangeShort(&option, "AqfsCombo", &options.wAqfsCombo, 0);
    // sizeof gives the full 200 bytes only while the member is an array; behind a pointer it would
    // give the pointer's size.
    ExchangeString(&option, "AuthPassInfo", options.szAuthPassInfo,
                   static_cast<int>(sizeof(options.szAuthPassInfo)), "");
    ExchangeShort(&option, "VipXMB", &options.wVipXMB, 0);
    // These two go in the other order than the members: a new element keeps this order.
    ExchangeShort(&option, "HasCXMode", &options.wHasCXMode, 0);
    ExchangeShort(&option, "MustTXMM", &options.wMustTXMM, 0);
}

}  // namespace velmora
