// PtrList: first-in first-out order, nodes carved from blocks and recycled, blocks given
// back when the last node goes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "collection/ptr_list.h"

namespace velmora {
namespace {

// Exercises PtrList through its block count, its node addresses and its links, mostly with small
// integers cast to pointers as data. Such values are only compared, never dereferenced; the last
// test alone stores real addresses. Each test builds its own list, and the constructor argument is
// the number of nodes a block holds.
void* Tag(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

TEST(PtrListTest, NodeBlocksComeAndGoWithTheNodes) {
    PtrList list(10);
    EXPECT_EQ(0, list.GetBlockCount());

    std::vector<PtrList::Position> positions;
    for (std::uintptr_t i = 1; i <= 11; ++i) {
        positions.push_back(list.AddTail(Tag(i)));
        ASSERT_NE(nullptr, positions.back());
        // With ten nodes to a block, the 1st AddTail makes one block and the 11th makes the
        // second.
        EXPECT_EQ(i <= 10 ? 1 : 2, list.GetBlockCount()) << "after AddTail #" << i;
    }
    EXPECT_EQ(11, list.GetCount());

    // The nodes of one block are handed out in address order.
    for (size_t i = 1; i < 10; ++i)
        EXPECT_EQ(positions[i - 1] + 1, positions[i]) << "node " << i;

    for (std::uintptr_t i = 1; i <= 11; ++i) {
        EXPECT_EQ(Tag(i), list.RemoveHead());
        // Blocks are not released one by one: after ten of eleven removals both remain, and the
        // last takes the count from 2 to 0.
        EXPECT_EQ(i < 11 ? 2 : 0, list.GetBlockCount()) << "after RemoveHead #" << i;
    }
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());

    // The emptied list works as a new one.
    ASSERT_NE(nullptr, list.AddTail(Tag(99)));
    EXPECT_EQ(1, list.GetBlockCount());
    EXPECT_EQ(Tag(99), list.RemoveHead());
}

TEST(PtrListTest, KeepsOrderAndLinksBothWays) {
    PtrList list(4);
    for (std::uintptr_t i = 1; i <= 6; ++i)
        list.AddTail(Tag(i));
    EXPECT_EQ(Tag(1), list.RemoveHead());
    list.AddTail(Tag(7));

    std::vector<void*> seen;
    PtrList::Node* previous = nullptr;
    for (PtrList::Position pos = list.GetHeadPosition(); pos != nullptr;) {
        // Must come before GetNext, which moves pos on; previous starts null, so the head must
        // have no predecessor.
        EXPECT_EQ(previous, pos->pPrev);
        previous = pos;
        seen.push_back(list.GetNext(pos));
    }
    EXPECT_EQ((std::vector<void*>{Tag(2), Tag(3), Tag(4), Tag(5), Tag(6), Tag(7)}), seen);
    EXPECT_EQ(6, list.GetCount());
}

TEST(PtrListTest, FreedNodeIsTheNextOneHandedOut) {
    PtrList list(10);
    PtrList::Position first = list.AddTail(Tag(1));
    list.AddTail(Tag(2));
    list.AddTail(Tag(3));
    // Two nodes stay in use, so the block survives and the address in first can come round again,
    // ahead of the seven nodes not yet used.
    list.RemoveHead();
    EXPECT_EQ(first, list.AddTail(Tag(4)));
    EXPECT_EQ(1, list.GetBlockCount());
}

TEST(PtrListTest, NewNodeCountsAndClearsData) {
    PtrList list(2);
    PtrList::Node* a = list.NewNode(nullptr, nullptr);
    // Leaves a non-null value behind, so the null check on b can notice stale data if the memory
    // is reused.
    a->data = Tag(5);
    list.FreeNode(a);  // count back to 0: the block goes
    EXPECT_EQ(0, list.GetBlockCount());

    PtrList::Node* b = list.NewNode(nullptr, nullptr);
    PtrList::Node* c = list.NewNode(b, nullptr);
    EXPECT_EQ(nullptr, b->data);
    EXPECT_EQ(b, c->pPrev);
    EXPECT_EQ(2, list.GetCount());
    list.FreeNode(c);
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(1, list.GetBlockCount());
    list.FreeNode(b);
    EXPECT_EQ(0, list.GetBlockCount());
}

TEST(PtrListTest, RemoveAllForgetsNodesButNotTheirData) {
    int data[3] = {7, 8, 9};
    PtrList list(2);
    for (int& d : data)
        list.AddTail(&d);
    // Three nodes at two to a block need two blocks.
    EXPECT_EQ(2, list.GetBlockCount());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    EXPECT_EQ(0, list.GetBlockCount());
    EXPECT_EQ(8, data[1]);
}

}  // namespace
}  // namespace velmora
