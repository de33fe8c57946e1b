// An ordered list of records of one kind, owning them by value. It is built as PtrList is,
// on the same node storage (NodeList), with the record in the node in place of the pointer.
#ifndef VELMORA_BROKERCFG_RECORD_LIST_H
#define VELMORA_BROKERCFG_RECORD_LIST_H

#include <cstring>
#include <type_traits>

#include "collection/node_list.h"
#include "crypto/secure_clear.h"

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

    RecordList() : m_nodes(kBlockSize) {}
    ~RecordList() { RemoveAll(); }
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Appends a zero-filled record at the tail and gives it; null when no node could be had
    // (the list is then unchanged).
    Record* AppendZeroed() {
        Node* node = m_nodes.AddTail();
        if (node == nullptr)
            return nullptr;
        std::memset(&node->record, 0, sizeof(Record));
        return &node->record;
    }

    // Forgets every record and gives every node block back, cleared first: the records of a
    // classification read from an encrypted document hold its deciphered texts (host
    // addresses among them), which must not stay in released memory.
    void RemoveAll() { m_nodes.RemoveAllCleared(&SecureClear); }

    int GetCount() const { return m_nodes.GetCount(); }
    bool IsEmpty() const { return m_nodes.IsEmpty(); }

    // Walk from head to tail: GetNext gives the record at pos and moves pos on (null after
    // the last record).
    Position GetHeadPosition() const { return m_nodes.GetHead(); }
    Record& GetNext(Position& pos) const {
        Node* node = pos;
        pos = node->pNext;
        return node->record;
    }

    // Number of node blocks held (for tests and diagnostics).
    int GetBlockCount() const { return m_nodes.GetBlockCount(); }

private:
    NodeList<Node> m_nodes;
};

}  // namespace velmora

#endif
