// The depot behind the threads' reserves, the chunks and regions the blocks
// are cut from, and the checked build's poisoning (see block_pool.h).
//
// Locks: one per class for its depot, one for the regions; a class's lock
// may be held while the regions' is taken, never the other way round. Every
// field of a chunk's header is read and written under its class's lock,
// except by the one thread that is cutting the chunk, which keeps its place
// in its own state and publishes it under the lock when it stops.
#include "orvane/support/internal/block_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#ifdef ORVANE_POOLS_CHECKED
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace orvane {
namespace pooling {
namespace {

// A chunk is aligned to its size, so a block's chunk is its address with the
// low bits cleared. 128 KiB leave little unused at a chunk's end for the
// larger blocks (a 100-slot array of 800 bytes wastes 0.5 %); regions of
// 2 MiB are few enough that the C library's own bookkeeping for them costs
// about 0.2 % of what they hold.
constexpr std::size_t kChunkBytes = std::size_t{128} * 1024;
constexpr std::size_t kChunksPerRegion = 16;
constexpr std::size_t kRegionBytes = kChunkBytes * kChunksPerRegion;
// A class keeps chunks whose blocks are all free, for its next blocks, up to
// this many bytes in all; the others go back to their regions.
constexpr std::size_t kKeptFreeBytes = std::size_t{2} * 1024 * 1024;
// The regions keep free chunks up to the larger of this and the most the
// pools have had in use since a thread last ended, so that a program that
// makes and frees large values one after the other does not give their
// memory back and fault it in again for each (a third more page faults, and
// 4 to 7 % in time, on documents of several MB). When a thread ends, or
// calls releaseThreadReserve, the peak is forgotten and the regions keep
// only this much.
constexpr std::size_t kKeptRegionBytes = std::size_t{2} * 1024 * 1024;
// A thread's reserve of one class holds about this many bytes, and at least
// kReserveLeastBlocks blocks: enough that a thread making and freeing values
// of a few thousand blocks keeps them all, and bounded, so that one that
// frees more than it makes passes the rest on. A thread whose reserve ran
// over and then ran dry (it frees large values and makes them again) gets a
// reserve twice as large, up to kReserveGrowths times.
constexpr std::size_t kReserveBytes = std::size_t{256} * 1024;
constexpr int kReserveGrowths = 2;
constexpr unsigned kReserveLeastBlocks = 16;
constexpr std::size_t kChunkHeaderBytes = 64;

constexpr std::size_t strideOfClass(int cls) {
    const std::size_t index = static_cast<std::size_t>(cls);
    constexpr std::size_t kFineClasses = kFineStrideLimit / 8;
    return index < kFineClasses ? (index + 1) * 8 : kFineStrideLimit + (index - kFineClasses + 1) * 32;
}
static_assert(classOf(strideOfClass(0)) == 0 && classOf(strideOfClass(63)) == 63 &&
                  classOf(strideOfClass(64)) == 64 &&
                  classOf(strideOfClass(kClassCount - 1)) == kClassCount - 1,
              "every class has the stride it is found by");
static_assert(strideOfClass(kClassCount - 1) == strideFor(kLargestPooledSize), "the last class");

int reserveLimit(int cls, int growths) {
    const std::size_t blocks = (kReserveBytes << growths) / strideOfClass(cls);
    return blocks < kReserveLeastBlocks ? static_cast<int>(kReserveLeastBlocks) : static_cast<int>(blocks);
}

// How many blocks an overflowing reserve sorts back into their chunks at
// once: about this many bytes, at least kReserveLeastBlocks, at most half
// the reserve.
constexpr std::size_t kSortedBytes = 8192;
int hotBlocks(int cls, int limit) {
    const auto blocks = static_cast<int>(kSortedBytes / strideOfClass(cls));
    return std::min(std::max(blocks, static_cast<int>(kReserveLeastBlocks)), limit / 2);
}

// How many blocks are cut at once for a reserve: about a page, so that fresh
// memory is touched only a little ahead of its use.
constexpr std::size_t kCutBytes = 4096;
int cutBatch(int cls) {
    const std::size_t blocks = kCutBytes / strideOfClass(cls);
    return blocks < 1 ? 1 : static_cast<int>(blocks);
}

// The link inside a free block. In the checked build a free block is
// poisoned whole, and its link is reached through a brief unpoisoning.
FreeBlock* nextOf(FreeBlock* block) {
#ifdef ORVANE_POOLS_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
    FreeBlock* next = block->next;
    ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
    return next;
#else
    return block->next;
#endif
}

void setNext(FreeBlock* block, FreeBlock* next) {
#ifdef ORVANE_POOLS_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
    block->next = next;
    ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
#else
    block->next = next;
#endif
}

struct Region;

enum ChunkList : std::uint8_t { kInNoList, kWithFree, kWithRoom };

// The header at the start of every chunk; the blocks follow it. A chunk is
// on its class's list of chunks with free blocks, or else on the list of
// chunks with room left to cut that no thread is cutting, or on neither.
struct Chunk {
    Chunk* prev;
    Chunk* next;
    FreeBlock* freeList;
    Region* region;
    std::uint32_t freeCount;  // blocks on freeList
    std::uint32_t cut;        // blocks cut so far, as last published
    std::uint32_t capacity;
    bool beingCut;
    bool kept;  // every block free, and counted among the kept free bytes
    ChunkList list;

    char* firstBlock() { return reinterpret_cast<char*>(this) + kChunkHeaderBytes; }
    // Every block cut from the chunk is free, so none is out anywhere.
    bool allFree() const { return !beingCut && freeCount == cut; }
};
static_assert(sizeof(Chunk) <= kChunkHeaderBytes, "the header fits before the first block");
static_assert(kChunkHeaderBytes % alignof(std::max_align_t) == 0, "the first block is aligned");

// A chunk is aligned to its size, so the block's offset within its chunk is
// the low bits of its address; stepping back by it keeps the pointer's
// provenance, which rounding the integer address down would not.
Chunk* chunkOf(void* block) {
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) & (std::uintptr_t{kChunkBytes} - 1);
    return reinterpret_cast<Chunk*>(static_cast<char*>(block) - offset);
}

enum RegionList : std::uint8_t { kRegionInNoList, kRegionPartial, kRegionIdle };

// A region's chunks are handed out in order the first time, then from the
// chunks given back.
struct Region {
    char* base;
    Region* prev;
    Region* next;
    Chunk* returned;  // linked through Chunk::next
    std::size_t returnedCount;
    std::size_t fresh;  // the index of the first chunk never handed out
    RegionList list;

    std::size_t freeChunks() const { return returnedCount + (kChunksPerRegion - fresh); }
};

template <typename Node>
void pushFront(Node*& head, Node* node) {
    node->prev = nullptr;
    node->next = head;
    if (head != nullptr) head->prev = node;
    head = node;
}

// The list's first node, taken off it; the list is not empty.
template <typename Node>
Node* popFront(Node*& head) {
    Node* node = head;
    head = node->next;
    if (head != nullptr) head->prev = nullptr;
    return node;
}

template <typename Node>
void unlink(Node*& head, Node* node) {
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next != nullptr) node->next->prev = node->prev;
}

struct RegionStore {
    std::mutex lock;
    Region* partial = nullptr;  // some chunks free, some in use
    Region* idle = nullptr;     // every chunk free
    std::size_t regions = 0;
    std::size_t keptBytes = 0;  // of free chunks in the regions
    std::size_t peakInUse = 0;  // bytes of chunks handed out, at the most
    // The bytes of chunks whose blocks are all free, kept by the classes,
    // which change it under their own locks.
    std::atomic<std::size_t> classKeptBytes{0};
};

struct Depot {
    std::mutex lock;
    Chunk* withFree = nullptr;
    Chunk* withRoom = nullptr;
    std::size_t cutTotal = 0;   // blocks cut from the class's chunks, as published
    std::size_t freeTotal = 0;  // blocks on the chunks' free lists
    std::size_t chunks = 0;
};

struct Shared {
    RegionStore store;
    Depot depots[kClassCount];
};

// Never destroyed: a static object's destructor or a thread that outlives
// main may still free blocks. Made on first use, so it is ready for any
// static object's constructor that allocates, whatever the order the files'
// static objects are made in (not every thread library makes a mutex in a
// constant expression, so it cannot be constant-initialised everywhere).
Shared& shared() {
    alignas(Shared) static unsigned char storage[sizeof(Shared)];
    static Shared* const made = new (storage) Shared();
    return *made;
}

RegionStore& store() { return shared().store; }
Depot& depotOf(int cls) { return shared().depots[cls]; }

#ifdef ORVANE_POOLS_CHECKED
void reportBlocksStillOut();
bool endingOnError = false;
#endif

// The chunks of a region that are free, and a region's own list.
void relistRegion(RegionStore& regions, Region* region) {
    const std::size_t available = region->freeChunks();
    const RegionList target = available == kChunksPerRegion ? kRegionIdle
                              : available > 0               ? kRegionPartial
                                                            : kRegionInNoList;
    if (target == region->list) return;
    if (region->list == kRegionPartial) unlink(regions.partial, region);
    if (region->list == kRegionIdle) unlink(regions.idle, region);
    if (target == kRegionPartial) pushFront(regions.partial, region);
    if (target == kRegionIdle) pushFront(regions.idle, region);
    region->list = target;
}

Region* newRegion(RegionStore& regions) {
    char* base = static_cast<char*>(::operator new (kRegionBytes, std::align_val_t{kChunkBytes}));
    Region* region = nullptr;
    try {
        region = new Region{base, nullptr, nullptr, nullptr, 0, 0, kRegionInNoList};
    } catch (...) {
        ::operator delete (base, std::align_val_t{kChunkBytes});
        throw;
    }
#ifdef ORVANE_POOLS_CHECKED
    ASAN_POISON_MEMORY_REGION(base, kRegionBytes);
    if (regions.regions == 0) std::atexit(reportBlocksStillOut);
#endif
    regions.keptBytes += kRegionBytes;
    ++regions.regions;
    relistRegion(regions, region);
    return region;
}

void deleteRegion(Region* region) {
#ifdef ORVANE_POOLS_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(region->base, kRegionBytes);
#endif
    ::operator delete (region->base, std::align_val_t{kChunkBytes});
    delete region;
}

// Idle regions go back to the system allocator while the free chunks pass
// their bound.
void trimRegions(RegionStore& regions) {
    const std::size_t bound = regions.peakInUse > kKeptRegionBytes ? regions.peakInUse : kKeptRegionBytes;
    while (regions.keptBytes > bound && regions.idle != nullptr) {
        Region* idle = popFront(regions.idle);
        regions.keptBytes -= kRegionBytes;
        --regions.regions;
        deleteRegion(idle);
    }
}

// A thread is ending, or asked: the regions forget their peak.
void forgetPeak() {
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    regions.peakInUse = regions.regions * kRegionBytes - regions.keptBytes;
    trimRegions(regions);
}

// A chunk for a class, from a region that is in use before an idle one.
Chunk* takeChunk() {
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    Region* region = regions.partial != nullptr ? regions.partial : regions.idle;
    if (region == nullptr) region = newRegion(regions);
    Chunk* chunk;
    if (region->returned != nullptr) {
        chunk = region->returned;
        region->returned = chunk->next;
        --region->returnedCount;
    } else {
        chunk = reinterpret_cast<Chunk*>(region->base + region->fresh * kChunkBytes);
        ++region->fresh;
#ifdef ORVANE_POOLS_CHECKED
        ASAN_UNPOISON_MEMORY_REGION(chunk, kChunkHeaderBytes);
#endif
    }
    regions.keptBytes -= kChunkBytes;
    const std::size_t inUse = regions.regions * kRegionBytes - regions.keptBytes;
    if (inUse > regions.peakInUse) regions.peakInUse = inUse;
    relistRegion(regions, region);
    chunk->region = region;
    return chunk;
}

// A chunk whose blocks are all free goes back to its region; past the bound
// of free chunks, idle regions go back to the system allocator.
void giveChunk(Chunk* chunk) {
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    Region* region = chunk->region;
    chunk->next = region->returned;
    region->returned = chunk;
    ++region->returnedCount;
    regions.keptBytes += kChunkBytes;
    relistRegion(regions, region);
    trimRegions(regions);
}

// The chunk's list follows from its state.
void relistChunk(Depot& depot, Chunk* chunk) {
    const ChunkList target = chunk->freeCount > 0                               ? kWithFree
                             : !chunk->beingCut && chunk->cut < chunk->capacity ? kWithRoom
                                                                                : kInNoList;
    if (target == chunk->list) return;
    if (chunk->list == kWithFree) unlink(depot.withFree, chunk);
    if (chunk->list == kWithRoom) unlink(depot.withRoom, chunk);
    if (target == kWithFree) pushFront(depot.withFree, chunk);
    if (target == kWithRoom) pushFront(depot.withRoom, chunk);
    chunk->list = target;
}

// A chunk whose blocks are all free stays with its class while the kept
// free bytes allow (its free list is handed out again whole), and goes back
// to its region otherwise.
void settle(Depot& depot, Chunk* chunk) {
    if (!chunk->allFree()) {
        relistChunk(depot, chunk);
        return;
    }
    if (chunk->kept) return;
    std::atomic<std::size_t>& keptBytes = store().classKeptBytes;
    if (chunk->cut > 0 && keptBytes.load(std::memory_order_relaxed) + kChunkBytes <= kKeptFreeBytes) {
        keptBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
        chunk->kept = true;
        relistChunk(depot, chunk);
        return;
    }
    if (chunk->list == kWithFree) unlink(depot.withFree, chunk);
    if (chunk->list == kWithRoom) unlink(depot.withRoom, chunk);
    depot.freeTotal -= chunk->freeCount;
    depot.cutTotal -= chunk->cut;
    --depot.chunks;
    giveChunk(chunk);
}

// A kept chunk's blocks are being taken: it no longer counts as free.
void unkeep(Chunk* chunk) {
    if (!chunk->kept) return;
    chunk->kept = false;
    store().classKeptBytes.fetch_sub(kChunkBytes, std::memory_order_relaxed);
}

Chunk* newChunk(Depot& depot, int cls) {
    Chunk* chunk = takeChunk();
    chunk->prev = nullptr;
    chunk->next = nullptr;
    chunk->freeList = nullptr;
    chunk->freeCount = 0;
    chunk->cut = 0;
    chunk->capacity = static_cast<std::uint32_t>((kChunkBytes - kChunkHeaderBytes) / strideOfClass(cls));
    chunk->beingCut = false;
    chunk->kept = false;
    chunk->list = kInNoList;
    ++depot.chunks;
    return chunk;
}

// A run of blocks of one chunk, linked, joins the chunk's free list.
void joinChunk(Depot& depot, Chunk* chunk, FreeBlock* first, FreeBlock* last, std::uint32_t count) {
    setNext(last, chunk->freeList);
    chunk->freeList = first;
    const std::uint32_t before = chunk->freeCount;
    chunk->freeCount = before + count;
    if (before == 0 || chunk->freeCount == chunk->cut) settle(depot, chunk);
}

// Up to `count` blocks from the head of the list rejoin their chunks' free
// lists; the rest of the list is returned. Blocks freed one after the other
// mostly share a chunk, so each run of them joins its chunk at once.
FreeBlock* dissolve(Depot& depot, FreeBlock* list, std::size_t count) {
    if (list == nullptr || count == 0) return list;
    depot.freeTotal += count;  // corrected below if the list is shorter
    std::size_t left = count;
    FreeBlock* first = list;
    FreeBlock* last = list;
    Chunk* chunk = chunkOf(list);
    std::uint32_t run = 1;
    list = nextOf(list);
    --left;
    while (list != nullptr && left > 0) {
        FreeBlock* block = list;
        list = nextOf(block);
        --left;
        Chunk* owner = chunkOf(block);
        if (owner == chunk) {
            last = block;
            ++run;
            continue;
        }
        joinChunk(depot, chunk, first, last, run);
        chunk = owner;
        first = block;
        last = block;
        run = 1;
    }
    joinChunk(depot, chunk, first, last, run);
    depot.freeTotal -= left;
    return list;
}

// Where a thread stands in the chunk it is cutting, and how its reserve of
// the class has grown.
struct Cutter {
    char* next;
    char* end;
    Chunk* chunk;
    int growths;
    bool ranOver;
};

// How many copies of the reserves (one per program or shared library that
// inlines the common path) a thread is served for; any more are served
// through the depot directly.
constexpr int kReserveCopies = 8;

// Trivially destructible, so that it can still be read after the thread's
// farewell has run.
struct ThreadState {
    Cutter cutters[kClassCount];
    ThreadReserve* served[kReserveCopies];
    bool farewellSet;
    bool ended;
};
thread_local ThreadState threadState = {};

void stopCutting(Depot& depot, Cutter& cutter, int cls) {
    Chunk* chunk = cutter.chunk;
    const auto cut = static_cast<std::uint32_t>(static_cast<std::size_t>(cutter.next - chunk->firstBlock()) /
                                                strideOfClass(cls));
    depot.cutTotal += cut - chunk->cut;
    chunk->cut = cut;
    chunk->beingCut = false;
    cutter.next = nullptr;
    cutter.end = nullptr;
    cutter.chunk = nullptr;
    settle(depot, chunk);
}

// The reserves and the chunks being cut go back to the depot.
void returnReserves(ThreadState& thread, bool ending) {
    for (ThreadReserve* reserves : thread.served) {
        if (reserves == nullptr) break;
        for (int cls = 0; cls < kClassCount; ++cls) {
            ThreadReserve& reserve = reserves[cls];
            if (reserve.head != nullptr) {
                Depot& depot = depotOf(cls);
                std::lock_guard<std::mutex> guard(depot.lock);
                dissolve(depot, reserve.head, static_cast<std::size_t>(reserve.limit - reserve.room));
            }
            reserve.head = nullptr;
            if (ending) reserve.limit = 0;
            reserve.room = reserve.limit;
        }
    }
    for (int cls = 0; cls < kClassCount; ++cls) {
        Cutter& cutter = thread.cutters[cls];
        if (cutter.chunk == nullptr) continue;
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(depot.lock);
        stopCutting(depot, cutter, cls);
    }
}

// The thread that made the program's static objects: its thread_local
// objects are destroyed when the program exits.
const std::thread::id mainThread = std::this_thread::get_id();

// Made on a thread's first visit to the depot; its destructor runs when the
// thread ends (for the main thread, when the program exits).
struct Farewell {
    bool set = false;
    ~Farewell() {
        ThreadState& thread = threadState;
#ifndef ORVANE_POOLS_CHECKED
        // At the program's exit the reserves need not be sorted back into
        // their chunks: they stay where they are, in regions still held.
        if (std::this_thread::get_id() == mainThread) {
            for (ThreadReserve* reserves : thread.served) {
                if (reserves == nullptr) break;
                for (int cls = 0; cls < kClassCount; ++cls) reserves[cls] = ThreadReserve{nullptr, 0, 0};
            }
            thread.ended = true;
            return;
        }
#endif
        returnReserves(thread, true);
        thread.ended = true;
        forgetPeak();
    }
};
thread_local Farewell farewell;

// Whether the thread keeps reserves in this copy of the array.
bool serve(ThreadState& thread, ThreadReserve* reserves) {
    if (thread.ended) return false;
    for (ThreadReserve*& served : thread.served) {
        if (served == reserves) return true;
        if (served == nullptr) {
            if (!thread.farewellSet) {
                farewell.set = true;
                thread.farewellSet = true;
            }
            served = reserves;
            return true;
        }
    }
    return false;
}

// One block, for a thread that keeps no reserve.
void* takeOne(int cls) {
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(depot.lock);
    if (Chunk* chunk = depot.withFree) {
        FreeBlock* block = chunk->freeList;
        unkeep(chunk);
        chunk->freeList = nextOf(block);
        --chunk->freeCount;
        --depot.freeTotal;
        relistChunk(depot, chunk);
        return block;
    }
    Chunk* chunk = depot.withRoom != nullptr ? depot.withRoom : newChunk(depot, cls);
    void* block = chunk->firstBlock() + chunk->cut * strideOfClass(cls);
    ++chunk->cut;
    ++depot.cutTotal;
    relistChunk(depot, chunk);
    return block;
}

void giveOne(int cls, FreeBlock* block) {
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(depot.lock);
    setNext(block, nullptr);
    dissolve(depot, block, 1);
}

// The next block of the chunk being cut, and up to `more` after it into the
// empty reserve, so that the allocations after this one take the common
// path. They are cut in address order, which is how they are then used.
void* cutBlocks(ThreadReserve& reserve, Cutter& cutter, std::size_t stride, int more) {
    char* block = cutter.next;
    cutter.next += stride;
    FreeBlock* head = nullptr;
    int count = 0;
    const auto left = static_cast<std::size_t>(cutter.end - cutter.next) / stride;
    const std::size_t batch = left < static_cast<std::size_t>(more) ? left : static_cast<std::size_t>(more);
    // Linked from the last to the first, so that the first is handed out first.
    char* last = cutter.next + batch * stride;
    for (char* place = last; place != cutter.next;) {
        place -= stride;
        FreeBlock* freed = reinterpret_cast<FreeBlock*>(place);
        setNext(freed, head);
        head = freed;
        ++count;
    }
    cutter.next = last;
    reserve.head = head;
    reserve.room = reserve.limit - count;
    return block;
}

}  // namespace

