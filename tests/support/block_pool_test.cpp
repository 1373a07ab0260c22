#include "orvane/support/internal/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace orvane {
namespace {

struct PooledRecord {
    std::uint64_t words[5];
    ORVANE_POOLED_BLOCKS(PooledRecord)
};

// A class that adds members to a pooled one has blocks of another size,
// which are plain allocations.
struct LargerRecord : PooledRecord {
    std::uint64_t more[40];
};

using OddPool = BlockPool<24, 8>;

TEST(BlockPoolTest, BlocksAreDistinctAlignedAndWholeAcrossChunks) {
    // More blocks than one chunk holds, each filled to its last byte.
    std::vector<void*> blocks;
    std::set<void*> distinct;
    for (int i = 0; i < 10000; ++i) {
        void* block = OddPool::allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        std::memset(block, i & 0xFF, 24);
        blocks.push_back(block);
        distinct.insert(block);
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    for (int i = 0; i < 10000; ++i) {
        const unsigned char* bytes = static_cast<const unsigned char*>(blocks[static_cast<std::size_t>(i)]);
        ASSERT_EQ(bytes[0], i & 0xFF);
        ASSERT_EQ(bytes[23], i & 0xFF);
    }
    for (void* block : blocks) OddPool::release(block);
}

TEST(BlockPoolTest, AClassTakesItsBlocksFromItsPoolAndReusesThem) {
    PooledRecord* first = new PooledRecord{};
    first->words[4] = 7;
    delete first;
    PooledRecord* second = new PooledRecord{};
#ifdef ORVANE_POOLS_BYPASSED
    // Under the sanitizers every block is its own allocation.
    SUCCEED();
#else
    // The block just freed is the next one handed out.
    EXPECT_EQ(second, first);
#endif
    EXPECT_EQ(second->words[4], 0u);
    delete second;

    LargerRecord* larger = new LargerRecord{};
    larger->more[39] = 1;
    PooledRecord* asBase = larger;
    EXPECT_EQ(static_cast<LargerRecord*>(asBase)->more[39], 1u);
    delete larger;
}

}  // namespace
}  // namespace orvane
