#include "sanitizer_presence.h"

// Each sanitizer's run-time library defines the functions of its interface.
// A weak reference to one is null unless that library is in the process,
// whether it came with the program (built with the sanitizer) or with this
// library, and whatever this file was compiled with. Declared here, apart
// from the sanitizers' own headers, so that no declaration of theirs
// disagrees with this one. Where the object format has no weak references
// the sanitizers that take the place of the C library's allocator are not
// available to this build, so none is looked for.
#if defined(__ELF__)
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
__attribute__((weak)) int __asan_address_is_poisoned(const volatile void* address);
__attribute__((weak)) void __msan_unpoison(const volatile void* address, decltype(sizeof 0) size);
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
}
#endif

namespace orvane {
namespace pooling {

bool sanitizerWatchesAllocations() {
#if defined(__ELF__)
    return __asan_address_is_poisoned != nullptr || __msan_unpoison != nullptr;
#else
    return false;
#endif
}

}  // namespace pooling
}  // namespace orvane