void* takeFromDepot(ThreadReserve* reserves, int cls) {
    ThreadState& thread = threadState;
    if (!serve(thread, reserves)) return takeOne(cls);
    ThreadReserve& reserve = reserves[cls];
    Cutter& cutter = thread.cutters[cls];
    if (cutter.ranOver) {
        cutter.ranOver = false;
        if (cutter.growths < kReserveGrowths) ++cutter.growths;
    }
    const int limit = reserveLimit(cls, cutter.growths);
    // Empty: the reserve takes a fresh bound.
    reserve.limit = limit;
    reserve.room = limit;
    const std::size_t stride = strideOfClass(cls);
    if (cutter.next != cutter.end) return cutBlocks(reserve, cutter, stride, cutBatch(cls));
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(depot.lock);
    if (Chunk* chunk = depot.withFree) {
        // The chunk's whole free list becomes the reserve: its blocks lie
        // together, and nothing is walked under the lock.
        FreeBlock* block = chunk->freeList;
        const std::uint32_t taken = chunk->freeCount;
        unkeep(chunk);
        chunk->freeList = nullptr;
        chunk->freeCount = 0;
        depot.freeTotal -= taken;
        relistChunk(depot, chunk);
        const int kept = static_cast<int>(taken) - 1;
        reserve.head = nextOf(block);
        reserve.limit = kept + limit / 2 > limit ? kept + limit / 2 : limit;
        reserve.room = reserve.limit - kept;
        return block;
    }
    if (cutter.chunk != nullptr) stopCutting(depot, cutter, cls);
    Chunk* chunk = depot.withRoom != nullptr ? depot.withRoom : newChunk(depot, cls);
    chunk->beingCut = true;
    relistChunk(depot, chunk);
    cutter.chunk = chunk;
    cutter.next = chunk->firstBlock() + chunk->cut * stride;
    cutter.end = chunk->firstBlock() + chunk->capacity * stride;
    return cutBlocks(reserve, cutter, stride, cutBatch(cls));
}

