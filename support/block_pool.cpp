// The depot behind the threads' reserves, the chunks and regions the blocks
// are cut from, and the poisoned pools (see block_pool.h).
//
// Locks: kDepotLocks for the classes' depots (a class's lock is the one its
// number falls on, counted round), one for the regions. A class's lock may
// be held while the regions' is taken, never the other way round, and no
// two depot locks are held at once but by a fork, which takes them all in
// order and then the regions'. Every field of a chunk's header is read and
// written under its class's lock, except by the one thread that is cutting
// the chunk, which keeps its place in its own state and publishes it under
// the lock when it stops.
#include "orvane/support/internal/block_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "orvane/support/internal/assertions.h"
#include "sanitizer_presence.h"

#if !defined(_WIN32)
#include <pthread.h>
#endif

// The poisoned pools: a library built with AddressSanitizer and
// ORVANE_CHECKED_POOLS keeps its pools on under it, to check their own code.
#if defined(ORVANE_CHECKED_POOLS) && defined(__SANITIZE_ADDRESS__)
#define ORVANE_POISONED_POOLS 1
#elif defined(ORVANE_CHECKED_POOLS) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_POISONED_POOLS 1
#endif
#endif
#ifdef ORVANE_POISONED_POOLS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) (static_cast<void>(address), static_cast<void>(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) (static_cast<void>(address), static_cast<void>(size))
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
constexpr std::size_t kChunkHeaderBytes = 64;
// The regions keep free chunks up to this many bytes, or up to the most the
// pools had in use lately (a peak that lapses kPeakLife after it was last
// reached or a chunk last taken): so large values made and freed one after
// the other reuse their memory (else a third more page faults and 4 to 7 %
// in time on documents of several MB), and a thread that frees a large
// container gets it back within kPeakLife and a further visit to the depot.
constexpr std::size_t kRegionKeptBytes = std::size_t{2} * 1024 * 1024;
constexpr std::chrono::milliseconds kPeakLife{1000};
// A thread's reserve of one class holds about this many bytes, and at least
// kReserveLeastBlocks blocks: enough that a thread making and freeing values
// of a few thousand blocks keeps them all, and bounded, so that one that
// frees more than it makes passes the rest on. A reserve of 1 MiB (or one
// grown so) is 1 % faster on nested documents, but holds all that a thread
// that lives on makes and frees, which then never gives its memory back.
constexpr std::size_t kReserveBytes = std::size_t{256} * 1024;
constexpr int kReserveLeastBlocks = 16;
// How many blocks an overflowing reserve sorts back into their chunks at
// once: about this many bytes, at least kReserveLeastBlocks, at most half
// the reserve. They are its newest, still in the nearest caches (sorting
// all but half a reserve back at once costs nested documents 1 %).
constexpr std::size_t kSortedBytes = 8192;
// A thread looks whether the peak has lapsed once in this many visits to the
// depot, so that the clock is read seldom.
constexpr unsigned kVisitsPerLapseCheck = 16;
// How many blocks are cut at once for a reserve: about a page, so that fresh
// memory is touched only a little ahead of its use.
constexpr std::size_t kCutBytes = 4096;
// The poisoned pools put a poisoned gap after every block, so that a write
// just past it is caught even when the next block is in use, and hold each
// class's last kQuarantined freed blocks back, poisoned, before they are
// handed out again.
#ifdef ORVANE_POISONED_POOLS
constexpr std::size_t kRedZone = 16;
constexpr int kQuarantined = 64;
#else
constexpr std::size_t kRedZone = 0;
#endif

constexpr std::size_t strideOfClass(int cls) {
    const auto index = static_cast<std::size_t>(cls);
    constexpr std::size_t kFineClasses = kFineStrideLimit / 8;
    return index < kFineClasses ? (index + 1) * 8 : kFineStrideLimit + (index - kFineClasses + 1) * 32;
}
static_assert(classOf(strideOfClass(0)) == 0 && classOf(strideOfClass(63)) == 63 &&
                  classOf(strideOfClass(64)) == 64 &&
                  classOf(strideOfClass(kClassCount - 1)) == kClassCount - 1,
              "every class has the stride it is found by");
