// Whether AddressSanitizer or MemorySanitizer watches this process's
// allocations: then the free lists step aside (block_pool.cpp), so that the
// sanitizer sees every block as its own allocation.
#ifndef ORVANE_SUPPORT_SANITIZER_PRESENCE_H
#define ORVANE_SUPPORT_SANITIZER_PRESENCE_H

namespace orvane {
namespace pooling {

bool sanitizerWatchesAllocations();

}  // namespace pooling
}  // namespace orvane

#endif
