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
    // The block just freed is the next one handed out (with plain
    // allocation, or poisoned pools, every block is its own).
    if (pooling::poolMode() == pooling::PoolMode::kPooled) {
        EXPECT_EQ(second, first);
    }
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
#ifndef ORVANE_PLAIN_ALLOCATION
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

// Every class, at each of its sizes and alignments, through the path every
// pooled block takes: a few blocks of each size from 1 to the largest pooled
// one, and for each class more than one chunk holds, all in use at once.
// Each block is as aligned as its size allows (up to max_align_t), filled to
// its last byte and keeps its bytes, and no two overlap. Freed again, the
// pools' counters come back to where they were.
TEST(BlockPoolTest, EveryClassHandsOutWholeAlignedBlocksApart) {
    struct Held {
        unsigned char* block;
        std::size_t size;
    };
    releaseThreadReserve();
    const std::size_t before = poolCounters().blocksOut;
    std::vector<Held> held;
    auto take = [&](std::size_t size) {
        const int cls = pooling::classOf(pooling::strideFor(size));
        auto* block = static_cast<unsigned char*>(pooling::takeBlock(cls, size));
        std::memset(block, static_cast<int>(held.size() & 0xFF), size);
        held.push_back({block, size});
    };
    for (std::size_t size = 1; size <= pooling::kLargestPooledSize; ++size) {
        for (int i = 0; i < 3; ++i) take(size);
    }
    for (int cls = 0; cls < pooling::kClassCount; ++cls) {
        std::size_t size = 1;
        while (size < pooling::kLargestPooledSize && pooling::classOf(pooling::strideFor(size + 1)) <= cls)
            ++size;
        ASSERT_EQ(pooling::classOf(pooling::strideFor(size)), cls);
        for (std::size_t i = 0; i < std::size_t{128} * 1024 / size + 2; ++i) take(size);
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        const Held& one = held[i];
        std::size_t alignment = 1;
        while (alignment < alignof(std::max_align_t) && one.size % (alignment * 2) == 0) alignment *= 2;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(one.block) % alignment, 0u) << one.size;
        ASSERT_EQ(one.block[0], i & 0xFF) << one.size;
        ASSERT_EQ(one.block[one.size - 1], i & 0xFF) << one.size;
    }
    std::vector<Held> sorted = held;
    std::sort(sorted.begin(), sorted.end(), [](const Held& a, const Held& b) { return a.block < b.block; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_LE(sorted[i - 1].block + sorted[i - 1].size, sorted[i].block) << sorted[i - 1].size;
    }
    for (const Held& one : held)
        pooling::giveBlock(pooling::classOf(pooling::strideFor(one.size)), one.block);
    releaseThreadReserve();
    EXPECT_EQ(poolCounters().blocksOut, before);
}

// The poisoned pools (AddressSanitizer with ORVANE_CHECKED_POOLS) report
// each fault with a pooled block where it happens.
class PoisonedBlockPoolDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (pooling::poolMode() != pooling::PoolMode::kPoisoned) GTEST_SKIP() << "the pools are not poisoned";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(PoisonedBlockPoolDeathTest, UseAfterFree) {
    EXPECT_DEATH(
        {
            auto* record = new PooledRecord{};
            delete record;
            static_cast<void>(*static_cast<volatile std::uint64_t*>(&record->words[1]));
        },
        "AddressSanitizer: use-after-poison");
}

TEST_F(PoisonedBlockPoolDeathTest, DoubleFree) {
    EXPECT_DEATH(
        {
            auto* record = new PooledRecord{};
            delete record;
            delete record;
        },
        "double free of a pooled block of 40 bytes");
}

TEST_F(PoisonedBlockPoolDeathTest, WritePastTheBlock) {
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

TEST_F(PoisonedBlockPoolDeathTest, BlockStillOutAtExitIsALeak) {
    EXPECT_EXIT(
        {
            static_cast<void>(new PooledRecord{});
            std::exit(0);
        },
        ::testing::ExitedWithCode(23), "1 pooled block\\(s\\) of up to 40 bytes still allocated at exit");
}

}  // namespace
}  // namespace orvane
