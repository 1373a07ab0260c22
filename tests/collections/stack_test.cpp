#include "orvane/collections/stack.h"

#include <gtest/gtest.h>

#include <string>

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
    for (int i = 0; i < 150; ++i) s.push(i);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getCapacity(), 100);
    EXPECT_ERROR_MESSAGE(s.pop(), "pop: Attempting to pop an empty stack");
    s.push(7);
    EXPECT_EQ(s.pop(), 7);
}

}  // namespace
}  // namespace orvane
