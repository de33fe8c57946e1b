// A locked pool of fixed-size elements with first-in first-out reuse: the pooled block
// allocator (its verify reports name the source "collection/coll").
#ifndef VELMORA_COLLECTION_BLOCK_POOL_H
#define VELMORA_COLLECTION_BLOCK_POOL_H

#include <cstdint>

#include "collection/ptr_list.h"
#include "platform/lock.h"

namespace velmora {

// Fixed-size elements carved from element blocks and given back onto a free list. Pooled
// pools take their lock for the whole of one Alloc or Free; an unpooled pool forwards each
// request to the heap.
//
// The free list is first in, first out: a new block's elements in ascending order, then
// the given-back elements in the order they came back. It is kept in two parts that hand
// out in exactly that order without a list node per element: the not yet used elements of
// the blocks (carved off in address order), and a queue of given-back elements threaded
// through the elements themselves. Elements smaller than a pointer cannot carry the link
// and queue in a PtrList instead.
class BlockPool {
public:
    BlockPool(unsigned initialBlocks, unsigned elementsPerBlock, unsigned elementSize, int pooled);
    virtual ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // One element, or null (after a "pBlock!=NULL" report) when no memory could be had.
    void* Alloc();
    // Gives back an element of this pool; it is handed out again after every element that
    // was free before it.
    void Free(void* element);

    // The same as count calls of Alloc (or Free) one after another, each element in turn,
    // under one taking of the lock. AllocMany gives the number of elements stored in
    // elements; it stops at the first that cannot be had.
    int AllocMany(void** elements, int count);
    void FreeMany(void* const* elements, int count);

    // For a user that takes elements ahead of need: hands out up to count of the elements
    // that Alloc would give next, in that order, as far as they lie in one stretch of the
    // free list (the unused rest of one block, or the given-back queue). Adds a block only
    // when no element is free, as Alloc would. Gives the number handed out, 0 when no
    // memory could be had. Unpooled pools hand out one element.
    int TakeRun(void** elements, int count);
    // Returns the last count elements of the latest TakeRun, in the order they were handed
    // out, unused, with no Alloc or TakeRun in between (Free is fine): they go to the front
    // of the free list, so the pool stands as though they had never been taken.
    void PutBack(void* const* elements, int count);

    // Makes every element of a pooled pool free again, as though none had been taken: for
    // an owner that is done with all of them at once (a tree emptied whole), which then
    // need not give them back one by one. They are handed out again from the first block
    // on, in address order. False, and nothing done, for an unpooled pool.
    bool Reset();
    // Number of element blocks the pool owns (for tests and diagnostics).
    int GetBlockCount() const { return m_blocks.GetCount(); }
    unsigned GetElementSize() const { return m_nElementSize; }

private:
    bool AddBlock();
    // The bodies of Alloc and Free of a pooled pool; the caller holds the lock.
    void* TakeLocked();
    void GiveBackLocked(void* element);

    uint32_t m_nElementsPerBlock;
    uint32_t m_nElementSize;
    int m_bPooled;
    PtrList m_blocks;  // element block addresses, block size 10, oldest first
    // Unused elements: [m_pFresh, m_pFreshEnd) of the block being carved, then every element
    // of the blocks from m_posFreshBlocks on (initial blocks not yet started).
    unsigned char* m_pFresh;
    unsigned char* m_pFreshEnd;
    PtrList::Position m_posFreshBlocks;
    // Given-back elements, oldest first: linked through their first pointer-sized bytes,
    // or, for elements smaller than a pointer, held in m_smallQueue.
    unsigned char* m_pQueueHead;
    unsigned char* m_pQueueTail;
    PtrList m_smallQueue;
    bool m_bRunFromBlock;  // the latest TakeRun carved its elements from a block
    platform::Lock m_lock;
};

}  // namespace velmora

#endif
