// The files of the page that "velmora serve" serves (tools/page), compiled into the program
// so that it needs no other file and no network.
#ifndef VELMORA_TOOLS_SERVE_SERVE_PAGE_H
#define VELMORA_TOOLS_SERVE_SERVE_PAGE_H

#include <cstddef>
#include <string>

namespace velmora {
namespace tool {

struct PageAsset {
    const char* path;  // as requested: "/index.html"
    const char* contentType;
    const unsigned char* data;
    size_t size;
};

extern const PageAsset kPageAssets[];
extern const size_t kPageAssetCount;

// The file served at path ("/" is "/index.html"); null for any other path.
const PageAsset* FindPageAsset(const std::string& path);

}  // namespace tool
}  // namespace velmora

#endif
