#include "orvane/collections/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "collections/map_invariants.h"
#include "orvane/collections/foreach.h"
#include "tests/collections/tracked_key.h"

namespace orvane {
namespace {

using StringMap = Map<std::string, int*>;
using StringNode = map_internal::MapNode<std::string, int*>;

// The tree as text: "key:balance", children in parentheses, "-" for an
// empty side, e.g. "b:0(a:0,c:0)".
std::string shapeOf(const StringNode* node) {
    if (node == nullptr) return "-";
    std::string text = node->key + ":" + std::to_string(node->balance);
    if (node->left != nullptr || node->right != nullptr) {
        text += "(" + shapeOf(node->left) + "," + shapeOf(node->right) + ")";
    }
    return text;
}

template <typename Node>
int heightOf(const Node* node) {
    if (node == nullptr) return 0;
    const int left = heightOf(node->left);
    const int right = heightOf(node->right);
    return 1 + (left > right ? left : right);
}

template <typename Key, typename Value, typename Less>
std::vector<Key> keysInOrder(const Map<Key, Value, Less>& map) {
    std::vector<Key> keys;
    for (const Key& key : keysOf(map)) keys.push_back(key);
    return keys;
}

void putAll(StringMap& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) map.put(key, nullptr);
}

// The map holds the model's entries, its keys walked in the model's order.
void expectSameEntries(const Map<std::string, int>& map, const std::map<std::string, int>& model) {
    std::vector<std::string> modelKeys;
    for (const auto& entry : model) {
        modelKeys.push_back(entry.first);
        EXPECT_EQ(map.get(entry.first), entry.second);
    }
    EXPECT_EQ(keysInOrder(map), modelKeys);
}

struct ShapeCase {
    std::initializer_list<const char*> keys;
    const char* shape;
};

TEST(MapTest, InsertionOrdersGiveTheBalancedShapes) {
    const ShapeCase cases[] = {
        // Three keys in every order that needs a repair: two single
        // rotations and the two double ones whose grandchild is new (g = 0).
        {{"a", "b", "c"}, "b:0(a:0,c:0)"},
        {{"c", "b", "a"}, "b:0(a:0,c:0)"},
        {{"a", "c", "b"}, "b:0(a:0,c:0)"},
        {{"c", "a", "b"}, "b:0(a:0,c:0)"},
        {{"b", "a", "c"}, "b:0(a:0,c:0)"},
        // Double rotations with a leaning grandchild, on both sides.
        {{"e", "b", "f", "a", "c", "d"}, "c:0(b:-1(a:0,-),e:0(d:0,f:0))"},
        {{"e", "b", "f", "a", "d", "c"}, "d:0(b:0(a:0,c:0),e:1(-,f:0))"},
        {{"b", "a", "e", "d", "f", "c"}, "d:0(b:0(a:0,c:0),e:1(-,f:0))"},
        {{"b", "a", "e", "c", "f", "d"}, "c:0(b:-1(a:0,-),e:0(d:0,f:0))"},
        // Growth that stops below the root, and leaning nodes left alone.
        {{"b", "a"}, "b:-1(a:0,-)"},
        {{"b", "c", "a", "d"}, "b:1(a:0,c:1(-,d:0))"},
        {{"d", "b", "f", "a", "c", "e", "g", "h"}, "d:1(b:0(a:0,c:0),f:1(e:0,g:1(-,h:0)))"},
    };
    for (const ShapeCase& c : cases) {
        StringMap map;
        putAll(map, c.keys);
        EXPECT_EQ(shapeOf(rootOf(map)), c.shape);
        EXPECT_EQ(map.size(), static_cast<int>(c.keys.size()));
        EXPECT_EQ(findMapInvariantViolation(map), "");
    }
}

TEST(MapTest, StringKeysSortByUnsignedByte) {
    StringMap map;
    putAll(map, {"b", "\xE9t\xE9", "ab", "a", "B", "", "~", "\x80", "abc"});
    const std::vector<std::string> expected = {"", "B", "a", "ab", "abc", "b", "~", "\x80", "\xE9t\xE9"};
    EXPECT_EQ(keysInOrder(map), expected);
    EXPECT_EQ(findMapInvariantViolation(map), "");
}

// The map asks its comparator for one three-way result per step; over
// strings that must say what two calls of lessThan would.
TEST(MapTest, ThreeWayComparisonAgreesWithLessThan) {
    StringMap map;
    const StringMap::Comparator& comparator = map.getComparator();
    // Lengths on both sides of 4, 8 and 16 bytes, told apart by their first
    // byte, their last or one between, and by a byte above 127.
    const std::vector<std::string> keys = {"",
                                           "B",
                                           "a",
                                           "ab",
                                           "abc",
                                           "b",
                                           "~",
                                           "\x80",
                                           "\xE9t\xE9",
                                           "\"a b\"",
                                           "\"a\"",
                                           "abcd",
                                           "abce",
                                           "bbcd",
                                           "abcde",
                                           "abcdefg",
                                           "abcdefgh",
                                           "abcdefgi",
                                           "abcd\x80"
                                           "fgh",
                                           "abcdefgh\x80",
                                           "abcdefghijklmnop",
                                           "abcdefghijklmnoq",
                                           "abcdefghijkl\xFFnop",
                                           "abcdefghijklmnopq",
                                           "abcdefghijklmnopr",
                                           "\"jtplk1tael0\"",
                                           "\"jtplk1tael1\""};
    for (const std::string& a : keys) {
        for (const std::string& b : keys) {
            const int expected = comparator.lessThan(a, b) ? -1 : comparator.lessThan(b, a) ? +1 : 0;
            EXPECT_EQ(comparator.compare(a, b), expected) << '"' << a << "\" against \"" << b << '"';
        }
    }
}

#ifdef ORVANE_ASSERTIONS
// The balance checks of the repair stop a tree that is already broken from
// being made worse.
TEST(MapDeathTest, RepairChecksTheBalances) {
    EXPECT_DEATH(
        {
            StringMap map;
            putAll(map, {"b", "a", "c"});
            const_cast<StringNode*>(rootOf(map))->balance = +2;
            map.put("d", nullptr);
        },
        "check failed: slot->balance >= -1 && slot->balance <= \\+1");
}
#endif

TEST(MapTest, PutOfAPresentKeyReplacesTheValueOnly) {
    int first = 1;
    int second = 2;
    StringMap map;
    map.put("b", &first);
    map.put("a", nullptr);
    map.put("c", nullptr);
    const std::string shapeBefore = shapeOf(rootOf(map));
    map.put("b", &second);
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map.get("b"), &second);
    EXPECT_EQ(shapeOf(rootOf(map)), shapeBefore);

