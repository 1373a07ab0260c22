/// @class orvane::Stack
/// Stack: last in, first out, on one Vector.
///
/// The bottom item is at index 0 and the top at size() - 1. Popping or
/// peeking at an empty stack is reported through error(); the emptiness test
/// comes first, so the vector's own messages never surface through a stack.
///
/// A stack is moved, never copied, with its vector; its items are what a
/// Vector's must be. One that can only be moved is pushed and popped by
/// moving, and read in place with top(). A range-based for visits the items
/// from the top down, without changing the stack:
///
///     for (const std::string& edit : undo) std::cout << edit << '\n';
#ifndef ORVANE_COLLECTIONS_STACK_H
#define ORVANE_COLLECTIONS_STACK_H

#include <iterator>
#include <utility>

#include "orvane/collections/internal/rare_paths.h"
#include "orvane/collections/vector.h"

namespace orvane {

template <typename ValueType>
class Stack {
public:
    /// An empty stack.
    Stack() = default;

    /// A stack owns its vector and is never copied.
    /// @{
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    /// @}

    /// The items of `other`, taken over with its vector; `other` is left
    /// empty.
    Stack(Stack&& other) noexcept = default;
    /// This stack's items freed, and those of `other` taken over; `other`
    /// is left empty.
    Stack& operator=(Stack&& other) noexcept = default;

    /// The number of items.
    int size() const { return elements.size(); }
    /// Whether there are none.
    bool isEmpty() const { return size() == 0; }

    /// Puts the item on top. It goes into its slot with one copy or one
    /// move (a short string's move copies its bytes).
    /// @{
    void push(const ValueType& value) { elements.add(value); }
    void push(ValueType&& value) { elements.add(std::move(value)); }
    /// @}

    /// Takes the top item off and returns it; an empty stack raises
    /// "pop: Attempting to pop an empty stack".
    ValueType pop() {
        if (isEmpty()) containerError("pop: Attempting to pop an empty stack");
        const int top = size() - 1;
        ValueType value = std::move(elements[top]);
        elements.remove(top);
        return value;
    }

    /// A copy of the top item, which stays; an empty stack raises
    /// "peek: Attempting to peek at an empty stack".
    ValueType peek() const {
        if (isEmpty()) containerError("peek: Attempting to peek at an empty stack");
        return elements.get(size() - 1);
    }

    /// The top item in place, readable (and on a stack that is not const,
    /// writable), valid until the stack next changes; an empty
    /// stack raises "peek: Attempting to peek at an empty stack", as peek()
    /// does.
    /// @{
    const ValueType& top() const {
        if (isEmpty()) containerError("peek: Attempting to peek at an empty stack");
        return elements[size() - 1];
    }
    ValueType& top() {
        if (isEmpty()) containerError("peek: Attempting to peek at an empty stack");
        return elements[size() - 1];
    }
    /// @}

    /// Takes every item off.
    void clear() { elements.clear(); }

    /// A read-only walk from the top item down to the bottom one, as
    /// pointers into the slots through std::reverse_iterator: any push, pop
    /// or clear may leave them dangling.
    /// @{
    using const_iterator = std::reverse_iterator<const ValueType*>;
    const_iterator begin() const { return const_iterator(elements.end()); }
    const_iterator end() const { return const_iterator(elements.begin()); }
    /// @}

    /// Read-only view of the underlying slot count, for tests.
    int getCapacity() const { return elements.getCapacity(); }

private:
    Vector<ValueType> elements;
};

}  // namespace orvane

#endif