static_assert(strideOfClass(kClassCount - 1) == strideFor(kLargestPooledSize), "the last class");

// The distance between two blocks of a class in its chunks.
constexpr std::size_t slotOfClass(int cls) { return strideOfClass(cls) + kRedZone; }

int reserveLimit(int cls) {
    const auto blocks = static_cast<int>(kReserveBytes / strideOfClass(cls));
    return std::max(blocks, kReserveLeastBlocks);
}

int sortedAtOnce(int cls, int limit) {
    const auto blocks = static_cast<int>(kSortedBytes / strideOfClass(cls));
    return std::min(std::max(blocks, kReserveLeastBlocks), limit / 2);
}

int cutAtOnce(int cls) { return std::max(static_cast<int>(kCutBytes / slotOfClass(cls)), 1); }

#ifndef ORVANE_POISONED_POOLS
// Looked up on a thread's first visit to the depot and kept, with no guard
// of a static: a fork while another thread held that guard would leave it
// held for ever in the child. Threads that look at once find the same.
enum : std::uint8_t { kModeUnknown, kModePooled, kModePlain };
std::atomic<std::uint8_t> decidedMode{kModeUnknown};
#endif

PoolMode mode() {
#ifdef ORVANE_POISONED_POOLS
    return PoolMode::kPoisoned;
#else
    std::uint8_t decided = decidedMode.load(std::memory_order_relaxed);
    if (decided == kModeUnknown) {
        decided = sanitizerWatchesAllocations() ? kModePlain : kModePooled;
        decidedMode.store(decided, std::memory_order_relaxed);
    }
    return decided == kModePlain ? PoolMode::kPlain : PoolMode::kPooled;
#endif
}

// The link inside a free block. In the poisoned pools a free block is
// poisoned whole, and its link is reached through a brief unpoisoning.
FreeBlock* nextOf(FreeBlock* block) {
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
    FreeBlock* next = block->next;
    ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
    return next;
}

void setNext(FreeBlock* block, FreeBlock* next) {
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
    block->next = next;
    ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
}

struct Region;

enum class ChunkList : std::uint8_t { kNone, kWithFree, kWithRoom };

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
    std::int32_t cls;
    bool beingCut;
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

// Whether a block given to the depot lies at a block's place in a chunk of
// its class (checked where ORVANE_ASSERTIONS is on).
[[maybe_unused]] bool isBlockOfClass(void* block, int cls) {
    Chunk* chunk = chunkOf(block);
    const char* place = static_cast<char*>(block);
    if (chunk->cls != cls || place < chunk->firstBlock()) return false;
    const auto offset = static_cast<std::size_t>(place - chunk->firstBlock());
    return offset % slotOfClass(cls) == 0 && offset / slotOfClass(cls) < chunk->capacity;
}

enum class RegionList : std::uint8_t { kNone, kPartial, kIdle };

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

// A chunk or a region is on one of two lists, or on neither (its list
// field: 1, 2 or 0); it moves to the one `target` names.
template <typename Node, typename Which>
void moveToList(Node*& first, Node*& second, Node* node, Which target) {
    if (target == node->list) return;
    if (node->list == Which{1}) unlink(first, node);
    if (node->list == Which{2}) unlink(second, node);
    if (target == Which{1}) pushFront(first, node);
    if (target == Which{2}) pushFront(second, node);
    node->list = target;
}

using Clock = std::chrono::steady_clock;

struct RegionStore {
    std::mutex lock;
    Region* partial = nullptr;  // some chunks free, some in use
    Region* idle = nullptr;     // every chunk free
    std::size_t regions = 0;
    std::size_t freeBytes = 0;  // of free chunks in the regions
    std::size_t peakInUse = 0;  // bytes of chunks handed out, at the most, lately
    Clock::time_point peakReached{};
    Clock::time_point lastTaken{};
    // When the peak next lapses, in the clock's ticks, read without the lock.
    std::atomic<Clock::rep> peakLapses{0};