    // An exchange replaces the same way and hands back what it replaced.
    EXPECT_EQ(map.exchange("b", &first), &second);
    EXPECT_EQ(map.get("b"), &first);
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(shapeOf(rootOf(map)), shapeBefore);
}

// A key handed over is moved into its node and never copied; a key that is
// only lent is copied and left as it was.
TEST(MapTest, ExchangeMovesAHandedOverKeyAndCopiesALentOne) {
    Map<TrackedKey, int> map;
    const int copiesBefore = TrackedKey::copies;
    TrackedKey handedOver("b");
    EXPECT_EQ(map.exchange(std::move(handedOver), 1), 0);
    TrackedKey again("b");
    EXPECT_EQ(map.exchange(std::move(again), 2), 1);
    EXPECT_EQ(TrackedKey::copies, copiesBefore);

    const TrackedKey lent("a");
    EXPECT_EQ(map.exchange(lent, 3), 0);
    EXPECT_EQ(map.exchange(lent, 4), 3);
    EXPECT_EQ(TrackedKey::copies, copiesBefore + 2);
    EXPECT_EQ(lent.text, "a");
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.get("a"), 4);
    EXPECT_EQ(map.get("b"), 2);
}

TEST(MapTest, AbsentKeysReadAsDefaultAndAreNotInserted) {
    StringMap empty;
    EXPECT_EQ(empty.get("a"), nullptr);
    EXPECT_FALSE(empty.containsKey("a"));
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(rootOf(empty), nullptr);

    int value = 0;
    StringMap map;
    map.put("a", &value);
    map.put("c", &value);
    for (const char* between : {"b", "aa", "", "A", "cc", "d"}) {
        EXPECT_EQ(map.get(between), nullptr) << between;
        EXPECT_FALSE(map.containsKey(between)) << between;
    }
    EXPECT_TRUE(map.containsKey("a"));
    EXPECT_TRUE(map.containsKey("c"));
    EXPECT_EQ(map.size(), 2);

    Map<int, std::string> numbers;
    numbers.put(1, "one");
    EXPECT_EQ(numbers.get(2), "");
    EXPECT_EQ(numbers.size(), 1);
}