void giveToDepot(ThreadReserve* reserves, int cls, void* block) {
    ThreadState& thread = threadState;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    ThreadReserve& reserve = reserves[cls];
    if (!serve(thread, reserves)) {
        // Every free of a thread that keeps no reserve comes here.
        reserve.room = 0;
        giveOne(cls, freed);
        return;
    }
    Cutter& cutter = thread.cutters[cls];
    const int limit = reserveLimit(cls, cutter.growths);
    setNext(freed, reserve.head);
    reserve.head = freed;
    if (reserve.limit == 0) {
        reserve.limit = limit;
        reserve.room = limit - 1;
        return;
    }
    // Past the bound: the newest blocks rejoin their chunks while they are
    // still in the nearest caches, a few KiB of them at a time, and as many
    // more as bring a reserve that a chunk's free list made larger back under
    // its bound. Sorting up to half a reserve at once would reach blocks that
    // have mostly left the caches by then.
    cutter.ranOver = true;
    const int count = reserve.limit + 1;
    const int hot = hotBlocks(cls, limit);
    const int kept = std::min(count, limit) - hot;
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(depot.lock);
    reserve.head = dissolve(depot, reserve.head, static_cast<std::size_t>(count - kept));
    reserve.limit = limit;
    reserve.room = limit - kept;
}

