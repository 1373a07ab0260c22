/// @class orvane::Vector
/// Vector: the library's growable, index-checked array.
///
/// A new vector already owns 100 slots; a full vector doubles its slots
/// (100, 200, 400, ...) and never shrinks, except that clear() starts over
/// at 100. Every index is checked, and a bad one is reported through error()
/// with the operation's own message. The vector owns its slots and nothing
/// else: where the items are pointers it never frees what they point to.
///
/// A vector is moved, never copied: it can be returned from a function,
/// held in a Stack or as a Map's value, and its slots go along whole. What
/// an item must be:
/// - default-constructible, as every slot holds an item from the start (a
///   vector's 100 first);
/// - move-assignable (or copy-assignable), as items are moved between
///   slots and into them;
/// - copyable only for get(), add() of an item lent, and a Stack's peek();
///   an item that can only be moved (a std::unique_ptr, another Vector) is
///   added, inserted and popped by moving and read in place with the
///   bracket operator or begin().
#ifndef ORVANE_COLLECTIONS_VECTOR_H
#define ORVANE_COLLECTIONS_VECTOR_H

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "orvane/collections/internal/rare_paths.h"
#include "orvane/support/internal/block_pool.h"

namespace orvane {

template <typename ValueType>
class Vector {
public:
    /// An empty vector with its first 100 slots.
    Vector() : elements(newSlots(kInitialCapacity)), capacity(kInitialCapacity), count(0) {}
    /// Frees the slots (and so destroys the items), not what items that
    /// are pointers point to.
    ~Vector() { deleteSlots(elements, capacity); }

    // A vector made with new is one block of its pool.
    ORVANE_POOLED_BLOCKS(Vector)

    /// A vector owns raw storage and is never copied.
    /// @{
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    /// @}

    /// The items and slots of `other`, taken over whole: no item is moved
    /// on its own. `other` is left empty, with no slots until an item is
    /// added (then 100) or it is cleared.
    Vector(Vector&& other) noexcept : elements(other.elements), capacity(other.capacity), count(other.count) {
        other.forgetSlots();
    }

    /// Frees this vector's items and slots and takes over those of `other`,
    /// which is left as a vector moved from is (the move constructor).
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            deleteSlots(elements, capacity);
            elements = other.elements;
            capacity = other.capacity;
            count = other.count;
            other.forgetSlots();
        }
        return *this;
    }

    /// The number of items.
    int size() const { return count; }

    /// A copy of the item at `index`; a bad index raises
    /// "get: index out of range".
    ValueType get(int index) const {
        if (index < 0 || index >= count) containerError("get: index out of range");
        return elements[index];
    }

    /// The item at `index` itself; a bad index raises
    /// "Selection index out of range".
    /// @{
    ValueType& operator[](int index) {
        if (index < 0 || index >= count) containerError("Selection index out of range");
        return elements[index];
    }
    const ValueType& operator[](int index) const {
        if (index < 0 || index >= count) containerError("Selection index out of range");
        return elements[index];
    }
    /// @}

    /// An insert at the end, which no index can fail and no item has to
    /// make room for. The item is copied or moved into its slot once, and not
    /// first into a parameter (a short string's move copies its bytes). An
    /// item that lives in this vector's own slots (v.add(v[0])) is taken out
    /// of them before a growth frees them.
    /// @{
    void add(const ValueType& value) {
        if (count == capacity) {
            ValueType kept(value);
            grow();
            elements[count] = std::move(kept);
        } else {
            elements[count] = value;
        }
        ++count;
    }
    void add(ValueType&& value) {
        if (count == capacity) {
            ValueType kept(std::move(value));
            grow();
            elements[count] = std::move(kept);
        } else {
            elements[count] = std::move(value);
        }
        ++count;
    }
    /// @}

    /// Puts the item at `index` (0 to size(), where size() is the end),
    /// moving the items from there on up by one; a bad index raises
    /// "insert: index out of range".
    /// A full vector grows before the index is checked, so an insert that
    /// fails on its index still leaves it grown. The item is taken by value,
    /// so v.insert(0, v[0]) is safe even when that growth frees the old slots.
    void insert(int index, ValueType value) {
        if (count == capacity) grow();
        if (index < 0 || index > count) containerError("insert: index out of range");
        for (int i = count; i > index; --i) elements[i] = std::move(elements[i - 1]);
        elements[index] = std::move(value);
        ++count;
    }

    /// Takes out the item at `index`, moving the items after it down by
    /// one; a bad index raises "remove: index out of range".
    void remove(int index) {
        if (index < 0 || index >= count) containerError("remove: index out of range");
        for (int i = index; i < count - 1; ++i) elements[i] = std::move(elements[i + 1]);
        --count;
        // The vacated slot gives up what it held, so a string's text or a
        // token's buffer is not kept alive by a slot no longer in use. An
        // item with nothing to give up (a number, a pointer, a path entry)
        // is left as it is: no slot at or past the count is ever read.
        if constexpr (!std::is_trivially_destructible<ValueType>::value) vacate(elements[count]);
    }

    /// Takes out every item and starts over with 100 slots.
    void clear() {
        ValueType* fresh = newSlots(kInitialCapacity);
        deleteSlots(elements, capacity);
        elements = fresh;
        capacity = kInitialCapacity;
        count = 0;
    }

    /// Read-only view of the slot count, for tests and diagnostics.
    int getCapacity() const { return capacity; }

    /// The items in index order, as pointers into the slots, for a
    /// range-based for and the standard algorithms. Unlike an index these are
    /// not checked, and any add, insert or clear may move the slots and leave
    /// them dangling; remove shifts the items after it.
    /// @{
    ValueType* begin() { return elements; }
    ValueType* end() { return elements + count; }
    const ValueType* begin() const { return elements; }
    const ValueType* end() const { return elements + count; }
    /// @}

