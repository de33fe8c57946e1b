// Host lists as JSON, in the form "hosts --json" writes: an object whose member "hosts" is
// an array of hosts (the other members, "file", "tag", "list" and the like, describe where
// the list came from and are not read), or that array alone. A host is an object with the
// members name, address, port, weight, hostType, areas and yybids (names compared ignoring
// ASCII case, so the document's "Name", "HostType" serve too); members left out take the
// host's defaults.
#ifndef VELMORA_TOOLS_HOST_JSON_H
#define VELMORA_TOOLS_HOST_JSON_H

#include <string>

#include "tools/host_input.h"

namespace velmora {
namespace tool {

// Reads the JSON text (UTF-8) into input, its places named by file. false with *error
// ("4:17: port is a string, not a number", line and column first) for text that is no such
// list.
bool ReadHostJson(const std::string& text, const std::string& file, HostInput& input,
                  std::string* error);

}  // namespace tool
}  // namespace velmora

#endif
