/*
 * Allocates a link word and its elements as one piece and frees whole chains by following those
 * links.
 */
#include "collection/coll.h"

#include <new>

namespace velmora {

NodeBlock* NodeBlock::Create(NodeBlock*& head, unsigned count, unsigned elementSize) {
    const size_t bytes = sizeof(NodeBlock) + static_cast<size_t>(count) * elementSize;
    void* memory = ::operator new(bytes, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    NodeBlock* block = static_cast<NodeBlock*>(memory);
    // Linked before head moves, so the older blocks stay reachable through the new one.
    block->pNext = head;
    head = block;
    return block;
}

void NodeBlock::FreeChain() {
    NodeBlock* block = this;
    while (block != nullptr) {
        NodeBlock* next = block->pNext;
        ::operator delete(static_cast<void*>(block));
        block = next;
    }
}

}  // namespace velmora
