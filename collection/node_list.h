// The node storage of a doubly linked list, for any node type: nodes are carved from node
// blocks of a fixed number of nodes and recycled through a chain of free nodes. PtrList
// (pointers) and the configuration reader's RecordList (records by value) are both built on
// it, each with its own node type.
#ifndef VELMORA_COLLECTION_NODE_LIST_H
#define VELMORA_COLLECTION_NODE_LIST_H

#include <cstddef>

#include "collection/node_block.h"

namespace velmora {

// Node is a plain structure whose first two members are `Node* pNext` and `Node* pPrev`;
// what follows them is the user's. The members are, in this order, head node, tail node,
// count, free-node chain, node-block chain and block size.
template <typename Node>
class NodeList {
public:
    explicit NodeList(int blockSize)
        : m_pNodeHead(nullptr),
          m_pNodeTail(nullptr),
          m_nCount(0),
          m_pNodeFree(nullptr),
          m_pBlocks(nullptr),
          m_nBlockSize(blockSize > 0 ? blockSize : 1) {}
    ~NodeList() { RemoveAll(); }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    // A free node with the given links, counted in the list but not linked into it; the
    // rest of the node is as it was left. When no node is free, a node block is added first,
    // its nodes pushed from the last down so that they are handed out in address order.
    // Null (the list unchanged) when no memory could be had.
    Node* NewNode(Node* previous, Node* next) {
        if (m_pNodeFree == nullptr) {
            NodeBlock* block = NodeBlock::Create(m_pBlocks, static_cast<unsigned>(m_nBlockSize),
                                                 static_cast<unsigned>(sizeof(Node)));
            if (block == nullptr)
                return nullptr;
            Node* nodes = static_cast<Node*>(block->Data());
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                nodes[i].pNext = m_pNodeFree;
                m_pNodeFree = &nodes[i];
            }
        }
        Node* node = m_pNodeFree;
        m_pNodeFree = node->pNext;
        node->pPrev = previous;
        node->pNext = next;
        ++m_nCount;
        return node;
    }

    // Puts a node of this list (already unlinked) back on the free chain; when the count
    // reaches 0, every node block goes back as RemoveAll gives it.
    void FreeNode(Node* node) {
        node->pNext = m_pNodeFree;
        m_pNodeFree = node;
        --m_nCount;
        if (m_nCount == 0)
            RemoveAll();
    }

    // A new node linked behind the tail; null (the list unchanged) when no memory.
    Node* AddTail() {
        Node* node = NewNode(m_pNodeTail, nullptr);
        if (node == nullptr)
            return nullptr;
        if (m_pNodeTail != nullptr)
            m_pNodeTail->pNext = node;
        else
            m_pNodeHead = node;
        m_pNodeTail = node;
        return node;
    }

    // Unlinks the head node and frees it; the list must not be empty (an empty one is left
    // as it is). The node's content is gone after the call: read it before.
    void RemoveHead() {
        Node* old = m_pNodeHead;
        if (old == nullptr)
            return;
        m_pNodeHead = old->pNext;
        if (m_pNodeHead != nullptr)
            m_pNodeHead->pPrev = nullptr;
        else
            m_pNodeTail = nullptr;
        FreeNode(old);
    }

    // RemoveAll for nodes that held what must not stay in released memory: clear gets every
    // node block's nodes (their bytes behind the block's link) before the block goes back.
    void RemoveAllCleared(void (*clear)(void* data, size_t size)) {
        for (NodeBlock* b = m_pBlocks; b != nullptr; b = b->pNext)
            clear(b->Data(), static_cast<size_t>(m_nBlockSize) * sizeof(Node));
        RemoveAll();
    }

    // Forgets every node and gives every node block back.
    void RemoveAll() {
        m_nCount = 0;
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pNodeFree = nullptr;
        if (m_pBlocks != nullptr)
            m_pBlocks->FreeChain();
        m_pBlocks = nullptr;
    }

    Node* GetHead() const { return m_pNodeHead; }
    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Number of node blocks held (for tests and diagnostics).
    int GetBlockCount() const {
        int n = 0;
        for (const NodeBlock* b = m_pBlocks; b != nullptr; b = b->pNext)
            ++n;
        return n;
    }

private:
    Node* m_pNodeHead;
    Node* m_pNodeTail;
    int m_nCount;
    Node* m_pNodeFree;
    NodeBlock* m_pBlocks;
    int m_nBlockSize;
};

}  // namespace velmora

#endif
