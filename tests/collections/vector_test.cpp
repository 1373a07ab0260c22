/*
 * Checks the vector's contents, capacity and error texts through its public calls, from a new
 * vector to one that has grown, been cleared or been moved from. The string tests mostly build a
 * vector with a helper, change it, then compare a copy of its items with an expected list.
 * Capacity starts at 100 and doubles, so item counts such as 100, 150 and 201 are picked to stop
 * at a full vector or to pass a growth. Some rules about copying, moving and constness are checked
 * while compiling, and break the build instead of failing a test.
 */
#include "orvane/collections/vector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

// Reads by index through get() and not through begin() and end(), so the iteration test can
// compare the two ways of reading against each other.
std::vector<std::string> contentsOf(const Vector<std::string>& v) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(v.size()));
    for (int i = 0; i < v.size(); ++i) items.push_back(v.get(i));
    return items;
}

void addAll(Vector<std::string>& v, std::initializer_list<const char*> items) {
    for (const char* item : items) v.add(item);
}

TEST(VectorTest, ANewVectorIsEmptyWithAHundredSlots) {
    Vector<int> v;
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.getCapacity(), 100);
    EXPECT_ERROR_MESSAGE(v.get(0), "get: index out of range");
    EXPECT_ERROR_MESSAGE(v[0], "Selection index out of range");
    EXPECT_ERROR_MESSAGE(v.remove(0), "remove: index out of range");
    EXPECT_EQ(v.size(), 0);
}

// One row of the table of bad calls: the label printed when a check fails, the call to make, and
// the error text it must give.
struct Misuse {
    const char* what;
    std::function<void(Vector<std::string>&)> operation;
    const char* message;
};

TEST(VectorTest, EveryBadIndexIsReportedAndChangesNothing) {
    // Every row runs on three items. Index 3 is therefore one past the end for get, [] and remove,
    // while insert accepts 3 as an append and first refuses 4.
    const Misuse cases[] = {
        {"get(-1)", [](Vector<std::string>& v) { v.get(-1); }, "get: index out of range"},
        {"get(size)", [](Vector<std::string>& v) { v.get(3); }, "get: index out of range"},
        {"[-1]", [](Vector<std::string>& v) { v[-1] = "x"; }, "Selection index out of range"},
        {"[size]", [](Vector<std::string>& v) { v[3] = "x"; }, "Selection index out of range"},
        {"const [size]",
         [](Vector<std::string>& v) {
             // Reading through a const reference picks the const overload of [], which has to
             // check its index as well.
             const Vector<std::string>& read = v;
             (void)read[3];
         },
         "Selection index out of range"},
        {"remove(-1)", [](Vector<std::string>& v) { v.remove(-1); }, "remove: index out of range"},
        {"remove(size)", [](Vector<std::string>& v) { v.remove(3); }, "remove: index out of range"},
        {"insert(-1)", [](Vector<std::string>& v) { v.insert(-1, "x"); }, "insert: index out of range"},
        {"insert(size + 1)", [](Vector<std::string>& v) { v.insert(4, "x"); }, "insert: index out of range"},
    };
    for (const Misuse& c : cases) {
        // A fresh vector for each row keeps a change made by one bad call from hiding or causing a
        // failure in the next.
        Vector<std::string> v;
        addAll(v, {"a", "b", "c"});
        EXPECT_ERROR_MESSAGE(c.operation(v), c.message);
        EXPECT_EQ(contentsOf(v), (std::vector<std::string>{"a", "b", "c"})) << c.what;
        EXPECT_EQ(v.getCapacity(), 100) << c.what;
    }
}

TEST(VectorTest, InsertRemoveAndAssignKeepTheOrder) {
    Vector<std::string> v;
    addAll(v, {"a", "b"});
    v.insert(0, "x");
    EXPECT_EQ(contentsOf(v), (std::vector<std::string>{"x", "a", "b"}));
    // Index 3 equals the size, so this insertion appends; the next one shifts "b" and "end" up by
    // one to make room at 2.
    v.insert(3, "end");
    v.insert(2, "mid");
    EXPECT_EQ(contentsOf(v), (std::vector<std::string>{"x", "a", "mid", "b", "end"}));
    // Each removal renumbers what follows: remove(0) leaves a, mid, b, end; remove(3) then takes
    // "end", and remove(1) takes "mid".
    v.remove(0);
    v.remove(3);
    v.remove(1);
    EXPECT_EQ(contentsOf(v), (std::vector<std::string>{"a", "b"}));
    v[1] = "changed";
    EXPECT_EQ(v.get(1), "changed");
    v.remove(0);
    v.remove(0);
    EXPECT_EQ(v.size(), 0);
    v.add("again");
    EXPECT_EQ(contentsOf(v), std::vector<std::string>{"again"});
}