#ifdef ORVANE_POOLS_CHECKED
namespace {

// A block handed out lies whole inside its chunk, at a block's place.
void checkPlace(void* block, int cls) {
    const std::size_t stride = strideOfClass(cls);
    Chunk* chunk = chunkOf(block);
    const auto offset = static_cast<std::size_t>(static_cast<char*>(block) - chunk->firstBlock());
    if (static_cast<char*>(block) >= chunk->firstBlock() && offset % stride == 0 &&
        kChunkHeaderBytes + offset + stride <= kChunkBytes) {
        return;
    }
    std::fprintf(stderr, "orvane: a pooled block of %zu bytes at %p lies outside its chunk\n",
                 stride - kRedZone, block);
    __sanitizer_print_stack_trace();
    std::abort();
}

[[noreturn]] void reportBadFree(void* block, std::size_t size) {
    std::fprintf(stderr,
                 "orvane: double free of a pooled block of %zu bytes at %p (or it was never handed out)\n",
                 size, block);
    // Touching the poisoned block makes AddressSanitizer report it, with
    // the stack of this free.
    static_cast<void>(*static_cast<volatile char*>(block));
    std::abort();
}

void reportBlocksStillOut() {
    if (endingOnError) return;
    std::size_t total = 0;
    for (int cls = 0; cls < kClassCount; ++cls) {
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(depot.lock);
        const std::size_t out = depot.cutTotal - depot.freeTotal;
        if (out == 0) continue;
        std::fprintf(stderr, "orvane: %zu pooled block(s) of up to %zu bytes still allocated at exit\n", out,
                     strideOfClass(cls) - kRedZone);
        total += out;
    }
    if (total == 0) return;
    std::fprintf(
        stderr,
        "SUMMARY: orvane: %zu pooled block(s) leaked (build with ORVANE_PLAIN_ALLOCATION to see where "
        "they were made)\n",
        total);
    std::fflush(nullptr);
    std::_Exit(23);
}

}  // namespace