private:
    static constexpr int kInitialCapacity = 100;

    // A vector moved from holds no slots at all; its first growth gives it
    // the 100 of a new one.
    void forgetSlots() noexcept {
        elements = nullptr;
        capacity = 0;
        count = 0;
    }

    // Out of line: growing is rare, and a caller that inlines add or insert
    // keeps a small frame without it (app/nesting_bound.h).
    ORVANE_OUT_OF_LINE void grow() {
        const int doubled = capacity == 0 ? kInitialCapacity : capacity * 2;
        ValueType* fresh = newSlots(doubled);
        for (int i = 0; i < count; ++i) fresh[i] = std::move(elements[i]);
        deleteSlots(elements, capacity);
        elements = fresh;
        capacity = doubled;
    }

    // The first 100 slots of every vector, and again after clear(), are one
    // block of their pool; the doubled arrays of a growing vector are plain
    // arrays. Either way the slots are default-initialised, as new[] would.
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the slots hold ValueType, pointers included
    using InitialSlots = BlockPool<sizeof(ValueType) * kInitialCapacity, alignof(ValueType)>;

    // The slot holds a default item again. Where making one cannot fail,
    // the old item is destroyed and the new one made in its place, which
    // for an item already moved from (a popped string) is a test and three
    // stores, where an assignment from a temporary copies and tests it all.
    static void vacate(ValueType& slot) {
        if constexpr (std::is_nothrow_default_constructible<ValueType>::value) {
            std::destroy_at(&slot);
            ::new (static_cast<void*>(&slot)) ValueType();
        } else {
            slot = ValueType();
        }
    }

    static ValueType* newSlots(int slots) {
        if (slots != kInitialCapacity) return new ValueType[static_cast<std::size_t>(slots)];
        ValueType* fresh = static_cast<ValueType*>(InitialSlots::allocate());
        if constexpr (std::is_nothrow_default_constructible<ValueType>::value) {
            std::uninitialized_default_construct_n(fresh, kInitialCapacity);
        } else {
            try {
                std::uninitialized_default_construct_n(fresh, kInitialCapacity);
            } catch (...) {
                InitialSlots::release(fresh);
                throw;
            }
        }
        return fresh;
    }

    static void deleteSlots(ValueType* slots, int slotCount) noexcept {
        if (slotCount != kInitialCapacity) {
            delete[] slots;
            return;
        }
        std::destroy_n(slots, kInitialCapacity);
        InitialSlots::release(slots);
    }

    ValueType* elements;
    int capacity;
    int count;
};

}  // namespace orvane

#endif
