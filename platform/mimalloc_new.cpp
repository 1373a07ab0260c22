// operator new and delete on mimalloc, for the programs that link it.
//
// Debian's mimalloc replaces operator new with its own, which ends the
// process by abort() when no memory is left: the library is built as C, so
// it cannot throw, and it never sees the program's new handler either (its
// stand-in for std::get_new_handler is bound inside the library and always
// says there is none). The program's own operators, defined here, take
// precedence over the library's and do what the language asks: try the new
// handler, then throw std::bad_alloc. The memory still comes from mimalloc,
// and mimalloc's free takes back what either side allocated.
//
// The aligned forms stay mimalloc's: nothing here allocates over-aligned
// objects.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

void* allocate(std::size_t size) {
    for (;;) {
        void* const block = mi_malloc(size);
        if (block != nullptr) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }

void operator delete(void* block) noexcept { mi_free(block); }
void operator delete[](void* block) noexcept { mi_free(block); }
void operator delete(void* block, std::size_t) noexcept { mi_free(block); }
void operator delete[](void* block, std::size_t) noexcept { mi_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { mi_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { mi_free(block); }