void* takeCheckedBlock(int cls, std::size_t size) {
    ThreadReserve& reserve = threadReserves[cls];
    void* block;
    if (reserve.head != nullptr) {
        block = reserve.head;
        reserve.head = nextOf(reserve.head);
        ++reserve.room;
    } else {
        block = takeFromDepot(threadReserves, cls);
    }
    checkPlace(block, cls);
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

void giveCheckedBlock(int cls, void* block, std::size_t size) {
    if (__asan_address_is_poisoned(block)) reportBadFree(block, size);
    ASAN_POISON_MEMORY_REGION(block, strideOfClass(cls));
    ThreadReserve& reserve = threadReserves[cls];
    if (--reserve.room >= 0) {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        setNext(freed, reserve.head);
        reserve.head = freed;
        return;
    }
    giveToDepot(threadReserves, cls, block);
}

void noteEndingOnError() { endingOnError = true; }
#else
// A program built with AddressSanitizer, the library without: its blocks
// take the common path of BlockPool, in the class this build gives their
// size (its own class counts the gap the checked build puts after a block).
void* takeCheckedBlock(int cls, std::size_t size) {
    static_cast<void>(cls);
    return takeBlock(classOf(strideFor(size)));
}

void giveCheckedBlock(int cls, void* block, std::size_t size) {
    static_cast<void>(cls);
    giveBlock(classOf(strideFor(size)), block);
}

void noteEndingOnError() {}
#endif

}  // namespace pooling

