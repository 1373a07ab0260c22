/*
 * Drives the stack through its public calls and checks order, size, capacity and the exact text of
 * its errors. Most tests fill a stack with known values, then pop or walk it and expect them
 * newest first. Each test builds its own stacks, so none depends on another having run. Capacity
 * is checked too, since growth and clearing show from outside only through it.
 */
#include "orvane/collections/stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvane/collections/vector.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

// The emptiness test comes first, so the vector's own index messages never
// show through a stack.
TEST(StackTest, AnEmptyStackReportsPopAndPeekAndStaysEmpty) {
    Stack<std::string> s;
    EXPECT_ERROR_MESSAGE(s.pop(), "pop: Attempting to pop an empty stack");
    EXPECT_ERROR_MESSAGE(s.peek(), "peek: Attempting to peek at an empty stack");
    EXPECT_EQ(s.size(), 0);
    EXPECT_TRUE(s.isEmpty());

    // A stack emptied by popping must report the same errors as one never used, and must still
    // take items afterwards.
    s.push("a");
    s.pop();
    EXPECT_ERROR_MESSAGE(s.pop(), "pop: Attempting to pop an empty stack");
    EXPECT_ERROR_MESSAGE(s.peek(), "peek: Attempting to peek at an empty stack");
    s.push("b");
    EXPECT_EQ(s.peek(), "b");
}

TEST(StackTest, LastInFirstOut) {
    Stack<std::string> s;
    s.push("a");
    s.push("b");
    EXPECT_EQ(s.peek(), "b");
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(s.pop(), "b");
    EXPECT_EQ(s.pop(), "a");
    EXPECT_TRUE(s.isEmpty());
}

TEST(StackTest, StaysLastInFirstOutAcrossGrowth) {
    Stack<std::string> s;
    EXPECT_EQ(s.getCapacity(), 100);
    // Slots double when a push finds them full: push 101 makes 200, push 201 makes 400 and push
    // 401 makes 800, so 401 items are the fewest that reach the third growth.
    for (int i = 0; i < 401; ++i) {
        s.push(std::to_string(i));
        if (i == 100) {
            EXPECT_EQ(s.getCapacity(), 200);
        }
    }
    EXPECT_EQ(s.getCapacity(), 800);
    for (int i = 400; i >= 0; --i) ASSERT_EQ(s.pop(), std::to_string(i));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getCapacity(), 800);  // popping never shrinks
}

TEST(StackTest, ClearEmptiesTheStack) {
    Stack<int> s;
    // 150 items force a growth to 200 slots; with 100 or fewer, the later check for 100 could not
    // tell a reset capacity from an untouched one.
    for (int i = 0; i < 150; ++i) s.push(i);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getCapacity(), 100);
    EXPECT_ERROR_MESSAGE(s.pop(), "pop: Attempting to pop an empty stack");
    s.push(7);
    EXPECT_EQ(s.pop(), 7);
}

std::vector<std::string> topToBottom(const Stack<std::string>& s) {
    std::vector<std::string> items;
    for (const std::string& item : s) items.push_back(item);
    return items;
}

TEST(StackTest, AWalkGoesFromTheTopDownAndChangesNothing) {
    Stack<std::string> s;
    EXPECT_EQ(topToBottom(s), std::vector<std::string>{});
    for (const char* item : {"a", "b", "c"}) s.push(item);
    EXPECT_EQ(topToBottom(s), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.top(), "c");
    EXPECT_EQ(s.pop(), "c");
    EXPECT_EQ(topToBottom(s), (std::vector<std::string>{"b", "a"}));
}

TEST(StackTest, AMoveTakesTheItemsAndLeavesAnEmptyStack) {
    Stack<std::string> source;
    for (int i = 0; i < 150; ++i) source.push(std::to_string(i));
    Stack<std::string> moved(std::move(source));
    EXPECT_EQ(moved.size(), 150);
    EXPECT_EQ(moved.peek(), "149");
    EXPECT_TRUE(source.isEmpty());
    EXPECT_ERROR_MESSAGE(source.pop(), "pop: Attempting to pop an empty stack");
    // The stack moved from is used again, then assigned over one that still holds 150 items; a
    // size of 1 shows that those were replaced and not added to.
    source.push("again");
    moved = std::move(source);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.pop(), "again");
    EXPECT_TRUE(source.isEmpty());
}

// Items that can only be moved are pushed and popped by moving and read in
// place; a stack of vectors is what an undo list of lines holds.
TEST(StackTest, HoldsItemsThatCanOnlyBeMoved) {
    Stack<std::unique_ptr<std::string>> s;
    // top() reports its error under the name of peek.
    EXPECT_ERROR_MESSAGE(s.top(), "peek: Attempting to peek at an empty stack");
    for (int i = 0; i < 120; ++i) s.push(std::make_unique<std::string>(std::to_string(i)));
    EXPECT_EQ(*s.top(), "119");
    EXPECT_EQ(*s.pop(), "119");
    // The first star reads the iterator, which starts at the top, and the second follows the
    // pointer held there.
    EXPECT_EQ(**s.begin(), "118");

    Stack<Vector<std::string>> snapshots;
    Vector<std::string> lines;
    lines.add("first");
    snapshots.push(std::move(lines));
    // Having been moved from, lines is empty again, so "second" lands at index 0 and each snapshot
    // holds one line.
    lines.add("second");
    snapshots.push(std::move(lines));
    EXPECT_EQ(snapshots.top().get(0), "second");
    Vector<std::string> restored = snapshots.pop();
    EXPECT_EQ(restored.size(), 1);
    EXPECT_EQ(snapshots.pop().get(0), "first");
    EXPECT_TRUE(snapshots.isEmpty());
}

}  // namespace
}  // namespace orvane