// begin() and end() span exactly the items, in index order, after a growth
// and after removals too; through a non-const vector they change the items.
TEST(VectorTest, BeginAndEndSpanTheItemsInIndexOrder) {
    Vector<std::string> v;
    EXPECT_EQ(v.begin(), v.end());
    for (int i = 0; i < 150; ++i) v.add(std::to_string(i));
    // The values 0 to 149 lose "0" first, which leaves 149 items, so index 148 is then the last
    // one, "149". The 148 left run from "1" to "148".
    v.remove(0);
    v.remove(148);
    for (std::string& item : v) item += "!";
    const Vector<std::string>& readOnly = v;
    const std::vector<std::string> items(readOnly.begin(), readOnly.end());
    ASSERT_EQ(items.size(), 148u);
    EXPECT_EQ(items.front(), "1!");
    EXPECT_EQ(items.back(), "148!");
    EXPECT_EQ(items, contentsOf(v));
    static_assert(std::is_same<decltype(readOnly.begin()), const std::string*>::value);
    v.clear();
    EXPECT_EQ(v.begin(), v.end());
}

TEST(VectorTest, GrowsByDoublingAndClearStartsOverAtAHundred) {
    Vector<int> v;
    for (int i = 0; i < 100; ++i) v.add(i);
    EXPECT_EQ(v.getCapacity(), 100);
    v.add(100);
    EXPECT_EQ(v.getCapacity(), 200);
    // These 100 items bring the count to 201, one more than 200 slots can hold, which causes the
    // second doubling.
    for (int i = 101; i < 201; ++i) v.add(i);
    EXPECT_EQ(v.getCapacity(), 400);
    ASSERT_EQ(v.size(), 201);
    for (int i = 0; i < 201; ++i) ASSERT_EQ(v.get(i), i);
    for (int i = 0; i < 200; ++i) v.remove(0);
    EXPECT_EQ(v.getCapacity(), 400);  // removing never shrinks
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.getCapacity(), 100);
    EXPECT_ERROR_MESSAGE(v.get(0), "get: index out of range");
}

