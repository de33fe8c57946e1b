// The exchanges of the section records and the login options with their elements: defaults
// on load, every key stored in order, texts cut to their fields, and how numbers are read
// (decimal, hexadecimal, the low 16 bits) and stored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "brokercfg/login_options.h"
#include "brokercfg/records.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"

namespace velmora {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// An "ITEM" element with the given attributes under the root of doc.
XmlNode* MakeItem(XmlDocument& doc, const Attributes& attributes) {
    // LoadThenStore calls this twice on one document and needs a separate element the second time,
    // since attributes left from the source would spoil the comparison.
    XmlNode* node =
        doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddAlways | kXmlAddDefault);
    for (const auto& a : attributes)
        doc.SetAttribute(node, a.first.c_str(), a.second.c_str());
    return node;
}

// The attributes of node as "name=value" joined by ";", in stored order.
std::string AttributeText(XmlDocument& doc, XmlNode* node) {
    std::string text;
    for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr; a = doc.GetNextAttribute(a)) {
        if (!text.empty())
            text += ";";
        // Name and value must both be non-null here, as each is turned into a std::string.
        text += std::string(doc.GetAttributeName(a)) + "=" + doc.GetAttributeValue(a);
    }
    return text;
}

// Loads a record from an element with attributes, then stores it into a new element and
// gives that element's attributes.
template <typename Record>
std::string LoadThenStore(const Attributes& attributes, Record& record,
                          void (*exchange)(XmlProfile&, Record&)) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ProfileExchange px(&doc, 1, 0);
    XmlProfile source(&px, MakeItem(doc, attributes));
    record = Record();
    exchange(source, record);
    // Both profiles point to px, so the switch must come after the load and before the second
    // exchange.
    px.SetLoading(0);
    XmlNode* target = MakeItem(doc, {});
    XmlProfile stored(&px, target);
    // The store runs on a copy because exchange takes a non-const reference; the caller's record
    // keeps exactly what the load produced.
    Record copy = record;
    exchange(stored, copy);
    return AttributeText(doc, target);
}

TEST(HostRecordExchangeTest, LoadsWithDefaultsAndStoresEveryKeyInOrder) {
    // The attributes are the input; the four numbers are what the load must leave in the record,
    // and stored is the full text of the new element.
    struct Case {
        Attributes attributes;
        uint16_t port;
        uint16_t weight;
        int32_t tradVer;
        int32_t hostType;
        const char* stored;
    };
    // clang-format off
    const Case kCases[] = {
        {{}, 7708, 0, 1, 0,
         "Name=;Address=;Port=7708;Weight=0;TradVer=YES;HostType=0;yybids=;areas="},
        {{{"Port", "0x1E1C"}, {"HostType", "0x10"}}, 7708, 0, 1, 0,
         "Name=;Address=;Port=7708;Weight=0;TradVer=YES;HostType=0;yybids=;areas="},
        {{{"areas", "sh"}, {"Name", "n"}, {"Port", "70000"}, {"Weight", "65535"}, {"TradVer", "no"},
          {"HostType", "-5"}, {"Extra", "dropped"}},
         4464, 65535, 0, -5,
         "Name=n;Address=;Port=4464;Weight=65535;TradVer=NO;HostType=-5;yybids=;areas=sh"},
        {{{"TradVer", "true"}, {"HostType", "12abc"}, {"Weight", " 0x10 "}}, 7708, 16, 1, 12,
         "Name=;Address=;Port=7708;Weight=16;TradVer=YES;HostType=12;yybids=;areas="},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        HostRecord record;
        // Port and Weight accept hex, so 0x1E1C gives 7708 and " 0x10 " gives 16, while HostType
        // is decimal and stops at the first non-digit: "0x10" gives 0, "12abc" gives 12. Port
        // 70000 wraps to 4464. The output follows the order of the exchange, not that of the
        // source, and the unknown key Extra is not carried over.
        EXPECT_EQ(c.stored, LoadThenStore(c.attributes, record, &ExchangeHostRecord));
        EXPECT_EQ(c.port, record.wPort);
        EXPECT_EQ(c.weight, record.wWeight);
        EXPECT_EQ(c.tradVer, record.bTradVer);
        EXPECT_EQ(c.hostType, record.lHostType);
    }
}

TEST(HostRecordExchangeTest, TextsAreCutToTheirFields) {
    HostRecord record;
    const std::string stored = LoadThenStore({{"Name", std::string(70, 'n')},
                                              {"yybids", std::string(120, 'y')},
                                              {"areas", std::string(60, 'a')}},
                                             record, &ExchangeHostRecord);
    // Each length is the field size less one byte for the terminator.
    EXPECT_EQ(std::string(63, 'n'), record.szName);
    EXPECT_EQ(std::string(99, 'y'), record.szYybids);
    EXPECT_EQ(std::string(49, 'a'), record.szAreas);
    // The stored text is the cut one, so a load followed by a store shortens an overlong value in
    // the XML for good.
    EXPECT_NE(std::string::npos, stored.find("Name=" + std::string(63, 'n') + ";"));
}

