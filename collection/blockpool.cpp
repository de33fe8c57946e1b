#include <cstdint>
#include <cstdlib>
#include <new>

#include "collection/coll.h"
#include "support/verify.h"

namespace velmora {

static const char kSource[] = "collection/coll";

BlockPool::BlockPool(unsigned initialBlocks, unsigned elementsPerBlock, unsigned elementSize, int pooled)
    : m_nElementsPerBlock(elementsPerBlock ? elementsPerBlock : 1),
      m_nElementSize(elementSize ? elementSize : 1),
      m_bPooled(pooled),
      m_blocks(10),
      m_freeList(static_cast<int>(elementsPerBlock ? elementsPerBlock : 1)) {
    if (m_bPooled) {
        for (unsigned i = 0; i < initialBlocks; ++i) {
            if (!AddBlock())
                break;  // reported; the pool stays with the blocks it has
        }
    }
}

BlockPool::~BlockPool() {
    m_freeList.RemoveAll();
    while (!m_blocks.IsEmpty())
        std::free(m_blocks.RemoveHead());
    m_blocks.RemoveAll();
}

// Adds one element block and puts its elements on the free list in ascending order.
bool BlockPool::AddBlock() {
    // On a 32-bit build the product can exceed size_t: such a block cannot be had.
    void* pBlock = nullptr;
    if (m_nElementsPerBlock <= SIZE_MAX / m_nElementSize)
        pBlock = std::malloc(static_cast<size_t>(m_nElementsPerBlock) * m_nElementSize);
    if (!VELMORA_VERIFY(kSource, pBlock!=NULL))
        return false;
    if (m_blocks.AddTail(pBlock) == nullptr) {
        std::free(pBlock);
        return false;
    }
    unsigned char* element = static_cast<unsigned char*>(pBlock);
    for (uint32_t i = 0; i < m_nElementsPerBlock; ++i, element += m_nElementSize) {
        if (m_freeList.AddTail(element) == nullptr)
            break;  // no node memory: the rest of the block stays unused
    }
    return !m_freeList.IsEmpty();
}

void* BlockPool::Alloc() {
    if (!m_bPooled)
        return ::operator new(m_nElementSize, std::nothrow);
    platform::LockGuard guard(m_lock);
    if (m_freeList.IsEmpty() && !AddBlock())
        return nullptr;
    return m_freeList.RemoveHead();
}

void BlockPool::Free(void* element) {
    if (element == nullptr)
        return;
    if (!m_bPooled) {
        ::operator delete(element);
        return;
    }
    platform::LockGuard guard(m_lock);
    m_freeList.AddTail(element);
}

}  // namespace velmora