TEST(VectorTest, AFullVectorGrowsBeforeInsertChecksTheIndex) {
    Vector<int> v;
    for (int i = 0; i < 100; ++i) v.add(i);
    // With all 100 slots taken, even a refused insertion doubles the capacity, though the items
    // stay as they were. The second bad call, at 101, finds free slots and so leaves the capacity
    // at 200.
    EXPECT_ERROR_MESSAGE(v.insert(-1, 7), "insert: index out of range");
    EXPECT_EQ(v.getCapacity(), 200);
    ASSERT_EQ(v.size(), 100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(v.get(i), i);
    EXPECT_ERROR_MESSAGE(v.insert(101, 7), "insert: index out of range");
    EXPECT_EQ(v.getCapacity(), 200);
}

// The slot an item is read from is freed by the growth the insertion
// triggers, so the vector must hold its own copy first.
TEST(VectorTest, AddingAnItemOfTheSameFullVectorStaysCorrect) {
    Vector<std::string> added;
    Vector<std::string> inserted;
    Vector<int> numbers;
    for (int i = 0; i < 100; ++i) {
        // The text is too long for a string's inner buffer, so a read from a freed slot would
        // follow a pointer to freed memory and not find intact characters by luck.
        const std::string item = "item number " + std::to_string(i) + " long enough to live on the heap";
        added.add(item);
        inserted.add(item);
        numbers.add(i);
    }
    // Both [] calls pass a reference into the vector's own slots. The insertion at 0 also shifts
    // every item, so the source at 99 ends up at 100 while its value must appear at 0.
    added.add(added[0]);
    inserted.insert(0, inserted[99]);
    numbers.add(numbers[0]);
    ASSERT_EQ(added.size(), 101);
    EXPECT_EQ(added[100], "item number 0 long enough to live on the heap");
    EXPECT_EQ(added[0], "item number 0 long enough to live on the heap");
    ASSERT_EQ(inserted.size(), 101);
    EXPECT_EQ(inserted[0], "item number 99 long enough to live on the heap");
    EXPECT_EQ(inserted[1], "item number 0 long enough to live on the heap");
    EXPECT_EQ(inserted[100], "item number 99 long enough to live on the heap");
    EXPECT_EQ(numbers[100], 0);
    EXPECT_EQ(added.getCapacity(), 200);
    EXPECT_EQ(inserted.getCapacity(), 200);
}

// A vector is returned from a function by moving it.
Vector<std::string> linesUpTo(int last) {
    // The bound is inclusive: linesUpTo(149) gives 150 lines, "0" to "149".
    Vector<std::string> lines;
    for (int i = 0; i <= last; ++i) lines.add(std::to_string(i));
    return lines;
}

TEST(VectorTest, AMoveTakesTheSlotsWholeAndLeavesAnEmptyVector) {
    static_assert(!std::is_copy_constructible<Vector<int>>::value, "a vector is never copied");
    static_assert(std::is_nothrow_move_constructible<Vector<std::string>>::value &&
                      std::is_nothrow_move_assignable<Vector<std::string>>::value,
                  "a move allocates nothing");
    Vector<std::string> source = linesUpTo(149);
    // Kept to show that the move hands over the same block of slots; equal contents alone would
    // also pass if the items had been moved one by one into new slots.
    const std::string* slots = source.begin();
    Vector<std::string> moved(std::move(source));
    EXPECT_EQ(moved.size(), 150);
    EXPECT_EQ(moved.getCapacity(), 200);
    EXPECT_EQ(moved.begin(), slots);
    EXPECT_EQ(moved.get(149), "149");
    // The vector moved from is empty and takes items again, in 100 slots.
    EXPECT_EQ(source.size(), 0);
    // A vector moved from has no slots at all, unlike a new or cleared one with 100; the first add
    // allocates them.
    EXPECT_EQ(source.getCapacity(), 0);
    EXPECT_ERROR_MESSAGE(source.get(0), "get: index out of range");
    source.add("again");
    EXPECT_EQ(contentsOf(source), std::vector<std::string>{"again"});
    EXPECT_EQ(source.getCapacity(), 100);

    // An assignment frees what the vector held and takes the other's.
    moved = std::move(source);
    EXPECT_EQ(contentsOf(moved), std::vector<std::string>{"again"});
    EXPECT_EQ(source.size(), 0);
    // Assigning from a temporary gives a vector that was moved from twice new contents.
    source = linesUpTo(2);
    EXPECT_EQ(contentsOf(source), (std::vector<std::string>{"0", "1", "2"}));
    source.clear();
    EXPECT_EQ(source.getCapacity(), 100);
}

// Items that can only be moved are added, inserted, shifted, grown and
// removed by moving; each is freed once, with its slot or its vector.
TEST(VectorTest, HoldsItemsThatCanOnlyBeMoved) {
    Vector<std::unique_ptr<int>> v;
    for (int i = 0; i < 150; ++i) v.add(std::make_unique<int>(i));
    // Inserting at the front shifts all 150 pointers up by one, which only works if the slots are
    // filled by moving.
    v.insert(0, std::make_unique<int>(-1));
    EXPECT_EQ(v.getCapacity(), 200);
    EXPECT_EQ(*v[0], -1);
    EXPECT_EQ(*v[150], 149);
    v.remove(0);
    EXPECT_EQ(*v[0], 0);
    // Moving the pointer out leaves a null one in slot 149, so the removal destroys nothing that
    // taken still owns.
    std::unique_ptr<int> taken = std::move(v[149]);
    v.remove(149);
    EXPECT_EQ(*taken, 149);
    EXPECT_EQ(v.size(), 149);
    int sum = 0;
    for (const std::unique_ptr<int>& item : v) sum += *item;
    // The values 0 to 148 remain, adding up to 11026; an item lost or repeated in the shifts would
    // change the sum.
    EXPECT_EQ(sum, 148 * 149 / 2);
    Vector<Vector<std::string>> nested;
    nested.add(linesUpTo(1));
    nested.add(Vector<std::string>());
    // The inner vector is changed in place through the reference [] returns, and its neighbour
    // must not be affected.
    nested[1].add("x");
    EXPECT_EQ(contentsOf(nested[0]), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(contentsOf(nested[1]), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace orvane