TEST(MapTest, ClearEmptiesTheMapForReuse) {
    int value = 0;
    StringMap map;
    putAll(map, {"d", "b", "f", "a"});
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(rootOf(map), nullptr);
    for (const char* key : {"a", "b", "d", "f"}) EXPECT_EQ(map.get(key), nullptr) << key;
    map.clear();
    map.put("b", &value);
    putAll(map, {"a", "c"});
    EXPECT_EQ(shapeOf(rootOf(map)), "b:0(a:0,c:0)");
    EXPECT_EQ(map.get("b"), &value);
    EXPECT_EQ(findMapInvariantViolation(map), "");
}

TEST(MapTest, CopyHasTheSameShapeAndIndependentNodes) {
    int shared = 7;
    StringMap original;
    putAll(original, {"e", "b", "f", "a", "c", "d"});
    original.put("d", &shared);

    StringMap copy(original);
    EXPECT_EQ(shapeOf(rootOf(copy)), shapeOf(rootOf(original)));
    EXPECT_EQ(copy.size(), original.size());
    EXPECT_NE(rootOf(copy), rootOf(original));
    EXPECT_EQ(copy.get("d"), &shared);  // the same pointer, not a copy of what it points to

    original.put("z", nullptr);
    original.put("d", nullptr);
    copy.put("0", nullptr);
    EXPECT_FALSE(copy.containsKey("z"));
    EXPECT_EQ(copy.get("d"), &shared);
    EXPECT_FALSE(original.containsKey("0"));
    EXPECT_EQ(findMapInvariantViolation(copy), "");
    EXPECT_EQ(findMapInvariantViolation(original), "");

    const StringMap emptyCopy{StringMap()};
    EXPECT_EQ(emptyCopy.size(), 0);
    EXPECT_EQ(rootOf(emptyCopy), nullptr);
}

// The copy makes the nodes down the left side by recursion and along the
// right side in a loop; a key copy that fails at any node frees every node
// made so far, on either path, and the failure reaches the caller.
// Keys of every length around the short ones, some of them long strings
// that shrank (a large buffer behind a short key), come over whole, byte for
// byte, the zero byte included.
TEST(MapTest, ACopyCopiesKeysOfEveryLengthWhole) {
    StringMap original;
    std::vector<std::string> keys;
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string key(length, 'k');
        for (std::size_t i = 0; i < length; ++i) key[i] = static_cast<char>('a' + (i * 7 + length) % 26);
        if (length % 5 == 3) key[length / 2] = '\0';
        keys.push_back(key);
        original.put(key, nullptr);
        // Moved in, so the node keeps the large buffer.
        std::string shrunk(64, 'z');
        shrunk = "~" + key;
        keys.push_back(shrunk);
        original.exchange(std::move(shrunk), nullptr);
    }
    std::sort(keys.begin(), keys.end());
    const StringMap copy(original);
    EXPECT_EQ(keysInOrder(copy), keys);
    EXPECT_EQ(shapeOf(rootOf(copy)), shapeOf(rootOf(original)));
}

TEST(MapTest, ACopyThatFailsHalfwayFreesWhatItMade) {
    using TrackedMap = Map<TrackedKey, int>;
    TrackedMap original;
    for (const char* key : {"h", "d", "l", "b", "f", "j", "n", "a", "c", "e", "g", "i", "k", "m", "o", "p"}) {
        original.put(key, 0);
    }
    const int liveBefore = TrackedKey::live;
    for (int allowed = 0; allowed < original.size(); ++allowed) {
        TrackedKey::copiesBeforeFailure = allowed;
        EXPECT_THROW({ const TrackedMap copy(original); }, TrackedKey::CopyFailure) << allowed;
        EXPECT_EQ(TrackedKey::live, liveBefore) << allowed;
    }
    TrackedKey::copiesBeforeFailure = -1;
    const TrackedMap copy(original);
    EXPECT_EQ(copy.size(), original.size());
    EXPECT_EQ(findMapInvariantViolation(copy), "");
}

TEST(MapTest, AscendingKeysKeepTheHeightLogarithmic) {
    const struct {
        int keys;
        int height;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {100, 7}, {1000, 10}};
    for (const auto& c : cases) {
        Map<int, int> ascending;
        Map<int, int> descending;
        for (int i = 0; i < c.keys; ++i) {
            ascending.put(i, i);
            descending.put(c.keys - i, i);
        }
        EXPECT_EQ(heightOf(rootOf(ascending)), c.height) << c.keys;
        EXPECT_EQ(heightOf(rootOf(descending)), c.height) << c.keys;
        EXPECT_EQ(findMapInvariantViolation(ascending), "");
        EXPECT_EQ(findMapInvariantViolation(descending), "");
    }
}

