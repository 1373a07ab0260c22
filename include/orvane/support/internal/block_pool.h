// BlockPool: free lists for the library's many small blocks.
//
// Every value the demo reads is a handful of small blocks (its element
// record, dictionary nodes, the 100-slot arrays of vectors and path stacks,
// the walks' ranges and comparators), made and freed by the million, and
// the C library's allocator reaches its slow paths for several of those
// sizes. So blocks of a few KiB at most, aligned no more than max_align_t,
// come from free lists of our own; any other block is a plain allocation.
// The owners make and free their blocks with new and delete (a class-level
// operator, or a container's slot allocation), which come here.
//
// How the blocks are kept (block_pool.cpp holds all but the common path):
// - Sizes are grouped into classes of one stride each (8 bytes apart up to
//   512, then 32 apart), shared by every type of about the same size.
// - Each thread keeps a small reserve per class: a freed block goes onto it
//   and the next allocation of that class takes it back, with no lock and no
//   atomic operation. That is the path inline below, and the only one.
// - Past a bounded count the newest blocks go back to a depot shared by all
//   threads, where each rejoins the free list of the chunk it was cut from;
//   an empty reserve takes a chunk's whole free list from the depot before
//   any fresh block is cut. A block may be freed on any thread.
// - A thread that ends, whichever it is, gives its reserve and the chunk it
//   was cutting back to the depot (a thread_local object's destructor); a
//   process that forks leaves its child pools it can use at once.
// - Chunks of 128 KiB are cut from regions of 2 MiB. Free chunks go back to
//   their region, and regions whose chunks are all free go back to the
//   system allocator past a few MiB, or past the most the pools had in use
//   lately, so that large values made one after the other reuse their
//   memory. That allowance lapses a second after the pools last took a
//   chunk; releaseThreadReserve() gives back all that is unused at once.
//
// Under AddressSanitizer or MemorySanitizer the pools step aside: the
// reserves stay empty, so the inline path always falls through to the
// depot's, which makes a plain allocation the sanitizer sees as its own,
// however this library was built. ORVANE_PLAIN_ALLOCATION (the CMake option,
// carried to the library's users) compiles the pools out altogether.
#ifndef ORVANE_SUPPORT_INTERNAL_BLOCK_POOL_H
#define ORVANE_SUPPORT_INTERNAL_BLOCK_POOL_H

#include <cstddef>
#include <new>

#include "orvane/support/export.h"
#include "orvane/support/internal/prefetch.h"

namespace orvane {
namespace pooling {

// The largest block that is pooled, and the largest alignment.
constexpr std::size_t kLargestPooledSize = 4080;
constexpr std::size_t kLargestPooledAlignment = alignof(std::max_align_t);

constexpr std::size_t kFineStrideLimit = 512;

constexpr bool isPooled([[maybe_unused]] std::size_t size, [[maybe_unused]] std::size_t alignment) {
#ifdef ORVANE_PLAIN_ALLOCATION
    return false;
#else
    return size <= kLargestPooledSize && alignment <= kLargestPooledAlignment;
#endif
}

// The distance between the starts of two blocks of a class. A type aligned
// to 16 has a size that is a multiple of 16, and so has its stride: every
// block of its class is as aligned as the first.
constexpr std::size_t strideFor(std::size_t size) {
    const std::size_t padded = size < 8 ? 8 : size;
    return padded <= kFineStrideLimit ? (padded + 7) / 8 * 8 : (padded + 31) / 32 * 32;
}

constexpr int classOf(std::size_t stride) {
    return stride <= kFineStrideLimit
               ? static_cast<int>(stride / 8 - 1)
               : static_cast<int>(kFineStrideLimit / 8 + (stride - kFineStrideLimit) / 32 - 1);
}

constexpr int kClassCount = classOf(strideFor(kLargestPooledSize)) + 1;

struct FreeBlock {
    FreeBlock* next;
};

// A thread's reserve of one class: its free blocks and how many there are,
// and how many it may hold. `limit` is 0 until the thread first reaches the
// depot for the class, so that its first free goes there too and the
// thread's farewell is set up before it holds anything; it stays 0 where the
// pools step aside.
struct ThreadReserve {
    FreeBlock* head;
    int count;
    int limit;
};

// Zero-initialised, so that reaching it costs no initialisation check; one
// per process, also where the library is built as shared objects.
ORVANE_EXPORT inline thread_local ThreadReserve threadReserves[kClassCount] = {};

// The paths through the depot, in block_pool.cpp: a block for a reserve
// that is empty, and a block from one that is full. Each is told which
// reserves it serves, so that a second copy of the array above (in a
// program that links the library in two ways) is served as well, and the
// block's size, for the plain allocation made where the pools step aside.
ORVANE_EXPORT void* takeFromDepot(ThreadReserve* reserves, int cls, std::size_t size);
ORVANE_EXPORT void giveToDepot(ThreadReserve* reserves, int cls, void* block) noexcept;

// The common path: a block from the calling thread's reserve of class `cls`,
// or from the depot when the reserve is empty; and a block back into the
// reserve, or to the depot when it is full. No lock, no atomic operation.
inline void* takeBlock(int cls, std::size_t size) {
    ThreadReserve& reserve = threadReserves[cls];
    FreeBlock* block = reserve.head;
    if (block != nullptr) {
        FreeBlock* next = block->next;
        reserve.head = next;
        --reserve.count;
        // The next block's link is read by the next allocation: it is asked
        // for now, so that a large value's allocations do not each wait for
        // a block freed long ago.
        prefetchForReading(next);
        return block;
    }
    return takeFromDepot(threadReserves, cls, size);
}

inline void giveBlock(int cls, void* block) noexcept {
    ThreadReserve& reserve = threadReserves[cls];
    if (reserve.count < reserve.limit) {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = reserve.head;
        reserve.head = freed;
        ++reserve.count;
        return;
    }
    giveToDepot(threadReserves, cls, block);
}

// How this process's blocks are made, decided once at its start.
enum class PoolMode {
    kPooled,    // the free lists
    kPoisoned,  // the free lists under AddressSanitizer, free blocks poisoned (ORVANE_CHECKED_POOLS)
    kPlain,     // every block a plain allocation: compiled so, or a sanitizer is watching
};
ORVANE_EXPORT PoolMode poolMode();

// The process is ending on an error (error() outside a runner): the blocks
// that are out then are not a leak, so the poisoned pools do not report
// them.
ORVANE_EXPORT void noteEndingOnError();

}  // namespace pooling

template <std::size_t Size, std::size_t Alignment>
class BlockPool {
public:
    static_assert(Alignment != 0 && (Alignment & (Alignment - 1)) == 0, "alignment is a power of two");

