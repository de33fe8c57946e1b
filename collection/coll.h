// Pooled block allocation: raw node blocks, a pointer list with recycled nodes, and a
// locked pool of fixed-size elements with first-in first-out reuse.
#ifndef VELMORA_COLLECTION_COLL_H
#define VELMORA_COLLECTION_COLL_H

#include <cstddef>
#include <cstdint>

#include "platform/lock.h"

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

// A doubly linked list of pointers whose nodes come from node blocks of `blockSize` nodes
// and are recycled through a chain of free nodes.
class PtrList {
public:
    struct Node {
        Node* pNext;
        Node* pPrev;
        void* data;
    };
    using Position = Node*;

    explicit PtrList(int blockSize);
    ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Appends data; gives the new node's position, or null when no node could be had.
    Position AddTail(void* data);
    // Detaches the first node and gives its data; the list must not be empty.
    void* RemoveHead();
    // Forgets every node and gives every node block back; the data is not touched.
    void RemoveAll();

    Node* NewNode(Node* previous, Node* next);
    void FreeNode(Node* node);

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    Position GetHeadPosition() const { return m_pNodeHead; }
    // Gives the data at pos and moves pos to the next node (null after the last).
    void* GetNext(Position& pos) const {
        Node* node = pos;
        pos = node->pNext;
        return node->data;
    }
    // Number of node blocks in use (for tests and diagnostics).
    int GetBlockCount() const;

private:
    Node* m_pNodeHead;
    Node* m_pNodeTail;
    int m_nCount;
    Node* m_pNodeFree;
    NodeBlock* m_pBlocks;
    int m_nBlockSize;
};

// Fixed-size elements carved from element blocks and given back onto a free list. Pooled
// pools take their lock for the whole of one Alloc or Free; an unpooled pool forwards each
// request to the heap.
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

    // Number of element blocks the pool owns (for tests and diagnostics).
    int GetBlockCount() const { return m_blocks.GetCount(); }
    unsigned GetElementSize() const { return m_nElementSize; }

private:
    bool AddBlock();

    uint32_t m_nElementsPerBlock;
    uint32_t m_nElementSize;
    int m_bPooled;
    PtrList m_blocks;    // element block addresses, block size 10
    PtrList m_freeList;  // element addresses ready to be handed out
    platform::Lock m_lock;
};

}  // namespace velmora

#endif
