// Raw blocks of equal-sized elements behind a link word, chained through that link.
#ifndef VELMORA_COLLECTION_NODE_BLOCK_H
#define VELMORA_COLLECTION_NODE_BLOCK_H

namespace velmora {

// A raw block of `count` elements of `elementSize` bytes that follow the link word in the
// same allocation. Chains are reached through a head pointer owned by their user; the
// newest block stands first.
struct NodeBlock {
    NodeBlock* pNext;

    // Allocates a block and makes it the chain head; null (chain unchanged) when no memory.
    static NodeBlock* Create(NodeBlock*& head, unsigned count, unsigned elementSize);
    // Frees this block and every block after it.
    void FreeChain();
    void* Data() { return this + 1; }
};

}  // namespace velmora

#endif
