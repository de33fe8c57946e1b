// The login options of a classification: the attributes of "Misc"/"Option".
#ifndef VELMORA_BROKERCFG_LOGIN_OPTIONS_H
#define VELMORA_BROKERCFG_LOGIN_OPTIONS_H

#include <cstdint>

namespace velmora {

class XmlProfile;

// Every number is a 16-bit value read with ParseInteger (decimal or 0X hexadecimal, the low
// 16 bits kept) and stored as an unsigned decimal; all default to 0.
struct LoginOptions {
    uint16_t wSwapCombo;
    uint16_t wColorYzm;
    uint16_t wZJZHMaxLen;
    uint16_t wMustDigitPwd;
    uint16_t wMustAccountLen;
    uint16_t wMaxAccountLen;
    uint16_t wAqfsCombo;
    char szAuthPassInfo[200];
    uint16_t wVipXMB;
    uint16_t wMustTXMM;
    uint16_t wHasCXMode;
};

// Loads or stores by the direction of option's exchange. The last two keys go in the order
// "HasCXMode", "MustTXMM", so a new "Option" element gets its attributes in that order.
void ExchangeLoginOptions(XmlProfile& option, LoginOptions& options);

}  // namespace velmora

#endif
