/*
 * Finds a host list by its option or element name; the pointer leads into the static kHostLists
 * table and needs no freeing.
 */
#include "tools/documents/host_lists.h"

#include "support/text.h"

namespace velmora {
namespace tool {

const HostList* FindHostList(const std::string& name) {
    for (const HostList& list : kHostLists) {
        if (EqualsIgnoreAsciiCase(name.c_str(), list.option) ||
            EqualsIgnoreAsciiCase(name.c_str(), list.element))
            return &list;
    }
    return nullptr;
}

}  // namespace tool
}  // namespace velmora
