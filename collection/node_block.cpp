/*
 * Gets and frees the raw memory of node blocks: Create links each new block in front of the
 * caller's chain, and FreeChain walks the links to the end.
 */
#include "collection/node_block.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace velmora {

NodeBlock* NodeBlock::Create(NodeBlock*& head, unsigned count, unsigned elementSize) {
    // A size that does not fit size_t (32-bit builds) fails like an exhausted heap.
    if (elementSize != 0 && count > (SIZE_MAX - sizeof(NodeBlock)) / elementSize)
        return nullptr;
    const size_t bytes = sizeof(NodeBlock) + static_cast<size_t>(count) * elementSize;
    void* memory = ::operator new(bytes, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    NodeBlock* block = static_cast<NodeBlock*>(memory);
    block->pNext = head;
    head = block;
    return block;
}

// The caller's head pointer is not reset here; NodeList::RemoveAll sets it to null afterwards.
void NodeBlock::FreeChain() {
    NodeBlock* block = this;
    while (block != nullptr) {
        // Read first, because the link lies inside the memory being freed.
        NodeBlock* next = block->pNext;
        ::operator delete(static_cast<void*>(block));
        block = next;
    }
}

}  // namespace velmora