    std::size_t inUse() const { return regions * kRegionBytes - freeBytes; }
};

struct Depot {
    // This class's lock, and that of the larger classes whose numbers fall
    // on it (those of classes from kDepotLocks up are not used).
    std::mutex lock;
    Chunk* withFree = nullptr;
    Chunk* withRoom = nullptr;
    std::size_t cutTotal = 0;   // blocks cut from the class's chunks, as published
    std::size_t freeTotal = 0;  // blocks on the chunks' free lists
    std::size_t chunks = 0;
#ifdef ORVANE_POISONED_POOLS
    FreeBlock* quarantine[kQuarantined] = {};
    int quarantineNext = 0;
    int quarantineCount = 0;
#endif
};

// The classes share their depots' locks, so that a fork holds fewer than
// the 64 locks at once that ThreadSanitizer can follow in a thread (with
// one lock per class, every fork under it ends in its failed check), with
// room for the program's own. The classes most used, the smaller ones, each
// have a lock of their own; a thread holds its class's lock only for a few
// steps of a reserve that ran empty or over, so a shared one is seldom met.
constexpr int kDepotLocks = 48;
static_assert(kDepotLocks + 1 < 64 && kDepotLocks <= kClassCount, "a fork takes fewer than 64 locks");

struct Shared {
    RegionStore store;
    Depot depots[kClassCount];
};

