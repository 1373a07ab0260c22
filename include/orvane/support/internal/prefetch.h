// prefetchForReading: asks the processor to bring the memory at an address
// into its caches ahead of a read that is coming soon. It changes nothing
// and cannot fault, whatever the address; without the compiler's builtin it
// does nothing.
//
// A large value is read in one pass and printed and freed in two more, and
// by then its records and nodes have left the caches: each walk would wait
// for them one after the other. Asking for the next ones while the current
// one is worked on lets those waits overlap.
#ifndef ORVANE_SUPPORT_PREFETCH_H
#define ORVANE_SUPPORT_PREFETCH_H

namespace orvane {

inline void prefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
#else
    static_cast<void>(address);
#endif
}

}  // namespace orvane

#endif
