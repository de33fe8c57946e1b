/*
 * Adds a data pointer to the nodes that NodeList stores and links.
 */
#include "collection/ptr_list.h"

namespace velmora {

PtrList::Node* PtrList::NewNode(Node* previous, Node* next) {
    Node* node = m_nodes.NewNode(previous, next);
    // A recycled node still holds its former content, so data is cleared here.
    if (node != nullptr)
        node->data = nullptr;
    return node;
}

PtrList::Position PtrList::AddTail(void* data) {
    Node* node = m_nodes.AddTail();
    if (node == nullptr)
        return nullptr;
    node->data = data;
    return node;
}

void* PtrList::RemoveHead() {
    Node* head = m_nodes.GetHead();
    if (head == nullptr)
        return nullptr;  // a caller error; answered without touching the list
    // Read before the removal, since taking out the last node frees every node block.
    void* data = head->data;
    m_nodes.RemoveHead();
    return data;
}

}  // namespace velmora
