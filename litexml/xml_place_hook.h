// What a parse tells a caller that names places in the text (the velmora tool's check) and
// that the tree cannot tell after the load: the top-level start tags, which the tree merges
// into its root element under a name of its own, and the elements still open where a parse
// stopped, which a failed load does not keep. A load given no hook tells nothing and pays
// nothing for it.
#ifndef VELMORA_LITEXML_XML_PLACE_HOOK_H
#define VELMORA_LITEXML_XML_PLACE_HOOK_H

#include <cstddef>

namespace velmora {

// Offsets are those of the text as the parser read it (XmlLoadResult::stopOffset). Names are
// zero-terminated as written, valid only during the call. A hook must not throw: the parse
// is in the middle of building the tree.
class XmlPlaceHook {
public:
    virtual ~XmlPlaceHook() = default;
    // A start tag of an element at the top level (not an instruction), in document order:
    // the offset of its "<" and its name.
    virtual void TopLevelElement(size_t offset, const char* name) = 0;
    // After the parse stopped on text that is not well-formed: each element open there,
    // innermost first.
    virtual void OpenAtStop(size_t offset, const char* name) = 0;
};

}  // namespace velmora

#endif
