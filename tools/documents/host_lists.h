// The three host lists of a classification as the commands name them.
#ifndef VELMORA_TOOLS_DOCUMENTS_HOST_LISTS_H
#define VELMORA_TOOLS_DOCUMENTS_HOST_LISTS_H

#include <string>

namespace velmora {
namespace tool {

struct HostList {
    char siteType;        // as ProcessJYHostFromXML takes it
    const char* option;   // the short name --list takes
    const char* key;      // as JSON names it (the element's name in lowerCamelCase)
    const char* element;  // the section element
};

// Site, VipSite and VipSite2, in the order of their siteType.
inline constexpr HostList kHostLists[] = {
    {0, "site", "site", "Site"},
    {1, "vip", "vipSite", "VipSite"},
    {2, "vip2", "vipSite2", "VipSite2"},
};

// "site", "vip", "vip2", or the element names "Site", "VipSite", "VipSite2" (any case, so
// also the JSON names); null for any other name.
const HostList* FindHostList(const std::string& name);

}  // namespace tool
}  // namespace velmora

#endif