// A key made in its node goes into the tree with the node: never copied,
// and freed with the map's nodes.
TEST(MapTest, AKeyMadeInItsNodeIsNotCopied) {
    using TrackedNode = map_internal::MapNode<TrackedKey, int>;
    TrackedKey::copies = 0;
    {
        Map<TrackedKey, int> map;
        for (const char* text : {"b", "a", "c", "a"}) {
            TrackedNode* node =
                new TrackedNode(TrackedNode::KeyMadeInPlace(), [text] { return TrackedKey(text); });
            map_internal::MapAccess::exchangeNode(map, node, 1);
            delete node;
        }
        EXPECT_EQ(map.size(), 3);
        EXPECT_EQ(TrackedKey::live, 3);
    }
    EXPECT_EQ(TrackedKey::copies, 0);
    EXPECT_EQ(TrackedKey::live, 0);
}

// Random puts, exchanges of keys and of nodes, a std::map kept in step, and
// the tree checked after each.
TEST(MapTest, RandomPutsAndExchangesAgreeWithAStandardMap) {
    for (const int keyRange : {50, 5000}) {
        std::mt19937 random(20261222u + static_cast<unsigned>(keyRange));
        std::uniform_int_distribution<int> pick(0, keyRange - 1);
        Map<std::string, int> map;
        std::map<std::string, int> model;
        for (int step = 0; step < 3000; ++step) {
            const std::string key = std::to_string(pick(random));
            // What the key held before, or 0 for a new key.
            const auto known = model.find(key);
            const int previous = known == model.end() ? 0 : known->second;
            if (step % 3 == 0) {
                map.put(key, step);
            } else if (step % 3 == 1) {
                ASSERT_EQ(map.exchange(key, step), previous) << "exchange #" << step << " of " << key;
            } else {
                // A node made with its key: taken by a new key, left to the
                // caller by a present one.
                using Node = map_internal::MapNode<std::string, int>;
                Node* node = new Node(Node::KeyMadeInPlace(), [&key] { return key; });
                ASSERT_EQ(map_internal::MapAccess::exchangeNode(map, node, step), previous)
                    << "exchange #" << step << " of a node of " << key;
                ASSERT_EQ(node != nullptr, known != model.end()) << key;
                delete node;
            }
            model[key] = step;
            ASSERT_EQ(findMapInvariantViolation(map), "") << "after step #" << step << " of " << key;
            ASSERT_EQ(map.size(), static_cast<int>(model.size()));
        }
        expectSameEntries(map, model);
        for (int probe = 0; probe < keyRange; ++probe) {
            const std::string key = std::to_string(probe) + "x";
            EXPECT_FALSE(map.containsKey(key));
        }
    }
}

// An order of the caller's, with state: the map and every copy of it keep
// it, and the byte comparison of the default order is not taken for it.
struct ByLength {
    bool longestFirst = false;
    bool operator()(const std::string& a, const std::string& b) const {
        if (a.size() != b.size()) return longestFirst ? a.size() > b.size() : a.size() < b.size();
        return a < b;
    }
};

TEST(MapTest, AnOrderGivenToTheMapHoldsForItAndItsCopies) {
    using LengthMap = Map<std::string, int, ByLength>;
    const std::vector<std::string> shortestFirst = {"b", "z", "aa", "ccc"};
    const std::vector<std::string> longestFirst = {"ccc", "aa", "b", "z"};
    LengthMap ascending;
    LengthMap descending(ByLength{true});
    for (LengthMap* map : {&ascending, &descending}) {
        for (const char* key : {"ccc", "z", "aa", "b", "aa"}) map->put(key, 1);
        EXPECT_EQ(map->size(), 4);
        EXPECT_EQ(findMapInvariantViolation(*map), "");
        EXPECT_TRUE(map->containsKey("z"));
        EXPECT_FALSE(map->containsKey("zz"));
    }
    EXPECT_EQ(keysInOrder(ascending), shortestFirst);
    EXPECT_EQ(keysInOrder(descending), longestFirst);
    const LengthMap copy(descending);
    EXPECT_EQ(keysInOrder(copy), longestFirst);
    EXPECT_TRUE(copy.getComparator().lessThan("aa", "b"));
}

