#include "orvane/support/internal/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Sizes that are not a class's stride, and one of the largest pooled class.
using OddPool = BlockPool<24, 8>;
using LargePool = BlockPool<4000, 8>;

// Every block handed out, filled to its last byte, keeps its bytes, and no
// two overlap: more blocks than several chunks hold, so that the blocks at
// each chunk's end are among them.
template <typename Pool, std::size_t Size>
void checkBlocksAreWholeAndApart(int count) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < count; ++i) {
        auto* block = static_cast<unsigned char*>(Pool::allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        std::memset(block, i & 0xFF, Size);
        blocks.push_back(block);
    }
    for (int i = 0; i < count; ++i) {
        const unsigned char* bytes = blocks[static_cast<std::size_t>(i)];
        ASSERT_EQ(bytes[0], i & 0xFF);
        ASSERT_EQ(bytes[Size - 1], i & 0xFF);
    }
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_LE(sorted[i - 1] + Size, sorted[i]);
    for (unsigned char* block : blocks) Pool::release(block);
}

TEST(BlockPoolTest, BlocksAreDistinctAlignedAndWholeAcrossChunks) {
    checkBlocksAreWholeAndApart<OddPool, 24>(10000);
    checkBlocksAreWholeAndApart<LargePool, 4000>(100);
}

TEST(BlockPoolTest, AClassTakesItsBlocksFromItsPoolAndReusesThem) {
    PooledRecord* first = new PooledRecord{};
    first->words[4] = 7;
    delete first;
    PooledRecord* second = new PooledRecord{};
#ifdef ORVANE_POOLS_BYPASSED
    // With plain allocation every block is its own.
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

// Only blocks of a few KiB, aligned no more than max_align_t, are pooled;
// the others are plain allocations that honour their alignment.
struct alignas(64) OverAligned {
    unsigned char bytes[64];
};

TEST(BlockPoolTest, LargeAndOverAlignedBlocksArePlainAllocations) {
#ifndef ORVANE_POOLS_BYPASSED
    static_assert(BlockPool<pooling::kLargestPooledSize, 8>::kPooled, "a block of nearly 4 KiB is pooled");
    static_assert(BlockPool<16, alignof(std::max_align_t)>::kPooled, "as aligned as new makes it");
#endif
    static_assert(!BlockPool<pooling::kLargestPooledSize + 1, 8>::kPooled, "a larger block is not");
    static_assert(!BlockPool<64, 64>::kPooled, "nor an over-aligned one");
    static_assert(!BlockPool<std::size_t{64} * 1024 * 100, 8>::kPooled, "nor a huge one");

    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) {
        void* block = PoolFor<OverAligned>::allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        std::memset(block, 1, sizeof(OverAligned));
        blocks.push_back(block);
    }
    for (void* block : blocks) PoolFor<OverAligned>::release(block);

    using HugePool = BlockPool<std::size_t{1} << 20, 8>;
    void* huge = HugePool::allocate();
    std::memset(huge, 2, std::size_t{1} << 20);
    HugePool::release(huge);
}

#if !defined(ORVANE_POOLS_CHECKED) && !defined(ORVANE_POOLS_BYPASSED)
// A program built with AddressSanitizer against this library takes and
// gives its blocks through the checked calls, naming the class its own
// build gives the size (the gap after a block counted). Its blocks and the
// library's are one pool: a block freed either way is the next one handed
// out either way, and none goes missing from the counters, past the
// reserve's bound too.
TEST(BlockPoolTest, AProgramBuiltWithAddressSanitizerSharesThePools) {
    constexpr std::size_t kSize = sizeof(PooledRecord);
    constexpr int kItsClass = pooling::classOf(pooling::strideFor(kSize + pooling::kCheckedRedZone));
    using Pool = PoolFor<PooledRecord>;
    releaseThreadReserve();
    const std::size_t before = poolCounters().blocksOut;

    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) {
        blocks.push_back(i % 2 == 0 ? pooling::takeCheckedBlock(kItsClass, kSize) : Pool::allocate());
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 3 == 0) {
            pooling::giveCheckedBlock(kItsClass, blocks[i], kSize);
        } else {
            Pool::release(blocks[i]);
        }
    }
    releaseThreadReserve();
    EXPECT_EQ(poolCounters().blocksOut, before);

    void* block = Pool::allocate();
    Pool::release(block);
    EXPECT_EQ(pooling::takeCheckedBlock(kItsClass, kSize), block);
    pooling::giveCheckedBlock(kItsClass, block, kSize);
    EXPECT_EQ(Pool::allocate(), block);
    Pool::release(block);
}
#endif

#ifdef ORVANE_POOLS_CHECKED
// Under AddressSanitizer the pools stay on, and each fault with a pooled
// block is reported where it happens.
class CheckedBlockPoolDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CheckedBlockPoolDeathTest, UseAfterFree) {
    EXPECT_DEATH(
        {
            auto* record = new PooledRecord{};
            delete record;
            static_cast<void>(*static_cast<volatile std::uint64_t*>(&record->words[1]));
        },
        "AddressSanitizer: use-after-poison");
}

TEST_F(CheckedBlockPoolDeathTest, DoubleFree) {
    EXPECT_DEATH(
        {
            auto* record = new PooledRecord{};
            delete record;
            delete record;
        },
        "double free of a pooled block of 40 bytes");
}

TEST_F(CheckedBlockPoolDeathTest, WritePastTheBlock) {
    EXPECT_DEATH(
        {
            // Two blocks side by side, both in use: a write one byte past
            // the first does not reach into the second unnoticed.
            auto* first = static_cast<unsigned char*>(OddPool::allocate());
            auto* second = static_cast<unsigned char*>(OddPool::allocate());
            static_cast<void>(second);
            static_cast<volatile unsigned char*>(first)[24] = 1;
        },
        "AddressSanitizer");
}

TEST_F(CheckedBlockPoolDeathTest, BlockStillOutAtExitIsALeak) {
    EXPECT_EXIT(
        {
            static_cast<void>(new PooledRecord{});
            std::exit(0);
        },
        ::testing::ExitedWithCode(23), "1 pooled block\\(s\\) of up to 40 bytes still allocated at exit");
}
#endif

}  // namespace
}  // namespace orvane