TEST(BranchRecordExchangeTest, IdAndPrefixAreCutAndNumbersReadHex) {
    BranchRecord record;
    const std::string stored = LoadThenStore({{"ID", "SH0001"},
                                              {"Name", "b"},
                                              {"NoPrefix", "0x1"},
                                              {"HostType", "-1"},
                                              {"Prefix", std::string(40, 'p')}},
                                             record, &ExchangeBranchRecord);
    // Five characters fit, so the sixth, "1", is dropped and the store writes SH000 as well.
    EXPECT_STREQ("SH000", record.szId);
    EXPECT_EQ(std::string(29, 'p'), record.szPrefix);
    EXPECT_EQ(1, record.wNoPrefix);
    // -1 is kept as its low 16 bits and written back as 65535, unlike the signed HostType of a
    // host record, where -5 stays -5.
    EXPECT_EQ(65535, record.wHostType);
    EXPECT_EQ("ID=SH000;AutoFill=;Name=b;NoPrefix=1;HostType=65535;Prefix=" + std::string(29, 'p'),
              stored);
}

TEST(AccountAndSecurityRecordExchangeTest, NumbersAreDecimalAndHostTypeStaysText) {
    AccountTypeRecord account;
    EXPECT_EQ("AccountType=0;Prompt=p;HostType=abc",
              LoadThenStore({{"HostType", "abc"}, {"Prompt", "p"}, {"AccountType", "0x10"}},
                            account, &ExchangeAccountTypeRecord));
    // Decimal parsing stops at the x of "0x10" and leaves 0, whereas HostType is not parsed at all
    // and "abc" survives the round trip.
    EXPECT_EQ(0, account.lAccountType);
    EXPECT_STREQ("abc", account.szHostType);

    SecurityTypeRecord security;
    EXPECT_EQ("SecurityType=0;Prompt=", LoadThenStore({}, security, &ExchangeSecurityTypeRecord));
    EXPECT_EQ(0, security.lSecurityType);
    EXPECT_STREQ("", security.szPrompt);
    EXPECT_EQ("SecurityType=-104;Prompt=q",
              LoadThenStore({{"SecurityType", "-104"}, {"Prompt", "q"}}, security,
                            &ExchangeSecurityTypeRecord));
}

TEST(LoginOptionsExchangeTest, MissingElementsGiveZerosAndAStoreCreatesThem) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    XmlNode* item = MakeItem(doc, {});
    ProfileExchange px(&doc, 1, 0);
    XmlProfile profile(&px, item);
    LoginOptions options;
    // With the fields dirtied, the all-zero result below proves that a load assigns them even
    // though no element exists.
    std::memset(&options, 0x7F, sizeof(options));
    XmlProfile option = profile.GetChild("Misc", 2).GetChild("Option", 2);
    // While loading, a missing child gives a profile without a node, and that profile can still be
    // passed on to GetChild and to the exchange.
    EXPECT_EQ(nullptr, option.GetNode());
    ExchangeLoginOptions(option, options);
    const LoginOptions zero = {};
    EXPECT_EQ(0, std::memcmp(&zero, &options, sizeof(options)));
    EXPECT_EQ(nullptr, doc.GetFirstChild(item));  // loading created nothing

    px.SetLoading(0);
    // The same call in storing mode creates both Misc and Option, so the direction must be set
    // before the path is walked.
    XmlProfile created = profile.GetChild("Misc", 2).GetChild("Option", 2);
    ASSERT_NE(nullptr, created.GetNode());
    ExchangeLoginOptions(created, options);
    EXPECT_EQ(
        "SwapCombo=0;ColorYzm=0;ZJZHMaxLen=0;MustDigitPwd=0;MustAccountLen=0;MaxAccountLen=0;"
        "AqfsCombo=0;AuthPassInfo=;VipXMB=0;HasCXMode=0;MustTXMM=0",
        AttributeText(doc, created.GetNode()));
}

TEST(LoginOptionsExchangeTest, NumbersAreLow16BitsOfParseIntegerAndStoredUnsigned) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    // The keys are deliberately not in exchange order, and five of the eleven are absent.
    XmlNode* option = MakeItem(doc, {{"ZJZHMaxLen", "0x14"},
                                     {"MustDigitPwd", "-1"},
                                     {"ColorYzm", "YES"},
                                     {"SwapCombo", "257"},
                                     {"AuthPassInfo", std::string(250, 'z')},
                                     {"MustTXMM", "70000"}});
    ProfileExchange px(&doc, 1, 0);
    XmlProfile profile(&px, option);
    LoginOptions options = {};
    ExchangeLoginOptions(profile, options);
    EXPECT_EQ(20, options.wZJZHMaxLen);
    EXPECT_EQ(65535, options.wMustDigitPwd);
    // "YES" is no number and gives 0; these options have no yes/no reading such as TradVer has.
    EXPECT_EQ(0, options.wColorYzm);
    EXPECT_EQ(257, options.wSwapCombo);
    EXPECT_EQ(4464, options.wMustTXMM);
    EXPECT_EQ(std::string(199, 'z'), options.szAuthPassInfo);

    px.SetLoading(0);
    ExchangeLoginOptions(profile, options);
    // Storing into the element it was loaded from updates the six present attributes in place and
    // appends the five absent ones in exchange order.
    EXPECT_EQ(
        "ZJZHMaxLen=20;MustDigitPwd=65535;ColorYzm=0;SwapCombo=257;AuthPassInfo=" +
            std::string(199, 'z') +
            ";MustTXMM=4464;MustAccountLen=0;MaxAccountLen=0;AqfsCombo=0;VipXMB=0;HasCXMode=0",
        AttributeText(doc, option));
}

}  // namespace
}  // namespace velmora
