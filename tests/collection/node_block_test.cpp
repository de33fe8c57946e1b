// NodeBlock chains: newest block first, elements right behind the link, whole chain freed.
#include <cstdint>

#include <gtest/gtest.h>

#include "collection/node_block.h"

namespace velmora {
namespace {

TEST(NodeBlockTest, NewestBlockStandsFirstWithElementsBehindTheLink) {
    NodeBlock* head = nullptr;
    NodeBlock* first = NodeBlock::Create(head, 4, 12);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, head);
    EXPECT_EQ(nullptr, first->pNext);

    NodeBlock* second = NodeBlock::Create(head, 3, 100);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, head);
    EXPECT_EQ(first, second->pNext);

    // The elements follow the link word in the same allocation and are all writable
    // (the address sanitizer build catches a block that is too short).
    EXPECT_EQ(reinterpret_cast<unsigned char*>(second) + sizeof(NodeBlock*),
              static_cast<unsigned char*>(second->Data()));
    unsigned char* bytes = static_cast<unsigned char*>(second->Data());
    for (int i = 0; i < 3 * 100; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(static_cast<unsigned char>(299), bytes[299]);

    head->FreeChain();  // the leak checker of the sanitizer build sees a missed block
}

TEST(NodeBlockTest, ImpossibleSizeFailsAndLeavesTheChainAlone) {
    NodeBlock* head = nullptr;
    NodeBlock* first = NodeBlock::Create(head, 1, 8);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, NodeBlock::Create(head, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_EQ(first, head);
    head->FreeChain();
}

}  // namespace
}  // namespace velmora
