#include "orvane/collections/foreach.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvane/collections/internal/map_iterator.h"
#include "orvane/collections/map.h"
#include "tests/collections/tracked_key.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

using StringMap = Map<std::string, int*>;
using StringIterator = MapIterator<std::string, int*>;
using StringRange = _fe::CRange<StringMap>;
using TrackedMap = Map<TrackedKey, int>;
using TrackedRange = _fe::CRange<TrackedMap>;

void putAll(StringMap& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) map.put(key, nullptr);
}

// The caller owns the returned map; the tests hand it straight to a unique_ptr.
TrackedMap* makeTrackedMap(std::initializer_list<const char*> keys) {
    TrackedMap* map = new TrackedMap();
    for (const char* key : keys) map->put(key, 0);
    return map;
}

TEST(ForeachTest, KeysComeOnceEachInAscendingOrder) {
    StringMap map;
    putAll(map, {"b", "c", "a"});
    std::vector<std::string> seen;
    for (const std::string& key : StringRange(map)) seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

// keysOf and the range with deduced arguments are the same snapshot range:
// same type, same keys, and keys put during the loop unseen.
TEST(ForeachTest, KeysOfAndTheDeducedRangeAreTheSameRange) {
    static_assert(std::is_same<decltype(keysOf(std::declval<const StringMap&>())), StringRange>::value);
    static_assert(std::is_same<decltype(_fe::CRange(std::declval<const StringMap&>())), StringRange>::value);
    StringMap map;
    putAll(map, {"b", "a"});
    std::vector<std::string> seen;
    for (const std::string& key : keysOf(map)) {
        seen.push_back(key);
        map.put(key + "x", nullptr);
    }
    for (const std::string& key : _fe::CRange(map)) seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a", "ax", "b", "bx"}));
}

TEST(ForeachTest, AnEmptyMapRunsNoBodyAndFreesItsRange) {
    TrackedMap map;
    const int liveBefore = TrackedKey::live;
    int bodies = 0;
    for (const TrackedKey& key : TrackedRange(map)) {
        (void)key;
        ++bodies;
    }
    EXPECT_EQ(bodies, 0);
    EXPECT_EQ(TrackedKey::live, liveBefore);
}

TEST(ForeachTest, TheLoopWalksACopyTakenBeforeTheFirstKey) {
    StringMap map;
    putAll(map, {"b", "d"});
    std::vector<std::string> seen;
    for (const std::string& key : StringRange(map)) {
        seen.push_back(key);
        // Keys that sort before, between and after the ones being walked.
        map.put(key + "x", nullptr);
        map.put("a", nullptr);
        map.put("z", nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(map.size(), 6);

    // Removing the key in hand, and the next one, misses neither.
    seen.clear();
    for (const std::string& key : keysOf(map)) {
        seen.push_back(key);
        map.remove(key);
        map.remove(key + "x");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "bx", "d", "dx", "z"}));
    EXPECT_EQ(map.size(), 0);
    putAll(map, {"a", "b", "bx", "d", "dx", "z"});

    // Even emptying the caller's map halfway leaves the walk whole.
    seen.clear();
    for (const std::string& key : StringRange(map)) {
        seen.push_back(key);
        map.clear();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "bx", "d", "dx", "z"}));
}

