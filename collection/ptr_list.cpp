#include "collection/coll.h"

namespace velmora {

PtrList::PtrList(int blockSize)
    : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_pNodeFree(nullptr),
      m_pBlocks(nullptr), m_nBlockSize(blockSize > 0 ? blockSize : 1) {}

PtrList::~PtrList() { RemoveAll(); }

PtrList::Node* PtrList::NewNode(Node* previous, Node* next) {
    if (m_pNodeFree == nullptr) {
        NodeBlock* block = NodeBlock::Create(m_pBlocks, static_cast<unsigned>(m_nBlockSize), sizeof(Node));
        if (block == nullptr)
            return nullptr;
        // Push from the last node down, so the chain hands nodes out in address order.
        Node* nodes = static_cast<Node*>(block->Data());
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pNodeFree;
            m_pNodeFree = &nodes[i];
        }
    }
    Node* node = m_pNodeFree;
    m_pNodeFree = m_pNodeFree->pNext;
    node->pPrev = previous;
    node->pNext = next;
    node->data = nullptr;
    ++m_nCount;
    return node;
}

void PtrList::FreeNode(Node* node) {
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    --m_nCount;
    if (m_nCount == 0)
        RemoveAll();
}

PtrList::Position PtrList::AddTail(void* data) {
    Node* node = NewNode(m_pNodeTail, nullptr);
    if (node == nullptr)
        return nullptr;
    node->data = data;
    if (m_pNodeTail != nullptr)
        m_pNodeTail->pNext = node;
    else
        m_pNodeHead = node;
    m_pNodeTail = node;
    return node;
}

void* PtrList::RemoveHead() {
    Node* old = m_pNodeHead;
    if (old == nullptr)
        return nullptr;  // a caller error; answered without touching the list
    void* data = old->data;
    m_pNodeHead = old->pNext;
    if (m_pNodeHead != nullptr)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    FreeNode(old);
    return data;
}

void PtrList::RemoveAll() {
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = nullptr;
    m_pNodeFree = nullptr;
    if (m_pBlocks != nullptr)
        m_pBlocks->FreeChain();
    m_pBlocks = nullptr;
}

int PtrList::GetBlockCount() const {
    int n = 0;
    for (const NodeBlock* b = m_pBlocks; b != nullptr; b = b->pNext)
        ++n;
    return n;
}

}  // namespace velmora