PoolCounters poolCounters() {
    using namespace pooling;
    PoolCounters counters{};
    ThreadState& thread = threadState;
    long long out = 0;
    for (int cls = 0; cls < kClassCount; ++cls) {
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(depot.lock);
        long long classOut = static_cast<long long>(depot.cutTotal) - static_cast<long long>(depot.freeTotal);
        std::size_t inReserve = depot.freeTotal;
        const Cutter& cutter = thread.cutters[cls];
        if (cutter.chunk != nullptr) {
            const std::size_t cut =
                static_cast<std::size_t>(cutter.next - cutter.chunk->firstBlock()) / strideOfClass(cls);
            classOut += static_cast<long long>(cut) - static_cast<long long>(cutter.chunk->cut);
        }
        for (ThreadReserve* reserves : thread.served) {
            if (reserves == nullptr) break;
            const int count = reserves[cls].limit - reserves[cls].room;
            classOut -= count;
            inReserve += static_cast<std::size_t>(count);
        }
        out += classOut;
        counters.blocksInReserve += inReserve;
        counters.chunksInUse += depot.chunks;
    }
    counters.blocksOut = out > 0 ? static_cast<std::size_t>(out) : 0;
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    counters.regionsHeld = regions.regions;
    counters.bytesHeld = regions.regions * kRegionBytes;
    return counters;
}

void releaseThreadReserve() {
    pooling::ThreadState& thread = pooling::threadState;
    if (!thread.ended) pooling::returnReserves(thread, false);
    pooling::forgetPeak();
}

}  // namespace orvane