#if !defined(_WIN32)
// Made before any code runs (its constructor is a constant expression, so
// it needs no guard of a static that a fork could leave held in the child,
// and any static object's constructor may allocate), and never destroyed:
// a static object's destructor or a thread that outlives main may still
// free blocks.
union SharedStorage {
    Shared pools;
    constexpr SharedStorage() : pools() {}
    ~SharedStorage() {}
};
#if defined(__clang__)
[[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
__constinit
#endif
SharedStorage sharedStorage;

Shared& shared() { return sharedStorage.pools; }
#else
// Windows' thread library makes no mutex in a constant expression, and a
// program there does not fork: the state is made on first use, so that it
// is ready for any static object's constructor that allocates, and never
// destroyed.
Shared& shared() {
    alignas(Shared) static unsigned char storage[sizeof(Shared)];
    static Shared* const made = new (storage) Shared();
    return *made;
}
#endif
void setUpFarewell();

#if !defined(_WIN32)
// A fork copies the pools in whatever state the other threads left them:
// every lock is taken first, so that the child's copy is consistent, and
// released after it on both sides; in the child the thread that forked is
// the one that holds them. The forking thread's farewell is set up first if
// it is not yet: in the child that would take the C library's lock of
// loaded objects, which another thread may have held at the fork.
void lockAllForFork() {
    setUpFarewell();
    Shared& pools = shared();
    for (int lock = 0; lock < kDepotLocks; ++lock) pools.depots[lock].lock.lock();
    pools.store.lock.lock();
}

void unlockAllAfterFork() {
    Shared& pools = shared();
    pools.store.lock.unlock();
    for (int lock = kDepotLocks - 1; lock >= 0; --lock) pools.depots[lock].lock.unlock();
}

// Registered as the program's (or the shared library's) static objects are
// made, before main or as the library is loaded, so before another thread
// can hold a lock of the pools; the C library drops them when a shared
// library that holds them is closed.
const bool forkHandlersRegistered =
    pthread_atfork(lockAllForFork, unlockAllAfterFork, unlockAllAfterFork) == 0;
#endif

RegionStore& store() { return shared().store; }
Depot& depotOf(int cls) { return shared().depots[cls]; }
std::mutex& lockOf(int cls) { return shared().depots[cls % kDepotLocks].lock; }

#ifdef ORVANE_POISONED_POOLS
void reportBlocksStillOut();
bool endingOnError = false;
#endif

// The region onto the list its free chunks call for.
void relistRegion(RegionStore& regions, Region* region) {
    const std::size_t available = region->returnedCount + (kChunksPerRegion - region->fresh);
    const RegionList target = available == kChunksPerRegion ? RegionList::kIdle
                              : available > 0               ? RegionList::kPartial
                                                            : RegionList::kNone;
    moveToList(regions.partial, regions.idle, region, target);
}

Region* newRegion(RegionStore& regions) {
    // The record first: if the region's memory cannot be had, it goes too.
    auto made = std::make_unique<Region>();
    made->base = static_cast<char*>(::operator new (kRegionBytes, std::align_val_t{kChunkBytes}));
    Region* region = made.release();
    ASAN_POISON_MEMORY_REGION(region->base, kRegionBytes);
#ifdef ORVANE_POISONED_POOLS
    if (regions.regions == 0) std::atexit(reportBlocksStillOut);
#endif
    regions.freeBytes += kRegionBytes;
    ++regions.regions;
    relistRegion(regions, region);
    return region;
}

void deleteRegion(Region* region) {
    ASAN_UNPOISON_MEMORY_REGION(region->base, kRegionBytes);
    ::operator delete (region->base, std::align_val_t{kChunkBytes});
    delete region;
}

// The peak follows the chunks in use up, and once it has lapsed, down.
void updatePeak(RegionStore& regions, Clock::time_point now) {
    const std::size_t inUse = regions.inUse();
    if (inUse >= regions.peakInUse || now - regions.peakReached >= kPeakLife ||
        now - regions.lastTaken >= kPeakLife) {
        regions.peakInUse = inUse;
        regions.peakReached = now;
        regions.peakLapses.store((now + kPeakLife).time_since_epoch().count(), std::memory_order_relaxed);
    }
}

// Idle regions go back to the system allocator while the free chunks pass
// a few MiB beyond what the peak would use.
void trimRegions(RegionStore& regions, Clock::time_point now) {
    updatePeak(regions, now);
    const std::size_t bound = regions.peakInUse - regions.inUse() + kRegionKeptBytes;
    while (regions.freeBytes > bound && regions.idle != nullptr) {
        Region* idle = popFront(regions.idle);
        idle->list = RegionList::kNone;
        regions.freeBytes -= kRegionBytes;
        --regions.regions;
        deleteRegion(idle);
    }
}

// A thread visits the depot: once the peak has lapsed, the regions are
// trimmed to what is in use now.
void trimIfPeakLapsed() {
    const Clock::time_point now = Clock::now();
    RegionStore& regions = store();
    if (now.time_since_epoch().count() < regions.peakLapses.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> guard(regions.lock);
    trimRegions(regions, now);
}

// A thread is ending, or asked: the peak lapses at once.
void forgetPeak() {
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    regions.peakReached = Clock::time_point{};
    trimRegions(regions, Clock::now());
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
        ORVANE_ASSERT(region->fresh < kChunksPerRegion);
        chunk = reinterpret_cast<Chunk*>(region->base + region->fresh * kChunkBytes);
        ++region->fresh;
        ASAN_UNPOISON_MEMORY_REGION(chunk, kChunkHeaderBytes);
    }
    regions.freeBytes -= kChunkBytes;
    relistRegion(regions, region);
    const Clock::time_point now = Clock::now();
    trimRegions(regions, now);
    regions.lastTaken = now;
    chunk->region = region;
    return chunk;
}

// A chunk whose blocks are all free goes back to its region.
void giveChunkToRegion(Chunk* chunk) {
    RegionStore& regions = store();
    std::lock_guard<std::mutex> guard(regions.lock);
    Region* region = chunk->region;
    chunk->next = region->returned;
    region->returned = chunk;
    ++region->returnedCount;
    ORVANE_ASSERT(region->returnedCount <= region->fresh);
    regions.freeBytes += kChunkBytes;
    relistRegion(regions, region);
    trimRegions(regions, Clock::now());
}

// The chunk onto the list its state calls for.
void relistChunk(Depot& depot, Chunk* chunk) {
    const ChunkList target = chunk->freeCount > 0                               ? ChunkList::kWithFree
                             : !chunk->beingCut && chunk->cut < chunk->capacity ? ChunkList::kWithRoom
                                                                                : ChunkList::kNone;
    moveToList(depot.withFree, depot.withRoom, chunk, target);
}

// After a chunk's blocks have come back or gone out: a chunk whose blocks
// are all free goes back to its region, any other onto the list its state
// calls for.
void returnOrRelistChunk(Depot& depot, Chunk* chunk) {
    ORVANE_ASSERT(chunk->freeCount <= chunk->capacity && chunk->cut <= chunk->capacity);
    ORVANE_ASSERT(chunk->beingCut || chunk->freeCount <= chunk->cut);
    if (!chunk->allFree()) {
        relistChunk(depot, chunk);
        return;
    }
    moveToList(depot.withFree, depot.withRoom, chunk, ChunkList::kNone);
    ORVANE_ASSERT(depot.freeTotal >= chunk->freeCount && depot.cutTotal >= chunk->cut && depot.chunks > 0);
    depot.freeTotal -= chunk->freeCount;
    depot.cutTotal -= chunk->cut;
    --depot.chunks;
    giveChunkToRegion(chunk);
}

Chunk* newChunk(Depot& depot, int cls) {
    Chunk* chunk = takeChunk();
    const auto capacity = static_cast<std::uint32_t>((kChunkBytes - kChunkHeaderBytes) / slotOfClass(cls));
    *chunk = Chunk{nullptr, nullptr, nullptr, chunk->region, 0, 0, capacity, cls, false, ChunkList::kNone};
    ++depot.chunks;
    return chunk;
}

// A run of blocks of one chunk, linked, joins the chunk's free list.
void addRunToChunk(Depot& depot, Chunk* chunk, FreeBlock* first, FreeBlock* last, std::uint32_t count) {
    setNext(last, chunk->freeList);
    chunk->freeList = first;
    const std::uint32_t before = chunk->freeCount;
    chunk->freeCount = before + count;
    depot.freeTotal += count;
    if (before == 0 || chunk->freeCount == chunk->cut) returnOrRelistChunk(depot, chunk);
}

// The first `count` blocks of the list (which has as many at least) rejoin
// their chunks' free lists; the rest of the list is returned. Blocks freed
// one after the other mostly share a chunk, so each run of them joins its
// chunk at once.
FreeBlock* sortIntoChunks(Depot& depot, [[maybe_unused]] int cls, FreeBlock* list, int count) {
    Chunk* runChunk = nullptr;
    FreeBlock* first = nullptr;
    FreeBlock* last = nullptr;
    std::uint32_t run = 0;
    for (; count > 0; --count) {
        ORVANE_ASSERT(list != nullptr);
        FreeBlock* block = list;
        list = nextOf(block);
        ORVANE_ASSERT(isBlockOfClass(block, cls));
        Chunk* owner = chunkOf(block);
        if (owner != runChunk) {
            if (run > 0) addRunToChunk(depot, runChunk, first, last, run);
            runChunk = owner;
            first = block;
            run = 0;
        }
        last = block;
        ++run;
    }
    if (run > 0) addRunToChunk(depot, runChunk, first, last, run);
    return list;
}

// Where a thread stands in the chunk it is cutting.
struct Cutter {
    char* next;
    char* end;
    Chunk* chunk;

    // How many blocks of the chunk are cut, counting those cut since the
    // chunk's count was last published.
    std::uint32_t cutSoFar(int cls) const {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(next - chunk->firstBlock()) /
                                          slotOfClass(cls));
    }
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
    unsigned depotVisits;
    bool farewellSet;
    bool ended;
};
thread_local ThreadState threadState = {};

void stopCutting(Depot& depot, Cutter& cutter, int cls) {
    Chunk* chunk = cutter.chunk;
    const std::uint32_t cut = cutter.cutSoFar(cls);
    ORVANE_ASSERT(chunk->beingCut && cut >= chunk->cut && cut <= chunk->capacity);
    depot.cutTotal += cut - chunk->cut;
    chunk->cut = cut;
    chunk->beingCut = false;
    cutter.next = nullptr;
    cutter.end = nullptr;
    cutter.chunk = nullptr;
    returnOrRelistChunk(depot, chunk);
}

// The reserves and the chunks being cut go back to the depot; a thread that
// is ending keeps no reserve after.
void returnReserves(ThreadState& thread, bool ending) {
    for (ThreadReserve* reserves : thread.served) {
        if (reserves == nullptr) break;
        for (int cls = 0; cls < kClassCount; ++cls) {
            ThreadReserve& reserve = reserves[cls];
            ORVANE_ASSERT(reserve.count >= 0 && reserve.count <= reserve.limit);
            if (reserve.count > 0) {
                Depot& depot = depotOf(cls);
                std::lock_guard<std::mutex> guard(lockOf(cls));
                [[maybe_unused]] FreeBlock* rest = sortIntoChunks(depot, cls, reserve.head, reserve.count);
                ORVANE_ASSERT(rest == nullptr);
            }
            reserve.head = nullptr;
            reserve.count = 0;
            if (ending) reserve.limit = 0;
        }
    }
    for (int cls = 0; cls < kClassCount; ++cls) {
        Cutter& cutter = thread.cutters[cls];
        if (cutter.chunk == nullptr) continue;
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(lockOf(cls));
        stopCutting(depot, cutter, cls);
    }
}

// Made on a thread's first visit to the depot; its destructor runs when the
// thread ends, whichever thread it is (the one that started the program at
// its exit). A shared library whose thread_local objects still have to be
// destroyed stays loaded until they are.
struct Farewell {
    bool set = false;
    ~Farewell() {
        ThreadState& thread = threadState;
        returnReserves(thread, true);
        thread.ended = true;
        forgetPeak();
    }
};
thread_local Farewell farewell;

void setUpFarewell() {
    ThreadState& thread = threadState;
    if (thread.farewellSet || thread.ended) return;
    farewell.set = true;
    thread.farewellSet = true;
}

// Whether the thread keeps reserves in this copy of the array; its first
// use of one sets up the thread's farewell.
bool keepsReservesIn(ThreadState& thread, ThreadReserve* reserves) {
    if (thread.ended) return false;
    for (ThreadReserve*& served : thread.served) {
        if (served == reserves) return true;
        if (served == nullptr) {
            setUpFarewell();
            served = reserves;
            return true;
        }
    }
    return false;
}

// One block, for a thread that keeps no reserve, and the poisoned pools.
void* takeOne(int cls) {
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(lockOf(cls));
    if (Chunk* chunk = depot.withFree) {
        FreeBlock* block = chunk->freeList;
        chunk->freeList = nextOf(block);
        --chunk->freeCount;
        --depot.freeTotal;
        relistChunk(depot, chunk);
        return block;
    }
    Chunk* chunk = depot.withRoom != nullptr ? depot.withRoom : newChunk(depot, cls);
    ORVANE_ASSERT(!chunk->beingCut && chunk->cut < chunk->capacity);
    void* block = chunk->firstBlock() + chunk->cut * slotOfClass(cls);
    ++chunk->cut;
    ++depot.cutTotal;
    relistChunk(depot, chunk);
    return block;
}

// The next block of the chunk being cut, and up to `more` after it into the
// empty reserve, so that the allocations after this one take the common
// path. They are cut in address order, which is how they are then used.
void* cutBlocks(ThreadReserve& reserve, Cutter& cutter, std::size_t slot, int more) {
    char* block = cutter.next;
    cutter.next += slot;
    const auto left = static_cast<std::size_t>(cutter.end - cutter.next) / slot;
    const std::size_t batch = std::min(left, static_cast<std::size_t>(more));
    // Linked from the last to the first, so that the first is handed out first.
    FreeBlock* head = nullptr;
    char* last = cutter.next + batch * slot;
    for (char* place = last; place != cutter.next;) {
        place -= slot;
        auto* freed = reinterpret_cast<FreeBlock*>(place);
        setNext(freed, head);
        head = freed;
    }
    cutter.next = last;
    reserve.head = head;
    reserve.count = static_cast<int>(batch);
    return block;
}

// An empty reserve of a thread that keeps one is filled: with a chunk's
// whole free list, or else with blocks cut from the thread's chunk.
void* fillReserve(ThreadState& thread, ThreadReserve& reserve, int cls) {
    ORVANE_ASSERT(reserve.head == nullptr && reserve.count == 0);
    Cutter& cutter = thread.cutters[cls];
    const int limit = reserveLimit(cls);
    reserve.limit = limit;
    const std::size_t slot = slotOfClass(cls);
    if (cutter.next != cutter.end) return cutBlocks(reserve, cutter, slot, cutAtOnce(cls));
    if (++thread.depotVisits % kVisitsPerLapseCheck == 0) trimIfPeakLapsed();
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(lockOf(cls));
    if (Chunk* chunk = depot.withFree) {
        // The chunk's whole free list becomes the reserve: its blocks lie
        // together, and nothing is walked under the lock. A longer list than
        // the reserve holds makes the reserve larger until it next runs over.
        FreeBlock* block = chunk->freeList;
        const auto taken = static_cast<int>(chunk->freeCount);
        chunk->freeList = nullptr;
        chunk->freeCount = 0;
        depot.freeTotal -= static_cast<std::size_t>(taken);
        relistChunk(depot, chunk);
        reserve.head = nextOf(block);
        reserve.count = taken - 1;
        reserve.limit = std::max(limit, reserve.count + limit / 2);
        return block;
    }
    if (cutter.chunk != nullptr) stopCutting(depot, cutter, cls);

    Chunk* chunk = depot.withRoom != nullptr ? depot.withRoom : newChunk(depot, cls);
    chunk->beingCut = true;
    relistChunk(depot, chunk);
    cutter.chunk = chunk;
    cutter.next = chunk->firstBlock() + chunk->cut * slot;
    cutter.end = chunk->firstBlock() + chunk->capacity * slot;
    return cutBlocks(reserve, cutter, slot, cutAtOnce(cls));
}

// A full reserve takes the block and then passes its newest blocks on to
// the depot, as many as bring it back under its bound with a few KiB to
// spare. Its first free (the limit still 0) only sets the reserve up.
void drainReserve(ThreadState& thread, ThreadReserve& reserve, int cls, FreeBlock* freed) {
    ORVANE_ASSERT(reserve.count == reserve.limit);
    const int limit = reserveLimit(cls);
    setNext(freed, reserve.head);
    reserve.head = freed;
    ++reserve.count;
    if (reserve.limit == 0) {
        reserve.limit = limit;
        return;
    }
    const int kept = std::min(reserve.count, limit) - sortedAtOnce(cls, limit);
    if (++thread.depotVisits % kVisitsPerLapseCheck == 0) trimIfPeakLapsed();
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(lockOf(cls));
    reserve.head = sortIntoChunks(depot, cls, reserve.head, reserve.count - kept);
    reserve.count = kept;
    reserve.limit = limit;
}

#ifdef ORVANE_POISONED_POOLS
[[noreturn]] void reportBadFree(void* block, std::size_t size) {
    std::fprintf(stderr,
                 "orvane: double free of a pooled block of %zu bytes at %p (or it was never handed out)\n",
                 size, block);
    // Touching the poisoned block makes AddressSanitizer report it, with
    // the stack of this free.
    static_cast<void>(*static_cast<volatile char*>(block));
    std::abort();
}

// The freed block is poisoned whole and waits among its class's last freed
// blocks; the oldest of them goes back to its chunk.
void givePoisoned(int cls, void* block) {
    if (__asan_address_is_poisoned(block) != 0) reportBadFree(block, strideOfClass(cls));
    ASAN_POISON_MEMORY_REGION(block, slotOfClass(cls));
    Depot& depot = depotOf(cls);
    std::lock_guard<std::mutex> guard(lockOf(cls));
    FreeBlock* oldest = depot.quarantine[depot.quarantineNext];
    depot.quarantine[depot.quarantineNext] = static_cast<FreeBlock*>(block);
    depot.quarantineNext = (depot.quarantineNext + 1) % kQuarantined;
    if (oldest == nullptr) {
        ++depot.quarantineCount;
        return;
    }
    sortIntoChunks(depot, cls, oldest, 1);
}

void reportBlocksStillOut() {
    if (endingOnError) return;
    std::size_t total = 0;
    for (int cls = 0; cls < kClassCount; ++cls) {
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(lockOf(cls));
        const std::size_t out =
            depot.cutTotal - depot.freeTotal - static_cast<std::size_t>(depot.quarantineCount);
        if (out == 0) continue;
        std::fprintf(stderr, "orvane: %zu pooled block(s) of up to %zu bytes still allocated at exit\n", out,
                     strideOfClass(cls));
        total += out;
    }
    if (total == 0) return;
    std::fprintf(stderr, "SUMMARY: orvane: %zu pooled block(s) leaked\n", total);
    std::fflush(nullptr);
    std::_Exit(23);
}
#endif

}  // namespace

