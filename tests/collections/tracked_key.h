// A string key that counts its live instances and its copies, so tests can
// see that a map frees every node it made and copies no key needlessly.
#ifndef ORVANE_TESTS_COLLECTIONS_TRACKED_KEY_H
#define ORVANE_TESTS_COLLECTIONS_TRACKED_KEY_H

#include <string>
#include <utility>

namespace orvane {

struct TrackedKey {
    struct CopyFailure {};

    static inline int live = 0;
    static inline int copies = 0;
    // When not negative, the number of copies still allowed; the copy after
    // them throws, as a copy that runs out of memory would.
    static inline int copiesBeforeFailure = -1;

    TrackedKey() { ++live; }
    TrackedKey(const char* value) : text(value) { ++live; }  // NOLINT: implicit, for brevity in tests
    TrackedKey(const TrackedKey& other) : text(other.text) {
        if (copiesBeforeFailure == 0) throw CopyFailure();
        if (copiesBeforeFailure > 0) --copiesBeforeFailure;
        ++live;
        ++copies;
    }
    TrackedKey(TrackedKey&& other) noexcept : text(std::move(other.text)) { ++live; }
    TrackedKey& operator=(const TrackedKey& other) {
        text = other.text;
        ++copies;
        return *this;
    }
    TrackedKey& operator=(TrackedKey&& other) noexcept {
        text = std::move(other.text);
        return *this;
    }
    ~TrackedKey() { --live; }

    bool operator<(const TrackedKey& other) const { return text < other.text; }

    std::string text;
};

}  // namespace orvane

#endif
