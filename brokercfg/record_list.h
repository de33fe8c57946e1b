// An ordered list of records of one kind, owning them by value. Nodes hold the record itself
// and come from node blocks of a fixed number of nodes, recycled through a chain of free
// nodes; every node block is released when the list is emptied or destroyed.
#ifndef VELMORA_BROKERCFG_RECORD_LIST_H
#define VELMORA_BROKERCFG_RECORD_LIST_H

#include <cstring>
#include <type_traits>

#include "collection/coll.h"

namespace velmora {

template <typename Record>
class RecordList {
    static_assert(std::is_trivially_copyable<Record>::value, "records are plain bytes");

public:
    struct Node {
        Node* pNext;
        Node* pPrev;
        Record record;
    };
    using Position = Node*;

    // Nodes per node block of every list of the configuration reader.
    static constexpr int kBlockSize = 10;

    RecordList() = default;
    ~RecordList() { RemoveAll(); }
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Appends a zero-filled record at the tail and gives it; null when no node could be had
    // (the list is then unchanged).
    Record* AppendZeroed() {
        Node* node = NewNode();
        if (node == nullptr)
            return nullptr;
        node->pPrev = m_pNodeTail;
        node->pNext = nullptr;
        std::memset(&node->record, 0, sizeof(Record));
        if (m_pNodeTail != nullptr)
            m_pNodeTail->pNext = node;
        else
            m_pNodeHead = node;
        m_pNodeTail = node;
        ++m_nCount;
        return &node->record;
    }

    // Forgets every record and gives every node block back.
    void RemoveAll() {
        m_nCount = 0;
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pNodeFree = nullptr;
        if (m_pBlocks != nullptr)
            m_pBlocks->FreeChain();
        m_pBlocks = nullptr;
    }

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Walk from head to tail: GetNext gives the record at pos and moves pos on (null after
    // the last record).
    Position GetHeadPosition() const { return m_pNodeHead; }
    Record& GetNext(Position& pos) const {
        Node* node = pos;
        pos = node->pNext;
        return node->record;
    }

    // Number of node blocks held (for tests and diagnostics).
    int GetBlockCount() const {
        int n = 0;
        for (const NodeBlock* b = m_pBlocks; b != nullptr; b = b->pNext)
            ++n;
        return n;
    }

private:
    Node* NewNode() {
        if (m_pNodeFree == nullptr) {
            NodeBlock* block = NodeBlock::Create(m_pBlocks, kBlockSize, sizeof(Node));
            if (block == nullptr)
                return nullptr;
            // Pushed from the last node down, so nodes are handed out in address order.
            Node* nodes = static_cast<Node*>(block->Data());
            for (int i = kBlockSize - 1; i >= 0; --i) {
                nodes[i].pNext = m_pNodeFree;
                m_pNodeFree = &nodes[i];
            }
        }
        Node* node = m_pNodeFree;
        m_pNodeFree = node->pNext;
        return node;
    }

    Node* m_pNodeHead = nullptr;
    Node* m_pNodeTail = nullptr;
    int m_nCount = 0;
    Node* m_pNodeFree = nullptr;
    NodeBlock* m_pBlocks = nullptr;
};

}  // namespace velmora

#endif