// Every removal case of the tree's shape: a leaf, a node with one child, one
// with two, the root, and each repair on the way back up.
TEST(MapTest, RemoveTakesOutTheKeyAndKeepsTheTreeBalanced) {
    StringMap map;
    EXPECT_FALSE(map.remove("a"));
    putAll(map, {"d", "b", "f", "a", "c", "e", "g"});
    EXPECT_FALSE(map.remove("bb"));
    EXPECT_EQ(map.size(), 7);
    EXPECT_TRUE(map.remove("d"));  // the root, with two children
    EXPECT_EQ(shapeOf(rootOf(map)), "e:0(b:0(a:0,c:0),f:1(-,g:0))");
    EXPECT_TRUE(map.remove("f"));  // one child
    EXPECT_EQ(shapeOf(rootOf(map)), "e:-1(b:0(a:0,c:0),g:0)");
    EXPECT_TRUE(map.remove("g"));  // a leaf, then one rotation with the child even
    EXPECT_EQ(shapeOf(rootOf(map)), "b:1(a:0,e:-1(c:0,-))");
    EXPECT_FALSE(map.containsKey("g"));
    EXPECT_EQ(map.size(), 4);
    for (const char* key : {"a", "b", "c", "e"}) {
        EXPECT_TRUE(map.remove(key)) << key;
        EXPECT_EQ(findMapInvariantViolation(map), "") << key;
    }
    EXPECT_EQ(rootOf(map), nullptr);
    EXPECT_EQ(map.size(), 0);
    map.put("x", nullptr);
    EXPECT_EQ(shapeOf(rootOf(map)), "x:0");
}

// Random puts and removals, a std::map kept in step, the tree checked after
// each; the keys removed free their nodes.
TEST(MapTest, RandomPutsAndRemovalsAgreeWithAStandardMap) {
    for (const int keyRange : {20, 2000}) {
        std::mt19937 random(20270103u + static_cast<unsigned>(keyRange));
        std::uniform_int_distribution<int> pick(0, keyRange - 1);
        std::uniform_int_distribution<int> action(0, 2);
        Map<std::string, int> map;
        std::map<std::string, int> model;
        for (int step = 0; step < 6000; ++step) {
            const std::string key = std::to_string(pick(random));
            if (action(random) == 0) {
                map.put(key, step);
                model[key] = step;
            } else {
                ASSERT_EQ(map.remove(key), model.erase(key) == 1) << "remove #" << step << " of " << key;
            }
            ASSERT_EQ(findMapInvariantViolation(map), "") << "after step #" << step << " of " << key;
            ASSERT_EQ(map.size(), static_cast<int>(model.size()));
        }
        expectSameEntries(map, model);
    }
    TrackedKey::live = 0;
    {
        Map<TrackedKey, int> tracked;
        for (const char* key : {"b", "a", "c"}) tracked.put(key, 1);
        EXPECT_TRUE(tracked.remove("b"));
        EXPECT_EQ(TrackedKey::live, 2);
    }
    EXPECT_EQ(TrackedKey::live, 0);
}

TEST(MapInvariantsTest, ReportsTheFirstFaultOfABrokenTree) {
    // Faults are made by hand in a sound tree and undone before the map
    // frees its nodes.
    StringMap sound;
    putAll(sound, {"b", "a", "c"});
    EXPECT_EQ(findMapInvariantViolation(sound), "");

    StringNode* root = const_cast<StringNode*>(rootOf(sound));
    std::swap(root->left->key, root->right->key);
    EXPECT_EQ(findMapInvariantViolation(sound), "key 1 in order does not sort after the key before it");
    std::swap(root->left->key, root->right->key);

    root->balance = 1;
    EXPECT_EQ(findMapInvariantViolation(sound), "key 1 in order has balance 1 but its subtrees differ by 0");
    root->balance = 0;

    StringNode* right = root->right;
    root->right = nullptr;
    EXPECT_EQ(findMapInvariantViolation(sound), "key 1 in order has balance 0 but its subtrees differ by -1");
    root->left->right = right;
    root->left->balance = 1;
    root->balance = -2;
    EXPECT_EQ(findMapInvariantViolation(sound), "key 2 in order does not sort after the key before it");
    root->left->right = nullptr;
    root->left->balance = 0;
    root->balance = 0;
    root->right = right;

    right->right = root;  // a cycle must not hang the check
    EXPECT_EQ(findMapInvariantViolation(sound), "the tree is deeper than its 3 keys");
    right->right = nullptr;
    EXPECT_EQ(findMapInvariantViolation(sound), "");
}

}  // namespace
}  // namespace orvane
