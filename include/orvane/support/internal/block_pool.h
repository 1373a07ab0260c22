// BlockPool: free lists for the library's many small blocks of one size.
//
// Every value the demo reads is a handful of fixed-size blocks: its element
// record, the nodes of a dictionary and of each walk's copy of it, the
// 100-slot arrays of vectors and of the walks' path stacks, the walks'
// ranges, the comparators. They are made and freed by the million, and the
// C library's allocator reaches its slow paths for several of those sizes
// (a path array of 1,600 bytes is past its per-thread cache). So each size
// has a free list of its own: a block that its owner deletes goes on the
// list at once and is handed out again by the next new of that size.
//
// The owners still make their blocks with new and free them with delete:
// the class-level operator new and delete of a record, a node or a range,
// or a container's own slot allocation, come here. Nothing is freed later
// than its owner frees it. Fresh blocks are cut from chunks that are never
// handed back to the system (a chunk's blocks stay on the lists for the
// next values), which also saves the allocator's header on every block.
//
// The lists are per thread, so containers used on different threads do not
// share one; a block deleted on another thread than the one that made it
// just joins that thread's list. Nothing here runs on the console control
// handler's path, which allocates nothing.
//
// Under AddressSanitizer, and when ORVANE_PLAIN_ALLOCATION is defined, every
// block is a plain allocation of its own, so that a leak, a double free or a
// use after free is reported at the block where it happens.
#ifndef ORVANE_SUPPORT_BLOCK_POOL_H
#define ORVANE_SUPPORT_BLOCK_POOL_H

#include <cstddef>
#include <new>

#include "orvane/support/export.h"
#include "orvane/support/internal/out_of_line.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_POOLS_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ORVANE_POOLS_BYPASSED 1
#endif
#endif
#if defined(ORVANE_PLAIN_ALLOCATION) && !defined(ORVANE_POOLS_BYPASSED)
#define ORVANE_POOLS_BYPASSED 1
#endif

namespace orvane {

template <std::size_t Size, std::size_t Alignment>
class ORVANE_EXPORT BlockPool {
public:
    // A block of Size bytes, aligned to Alignment; std::bad_alloc when
    // memory runs out, as new would.
    static void* allocate() {
#ifdef ORVANE_POOLS_BYPASSED
        return ::operator new(Size);
#else
        FreeBlock* block = freeList;
        if (block != nullptr) {
            freeList = block->next;
            return block;
        }
        return cutFreshBlock();
#endif
    }

    static void release(void* block) noexcept {
#ifdef ORVANE_POOLS_BYPASSED
        ::operator delete(block);
#else
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = freeList;
        freeList = freed;
#endif
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    static_assert(Alignment != 0 && (Alignment & (Alignment - 1)) == 0, "alignment is a power of two");
    static_assert(Alignment <= alignof(std::max_align_t), "chunks come from operator new");

    static constexpr std::size_t kBlockAlignment =
        Alignment < alignof(FreeBlock) ? alignof(FreeBlock) : Alignment;
    static constexpr std::size_t kStride =
        ((Size < sizeof(FreeBlock) ? sizeof(FreeBlock) : Size) + kBlockAlignment - 1) / kBlockAlignment *
        kBlockAlignment;
    // About 64 KiB a chunk, and at least 16 blocks of the larger sizes.
    static constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
    static constexpr std::size_t kChunkBlocks = kStride * 16 > kChunkBytes ? 16 : kChunkBytes / kStride;

    ORVANE_OUT_OF_LINE static void* cutFreshBlock() {
        if (chunkCursor == chunkEnd) {
            char* chunk = static_cast<char*>(::operator new(kStride* kChunkBlocks));
            chunkCursor = chunk;
            chunkEnd = chunk + kStride * kChunkBlocks;
        }
        void* block = chunkCursor;
        chunkCursor += kStride;
        return block;
    }

    static inline thread_local FreeBlock* freeList = nullptr;
    static inline thread_local char* chunkCursor = nullptr;
    static inline thread_local char* chunkEnd = nullptr;
};

// The pool for blocks of type T.
template <typename T>
using PoolFor = BlockPool<sizeof(T), alignof(T)>;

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
