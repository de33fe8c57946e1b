// A doubly linked list of pointers with recycled nodes, on the node blocks and node storage
// of node_block.h and node_list.h.
#ifndef VELMORA_COLLECTION_PTR_LIST_H
#define VELMORA_COLLECTION_PTR_LIST_H

#include "collection/node_list.h"

namespace velmora {

// A doubly linked list of pointers whose nodes come from node blocks of `blockSize` nodes
// and are recycled through a chain of free nodes (NodeList).
class PtrList {
public:
    struct Node {
        Node* pNext;
        Node* pPrev;
        void* data;
    };
    using Position = Node*;

    explicit PtrList(int blockSize) : m_nodes(blockSize) {}
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Appends data; gives the new node's position, or null when no node could be had.
    Position AddTail(void* data);
    // Detaches the first node and gives its data; the list must not be empty.
    void* RemoveHead();
    // Forgets every node and gives every node block back; the data is not touched.
    void RemoveAll() { m_nodes.RemoveAll(); }

    // A node with the given links and null data, counted in the list but not linked into it.
    Node* NewNode(Node* previous, Node* next);
    void FreeNode(Node* node) { m_nodes.FreeNode(node); }

    int GetCount() const { return m_nodes.GetCount(); }
    bool IsEmpty() const { return m_nodes.IsEmpty(); }
    Position GetHeadPosition() const { return m_nodes.GetHead(); }
    // Gives the data at pos and moves pos to the next node (null after the last).
    void* GetNext(Position& pos) const {
        Node* node = pos;
        pos = node->pNext;
        return node->data;
    }
    // Number of node blocks in use (for tests and diagnostics).
    int GetBlockCount() const { return m_nodes.GetBlockCount(); }

private:
    NodeList<Node> m_nodes;
};

}  // namespace velmora

#endif