void* takeFromDepot(ThreadReserve* reserves, int cls, std::size_t size) {
    ORVANE_ASSERT(cls >= 0 && cls < kClassCount && size <= strideOfClass(cls));
    if (mode() == PoolMode::kPlain) return ::operator new(size);
#ifdef ORVANE_POISONED_POOLS
    void* block = takeOne(cls);
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
#endif
    ThreadState& thread = threadState;
    if (!keepsReservesIn(thread, reserves)) return takeOne(cls);
    return fillReserve(thread, reserves[cls], cls);
}

void giveToDepot(ThreadReserve* reserves, int cls, void* block) noexcept {
    if (mode() == PoolMode::kPlain) {
        ::operator delete(block);
        return;
    }
    ORVANE_ASSERT(isBlockOfClass(block, cls));
#ifdef ORVANE_POISONED_POOLS
    givePoisoned(cls, block);
    return;
#endif
    ThreadState& thread = threadState;
    auto* freed = static_cast<FreeBlock*>(block);
    if (!keepsReservesIn(thread, reserves)) {
        // Every free of a thread that keeps no reserve comes here.
        setNext(freed, nullptr);
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(lockOf(cls));
        sortIntoChunks(depot, cls, freed, 1);
        return;
    }
    drainReserve(thread, reserves[cls], cls, freed);
}