    // Whether blocks of this size come from the free lists.
    static constexpr bool kPooled = pooling::isPooled(Size, Alignment);

    // A block of Size bytes, aligned to Alignment; std::bad_alloc when
    // memory runs out, as new would.
    static void* allocate() {
        if constexpr (!kPooled) {
            if constexpr (Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
                return ::operator new (Size, std::align_val_t{Alignment});
            } else {
                return ::operator new(Size);
            }
        } else {
            return pooling::takeBlock(kClass, Size);
        }
    }

    static void release(void* block) noexcept {
        if constexpr (!kPooled) {
            if constexpr (Alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
                ::operator delete (block, std::align_val_t{Alignment});
            } else {
                ::operator delete(block);
            }
        } else {
            pooling::giveBlock(kClass, block);
        }
    }

private:
    static constexpr int kClass = pooling::classOf(pooling::strideFor(Size));
};

// The pool for blocks of type T.
template <typename T>
using PoolFor = BlockPool<sizeof(T), alignof(T)>;

// What the pools hold, for tests and diagnostics. Blocks in the reserves of
// other threads that are still running count as out.
struct ORVANE_EXPORT PoolCounters {
    std::size_t blocksOut;        // handed out and not yet freed
    std::size_t blocksInReserve;  // free, in the depot or the calling thread's reserve
    std::size_t chunksInUse;      // chunks of 128 KiB that hold blocks of a class
    std::size_t regionsHeld;      // regions of 2 MiB taken from the system allocator
    std::size_t bytesHeld;        // their bytes
};
ORVANE_EXPORT PoolCounters poolCounters();

// Gives the calling thread's reserves back to the depot at once, as its end
// would, and every region whose chunks are all free, past a few MiB, back to
// the system allocator. A thread that has freed a large container and stays
// idle can call it; so do the tests.
ORVANE_EXPORT void releaseThreadReserve();

}  // namespace orvane

// Class-level operator new and delete that take T's blocks from its pool.
// A block of another size (a class derived from T that adds members) is a
// plain allocation.
#define ORVANE_POOLED_BLOCKS(T)                                                             \
    static void* operator new(std::size_t size) {                                           \
        return size == sizeof(T) ? ::orvane::PoolFor<T>::allocate() : ::operator new(size); \
    }                                                                                       \
    static void operator delete(void* block, std::size_t size) noexcept {                   \
        if (size == sizeof(T)) {                                                            \
            ::orvane::PoolFor<T>::release(block);                                           \
        } else {                                                                            \
            ::operator delete(block);                                                       \
        }                                                                                   \
    }

#endif
