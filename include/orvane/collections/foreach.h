/// @file
/// For-each ranges: visiting the keys of a Map in ascending order.
///
///     for (const std::string& key : orvane::keysOf(map)) {
///         ... map.get(key) ...
///     }
///
/// `keysOf(map)` makes the range, of type `orvane::_fe::CRange<Map<K, V, L>>`,
/// which may also be written with its arguments deduced:
/// `orvane::_fe::CRange(map)`.
///
/// The range takes a private deep copy of the map once, before the first
/// key, and walks the copy, so the body may read, change or free the values
/// of the caller's map, put new keys into it or remove keys from it, without
/// disturbing the visit: the loop sees every key that was there when it
/// started and no other, and the values the copy holds are the caller's as
/// they were then. The range
/// is a temporary of the loop statement, so it is freed on every way out of
/// the loop: at its end, on break or return, and when the body throws.
#ifndef ORVANE_COLLECTIONS_FOREACH_H
#define ORVANE_COLLECTIONS_FOREACH_H

#include "orvane/collections/internal/map_iterator.h"
#include "orvane/collections/internal/map_snapshot.h"
#include "orvane/collections/map.h"
#include "orvane/support/export.h"

namespace orvane {
/// The for-each machinery: the ranges a range-based for walks.
namespace _fe {  // NOLINT(readability-identifier-naming): the for-each machinery's fixed name

/// The base of every for-each range; a range is deleted through it. The
/// destructor is defined in the library, so the base's virtual table is
/// emitted there once rather than in every file that includes this one.
class ORVANE_EXPORT Range {
public:
    /// Frees the range with what it holds.
    virtual ~Range();
};

/// A for-each range over a container; the one there is walks a Map's keys.
template <typename ContainerType>
class CRange;

/// The for-each range over a Map's keys, in ascending order, on a copy of
/// the map taken when the range is made (see the file's description).
template <typename KeyType, typename ValueType, typename Less>
class CRange<Map<KeyType, ValueType, Less>> : public Range {
public:
    /// The map type walked.
    using MapType = Map<KeyType, ValueType, Less>;
    /// The iterator over the copy.
    using Iterator = MapIterator<KeyType, ValueType, Less>;

    /// What a range-based for holds: a cursor on one of the range's own
    /// iterators, which cannot be copied themselves. The key it hands out
    /// lives in the range's copy, which outlasts the loop body.
    class Cursor {
    public:
        /// A cursor on `position`, one of the range's iterators.
        explicit Cursor(Iterator* position) : iterator(position) {}
        /// Whether the two cursors stand on different keys.
        bool operator!=(const Cursor& other) const { return *iterator != *other.iterator; }
        /// The current key.
        const KeyType& operator*() const { return iterator->currentKey(); }
        /// The value the copy holds for the current key: the caller's value
        /// as it was when the loop started. A walk that only reads or frees
        /// the values takes it here instead of searching the caller's map.
        const ValueType& value() const { return iterator->currentValue(); }
        /// On to the next key.
        Cursor& operator++() {
            ++*iterator;
            return *this;
        }

    private:
        Iterator* iterator;
    };

    /// A range over the keys `map` holds now. The copy is made first, then
    /// the iterators on it; they go in the reverse order.
    explicit CRange(const MapType& map)
        : copy(map), beginIterator(&copy.map(), false), endIterator(&copy.map(), true) {}
    /// Frees the copy with its iterators.
    ~CRange() override = default;

    /// A range is neither copied nor moved: it lives where it was made.
    /// @{
    CRange(const CRange&) = delete;
    CRange& operator=(const CRange&) = delete;
    /// @}

    // A range made with new is one block of its pool.
    ORVANE_POOLED_BLOCKS(CRange)

    /// The cursor on the first key, and the one past the last.
    /// @{
    Cursor begin() { return Cursor(&beginIterator); }
    Cursor end() { return Cursor(&endIterator); }
    /// @}

private:
    map_internal::MapSnapshot<KeyType, ValueType, Less> copy;
    Iterator beginIterator;
    Iterator endIterator;
};

/// A range named without its arguments takes them from the map.
template <typename KeyType, typename ValueType, typename Less>
CRange(const Map<KeyType, ValueType, Less>&) -> CRange<Map<KeyType, ValueType, Less>>;

}  // namespace _fe

/// The for-each range over the keys of `map`. The range cannot be copied or
/// moved; it is handed out as it is made, so it lives as the loop's own
/// temporary.
template <typename KeyType, typename ValueType, typename Less>
_fe::CRange<Map<KeyType, ValueType, Less>> keysOf(const Map<KeyType, ValueType, Less>& map) {
    return _fe::CRange<Map<KeyType, ValueType, Less>>(map);
}

}  // namespace orvane

#endif