PoolMode poolMode() {
#ifdef ORVANE_PLAIN_ALLOCATION
    return PoolMode::kPlain;
#else
    return mode();
#endif
}

void noteEndingOnError() {
#ifdef ORVANE_POISONED_POOLS
    endingOnError = true;
#endif
}

}  // namespace pooling

PoolCounters poolCounters() {
    using namespace pooling;
    PoolCounters counters{};
    ThreadState& thread = threadState;
    // Signed: a block cut by another thread that has not yet published its
    // count may sit in this thread's reserve.
    long long out = 0;
    for (int cls = 0; cls < kClassCount; ++cls) {
        Depot& depot = depotOf(cls);
        std::lock_guard<std::mutex> guard(lockOf(cls));
        out += static_cast<long long>(depot.cutTotal) - static_cast<long long>(depot.freeTotal);
        std::size_t inReserve = depot.freeTotal;
        const Cutter& cutter = thread.cutters[cls];
        // Blocks cut since the chunk's count was last published.
        if (cutter.chunk != nullptr) out += static_cast<long long>(cutter.cutSoFar(cls) - cutter.chunk->cut);
#ifdef ORVANE_POISONED_POOLS
        out -= depot.quarantineCount;
        inReserve += static_cast<std::size_t>(depot.quarantineCount);
#endif
        for (ThreadReserve* reserves : thread.served) {
            if (reserves == nullptr) break;
            out -= reserves[cls].count;
            inReserve += static_cast<std::size_t>(reserves[cls].count);
        }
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