TEST(ForeachTest, ABodyThatFreesTheCallersValuesStillGetsEveryKey) {
    StringMap map;
    for (const char* key : {"c", "a", "d", "b"}) map.put(key, new int(0));
    std::vector<std::string> seen;
    for (const std::string& key : StringRange(map)) {
        seen.push_back(key);
        // The range's copy still holds this freed pointer, so the body has to take the value from
        // the map and must not read it through the cursor.
        delete map.get(key);
        map.put(key, nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(ForeachTest, TheCursorHandsOutTheValuesAsTheLoopStarted) {
    StringMap map;
    int one = 1, two = 2, other = 0;
    map.put("b", &two);
    map.put("a", &one);
    // A named range, because the loop needs the cursor itself: a ranged for would hand the body
    // the key but not value().
    StringRange range(map);
    std::vector<int*> values;
    for (StringRange::Cursor at = range.begin(); at != range.end(); ++at) {
        values.push_back(at.value());
        // Replacing the caller's values does not reach the copy.
        map.put("a", &other);
        map.put("b", &other);
    }
    // Values follow key order, not insertion order: a was put second but its &one comes first.
    EXPECT_EQ(values, (std::vector<int*>{&one, &two}));
}

TEST(ForeachTest, BreakEndsTheLoopAndFreesTheRange) {
    std::unique_ptr<TrackedMap> map(makeTrackedMap({"b", "a", "c"}));
    // Read after the map is built, so its three keys are in the baseline and any difference is
    // what the range left behind.
    const int liveBefore = TrackedKey::live;
    std::vector<std::string> seen;
    for (const TrackedKey& key : TrackedRange(*map)) {
        seen.push_back(key.text);
        break;
    }
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_EQ(TrackedKey::live, liveBefore);
}

TEST(ForeachTest, AnErrorFromTheBodyPropagatesAndFreesTheRange) {
    std::unique_ptr<TrackedMap> map(makeTrackedMap({"b", "a", "c"}));
    const int liveBefore = TrackedKey::live;
    std::vector<std::string> seen;
    EXPECT_ERROR_MESSAGE(
        {
            for (const TrackedKey& key : TrackedRange(*map)) {
                seen.push_back(key.text);
                // Fails in the second of three bodies, so the range is freed with c still
                // unvisited.
                if (key.text == "b") error("body failed");
            }
        },
        "body failed");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TrackedKey::live, liveBefore);
}

// The copy a walk takes holds its nodes in one block up to 32 keys and
// one by one beyond: every size on both sides of each block's room gives
// every key once, in order, and frees every key it copied; a copy that
// fails halfway frees what it made and lets the error through.
TEST(ForeachTest, EveryCopySizeWalksAndFreesItsKeys) {
    for (const int size : {1, 4, 5, 8, 9, 16, 17, 32, 33, 100}) {
        TrackedMap map;
        std::vector<std::string> expected;
        for (int i = 0; i < size; ++i) {
            // Two digits keep the text order the numbers' order.
            const std::string text = (i < 10 ? "0" : "") + std::to_string(i);
            map.put(TrackedKey(text.c_str()), i);
            expected.push_back(text);
        }
        const int liveBefore = TrackedKey::live;
        std::vector<std::string> seen;
        for (const TrackedKey& key : keysOf(map)) seen.push_back(key.text);
        EXPECT_EQ(seen, expected) << size;
        EXPECT_EQ(TrackedKey::live, liveBefore) << size;
        for (const int allowed : {0, size / 2, size - 1}) {
            TrackedKey::copiesBeforeFailure = allowed;
            EXPECT_THROW(
                {
                    for (const TrackedKey& key : keysOf(map)) static_cast<void>(key);
                },
                TrackedKey::CopyFailure)
                << size << " keys, " << allowed << " copies";
            TrackedKey::copiesBeforeFailure = -1;
            EXPECT_EQ(TrackedKey::live, liveBefore) << size << " keys, " << allowed << " copies";
        }
    }
}

TEST(ForeachTest, ALoopCopiesEachKeyOnceAndPutMovesAKeyIn) {
    TrackedMap map;
    TrackedKey key("b");
    // Building a key from text does not count as a copy, so only the puts below can move this
    // counter.
    const int copiesBefore = TrackedKey::copies;
    map.put(std::move(key), 1);
    map.put("a", 2);
    map.put("c", 3);
    // The key is present, so this put replaces the value: four puts leave three nodes, hence three
    // bodies and three copies below.
    map.put("b", 4);
    EXPECT_EQ(TrackedKey::copies, copiesBefore);

    int bodies = 0;
    for (const TrackedKey& visited : TrackedRange(map)) {
        (void)visited;
        ++bodies;
    }
    EXPECT_EQ(bodies, 3);
    EXPECT_EQ(TrackedKey::copies, copiesBefore + 3);  // one per node of the range's copy
}

TEST(MapIteratorTest, WalksInOrderAndEndsEqualToTheEnd) {
    StringMap map;
    // In this order the arrival of d forces a double rotation that lifts c to the root, so the
    // walk crosses a rebalanced tree.
    putAll(map, {"e", "b", "f", "a", "c", "d", "g"});
    StringIterator it(&map, false);
    const StringIterator end(&map, true);
    std::string keys;
    // Counting to size() bounds the walk even if the iterator never reaches its end.
    for (int i = 0; i < map.size(); ++i) {
        EXPECT_TRUE(it != end);
        keys += *it;
        ++it;
    }
    EXPECT_EQ(keys, "abcdefg");
    EXPECT_TRUE(it == end);

    // Iterators of different maps never compare equal.
    StringMap other;
    // The same keys in the same order build the same tree, so only the identity of the map can
    // tell the two ends apart.
    putAll(other, {"e", "b", "f", "a", "c", "d", "g"});
    const StringIterator otherEnd(&other, true);
    EXPECT_FALSE(end == otherEnd);
}

TEST(MapIteratorTest, AnEmptyMapStartsAtItsEnd) {
    StringMap map;
    const StringIterator begin(&map, false);
    const StringIterator end(&map, true);
    // This equality is what lets a loop over an empty map stop before its first read.
    EXPECT_TRUE(begin == end);
    EXPECT_FALSE(begin != end);
}

TEST(MapIteratorTest, AnIteratorAtTheEndCannotBeReadOrAdvanced) {
    StringMap empty;
    StringMap full;
    // The last key sits in a right subtree, so the walk to the end has to
    // unwind ancestors that were already visited.
    putAll(full, {"b", "a", "d", "c", "e"});
    // Reaches the end by five advances, while atEndOfFull is constructed there; both must behave
    // alike.
    StringIterator walked(&full, false);
    for (int i = 0; i < full.size(); ++i) ++walked;
    StringIterator atEndOfEmpty(&empty, false);
    StringIterator atEndOfFull(&full, true);
    for (StringIterator* it : {&atEndOfEmpty, &atEndOfFull, &walked}) {
        // Reading peeks and advancing pops, so the errors at the end carry the stack's own
        // wording.
        EXPECT_ERROR_MESSAGE(*(*it), "peek: Attempting to peek at an empty stack");
        EXPECT_ERROR_MESSAGE(++(*it), "pop: Attempting to pop an empty stack");
    }
    // A failed advance passes no key.
    EXPECT_TRUE(walked == atEndOfFull);
}

}  // namespace
}  // namespace orvane
