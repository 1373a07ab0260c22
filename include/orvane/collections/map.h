/// @class orvane::Map
/// Map: an ordered key-to-value container stored as an AVL tree.
///
/// At every node the heights of the two subtrees differ by at most one, so
/// search and insertion take logarithmic time and every recursion below
/// goes no deeper than the tree is high. Keys are ordered by a comparator
/// object the map owns. No operation raises an error: a missing key simply
/// reads back as the value type's default. The map owns its nodes and
/// nothing else: where the values are pointers it never frees what they
/// point to.
///
/// A map is copied only by copy construction (to be iterated over, see
/// orvane/collections/foreach.h); it is never assigned.
#ifndef ORVANE_COLLECTIONS_MAP_H
#define ORVANE_COLLECTIONS_MAP_H

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "orvane/collections/internal/key_bytes.h"
#include "orvane/support/internal/assertions.h"
#include "orvane/support/internal/block_pool.h"
#include "orvane/support/internal/prefetch.h"

namespace orvane {

/// One key of a map, allocated on its own. `balance` is the height of the
/// right subtree minus the height of the left one: -1, 0 or +1 between
/// operations, briefly -2 or +2 at one node while an insertion repairs it.
template <typename KeyType, typename ValueType>
struct MapNode {
    KeyType key;      ///< The key, never changed while the node is in a map.
    ValueType value;  ///< The key's value.
    MapNode* left;    ///< The keys that sort before this one, or null.
    MapNode* right;   ///< The keys that sort after this one, or null.
    int balance;      ///< The right subtree's height less the left one's.

    /// Every field from its argument, the key copied or moved once. A
    /// constructor of the node's own, as an initialiser list of a plain
    /// record would first have the compiler clear the whole node.
    template <typename Key>
    MapNode(Key&& nodeKey, ValueType nodeValue, MapNode* leftChild, MapNode* rightChild, int nodeBalance)
        : key(std::forward<Key>(nodeKey)),
          value(std::move(nodeValue)),
          left(leftChild),
          right(rightChild),
          balance(nodeBalance) {}

    /// The mark of the constructor that makes the key in place.
    struct KeyMadeInPlace {};
    /// A node whose key is made in place by `makeKey()`, returned as it is,
    /// with the value type's default, no children and balance 0: a node not
    /// yet in a map, for a reader that builds a key where it is to stay (see
    /// Map::exchange with a node).
    template <typename MakeKey>
    MapNode(KeyMadeInPlace, MakeKey&& makeKey, ValueType nodeValue = ValueType(), int nodeBalance = 0)
        : key(makeKey()), value(std::move(nodeValue)), left(nullptr), right(nullptr), balance(nodeBalance) {}

    // Every node, the caller's and each walk's copy's, is a block of its pool.
    ORVANE_POOLED_BLOCKS(MapNode)
};

template <typename KeyType, typename ValueType>
class Map {
public:
    /// The map's node type (getRoot()).
    using Node = MapNode<KeyType, ValueType>;

    /// The key-ordering interface: lessThan(a, b) is true when a sorts
    /// before b; clone() returns a new heap copy owned by the caller.
    /// compare(a, b) is -1, 0 or +1 as a sorts before b, equals it or sorts
    /// after it. By default it asks lessThan once, or twice when a is not
    /// less; a comparator that can tell all three apart with one look at the
    /// keys gives that instead, and every step of the map's search and
    /// insertion asks compare.
    class Comparator {
    public:
        /// A comparator is deleted through this interface.
        virtual ~Comparator() = default;
        /// Whether `a` sorts before `b`.
        virtual bool lessThan(const KeyType& a, const KeyType& b) const = 0;
        /// A new copy on the heap, which the caller owns.
        virtual Comparator* clone() const = 0;
        /// -1, 0 or +1 as `a` sorts before `b`, equals it or sorts after it.
        virtual int compare(const KeyType& a, const KeyType& b) const {
            if (lessThan(a, b)) return -1;
            if (lessThan(b, a)) return +1;
            return 0;
        }
    };

    /// A comparator over a less-than functor. Over the standard less-than of
    /// strings, compare is one comparison of the bytes in the order that the
    /// less-than itself uses (a.compare(b) < 0), see orvane/collections/internal/key_bytes.h.
    template <typename Less>
    class TemplateComparator : public Comparator {
    public:
        /// A comparator that orders by `lessFunctor`.
        explicit TemplateComparator(Less lessFunctor = Less()) : less(std::move(lessFunctor)) {}
        /// The functor's answer for (`a`, `b`).
        bool lessThan(const KeyType& a, const KeyType& b) const override { return less(a, b); }
        /// A new comparator with a copy of the functor.
        Comparator* clone() const override { return new TemplateComparator(less); }
        /// One comparison of the bytes for string keys in their standard
        /// order, else the functor asked once or twice.
        int compare(const KeyType& a, const KeyType& b) const override {
            if constexpr (std::is_same<Less, std::less<std::string>>::value &&
                          std::is_same<KeyType, std::string>::value) {
                constexpr std::size_t kShort = 15;
                if (a.size() <= kShort && b.size() <= kShort && a.capacity() >= kShort &&
                    b.capacity() >= kShort)
                    return compareShortKeyBytes(a.data(), a.size(), b.data(), b.size());
                return compareKeyBytes(a.data(), a.size(), b.data(), b.size());
            } else {
                return Comparator::compare(a, b);
            }
        }

        // The map's own comparator and every walk's clone are blocks of
        // their pool.
        ORVANE_POOLED_BLOCKS(TemplateComparator)

    private:
        Less less;
    };

    /// Keys are ordered by the key type's standard less-than; for strings
    /// that compares the bytes as unsigned values, a prefix first.
    Map() : root(nullptr), count(0), comparator(new TemplateComparator<std::less<KeyType>>()) {}

    /// A deep copy of the same shape: every node copied in pre-order with its
    /// key, value (a pointer value is shared, not what it points to) and
    /// balance, and a clone of the comparator.
    Map(const Map& other) : root(copySubtree(other.root)), count(other.count), comparator(nullptr) {
        try {
            comparator = other.comparator->clone();
        } catch (...) {
            deleteSubtree(root);
            throw;
        }
    }

    /// A map is never assigned.
    Map& operator=(const Map&) = delete;

    // A map made with new is one block of its pool.
    ORVANE_POOLED_BLOCKS(Map)

    /// Frees the nodes and the comparator, not what values that are
    /// pointers point to.
    ~Map() {
        delete comparator;
        deleteSubtree(root);
    }

    /// Adds the key with the value, or replaces the value of a key already
    /// present (the previous value is not freed). Both are taken by value and
    /// moved into the node, so a caller can hand over a string cheaply.
    void put(KeyType key, ValueType value) {
        bool grew = false;
        auto makeNode = [&key] { return new Node{std::move(key), ValueType(), nullptr, nullptr, 0}; };
        ValueType* location = insertInto(root, key, grew, makeNode);
        *location = std::move(value);
    }

    /// Does what put does, with one search, and hands back the value that the
    /// key held before, or the value type's default when it was new. For a
    /// caller that must free a value it replaces, in place of a get before
    /// the put.
    /// A key handed over with std::move is moved once, into its node when
    /// one is made, and not first into a parameter (for a short string each
    /// move copies its bytes). A key passed as it is gets copied, as a key
    /// taken by value would be.
    /// @{
    ValueType exchange(KeyType&& key, ValueType value) {
        bool grew = false;
        auto makeNode = [&key] { return new Node{std::move(key), ValueType(), nullptr, nullptr, 0}; };
        ValueType* location = insertInto(root, key, grew, makeNode);
        ValueType previous = std::move(*location);
        *location = std::move(value);
        return previous;
    }

    /// exchange for a key that was made in its node before the search
    /// (Node(KeyMadeInPlace, ...), made with new), so that it is built once,
    /// where it stays: the node itself goes into the tree where a new one
    /// would be made, and `node` becomes null. When the key is present
    /// already, only the value is replaced and the node stays the caller's.
    ValueType exchange(Node*& node, ValueType value) {
        ORVANE_ASSERT(node != nullptr && node->left == nullptr && node->right == nullptr &&
                      node->balance == 0);
        bool grew = false;
        auto takeNode = [&node] {
            Node* taken = node;
            node = nullptr;
            return taken;
        };
        ValueType* location = insertInto(root, node->key, grew, takeNode);
        ValueType previous = std::move(*location);
        *location = std::move(value);
        return previous;
    }
    ValueType exchange(const KeyType& key, ValueType value) {
        return exchange(KeyType(key), std::move(value));
    }
    /// @}

    /// The key's value, or the value type's default when the key is absent;
    /// the map is not changed either way.
    ValueType get(const KeyType& key) const {
        const Node* node = find(key);
        return node == nullptr ? ValueType() : node->value;
    }

    /// Whether the key is in the map.
    bool containsKey(const KeyType& key) const { return find(key) != nullptr; }

    /// The number of keys.
    int size() const { return count; }

    /// Deletes every node; the comparator stays.
    void clear() {
        deleteSubtree(root);
        root = nullptr;
        count = 0;
    }

    /// Read-only views for the iteration and for checks of the tree's shape.
    /// @{
    const Node* getRoot() const { return root; }
    const Comparator& getComparator() const { return *comparator; }
    /// @}

private:
    // The class of every map's comparator: the constructor makes one, and
    // the copy constructor takes the clone of another map's, which is of the
    // same class.
    using DefaultComparator = TemplateComparator<std::less<KeyType>>;

    // -1, 0 or +1: one call of the comparator's three-way comparison. As its
    // class is known, the call is made directly, where it can be inlined into
    // the step, in place of a call through the table of virtual functions.
    int compareKeys(const KeyType& a, const KeyType& b) const {
        return static_cast<const DefaultComparator*>(comparator)->DefaultComparator::compare(a, b);
    }

    const Node* find(const KeyType& key) const {
        const Node* node = root;
        while (node != nullptr) {
            const int c = compareKeys(key, node->key);
            if (c == 0) return node;
            node = c < 0 ? node->left : node->right;
        }
        return nullptr;
    }

    // Inserts the key below `slot` (the root field or a node's child field)
    // and returns where the value of the key's node lives. `grew` tells the
    // caller whether the subtree in the slot became taller. Rotations move
    // nodes between slots but never move a node in memory, so the returned
    // location stays valid through the rebalancing on the way back up. The
    // key's node is made (or handed over) by `makeNode`, only where the key
    // is new, so a key to be moved into it is moved from only then.
    template <typename MakeNode>
    ValueType* insertInto(Node*& slot, const KeyType& key, bool& grew, MakeNode& makeNode) {
        grew = false;
        if (slot == nullptr) {
            slot = makeNode();
            grew = true;
            ++count;
            return &slot->value;
        }
        const int c = compareKeys(key, slot->key);
        if (c == 0) return &slot->value;
        ValueType* location;
        int delta;
        if (c < 0) {
            location = insertInto(slot->left, key, grew, makeNode);
            delta = grew ? -1 : 0;
        } else {
            location = insertInto(slot->right, key, grew, makeNode);
            delta = grew ? +1 : 0;
        }
        rebalance(slot, delta);
        grew = delta != 0 && slot->balance != 0;
        return location;
    }

    // The subtree below grew by at most one level, so the node leans by two
    // at most, and the repair leaves every node it touched within one.
    static void rebalance(Node*& slot, int delta) {
        ORVANE_ASSERT(delta >= -1 && delta <= +1);
        ORVANE_ASSERT(slot->balance >= -1 && slot->balance <= +1);
        slot->balance += delta;
        if (slot->balance < -1) {
            repairLeftHeavy(slot);
        } else if (slot->balance > +1) {
            repairRightHeavy(slot);
        }
        ORVANE_ASSERT(slot->balance >= -1 && slot->balance <= +1);
    }

    // The two rotations keep the in-order sequence and leave every balance
    // to their caller.
    static void liftLeftChild(Node*& slot) {
        Node* t = slot;
        Node* l = t->left;
        t->left = l->right;
        l->right = t;
        slot = l;
    }

    static void liftRightChild(Node*& slot) {
        Node* t = slot;
        Node* r = t->right;
        t->right = r->left;
        r->left = t;
        slot = r;
    }

    // The node in the slot has balance -2.
    static void repairLeftHeavy(Node*& slot) {
        Node* t = slot;
        Node* l = t->left;
        ORVANE_ASSERT(t->balance == -2);
        // An insertion made the left subtree taller, so it leans one way.
        ORVANE_ASSERT(l->balance == -1 || l->balance == +1);
        if (l->balance == +1) {
            // The grandchild G = l->right rises above both; where its taller
            // side went decides which of the two ends up leaning.
            Node* g = l->right;
            const int g0 = g->balance;
            ORVANE_ASSERT(g0 >= -1 && g0 <= +1);
            liftRightChild(t->left);
            liftLeftChild(slot);
            g->balance = 0;
            l->balance = g0 == +1 ? -1 : 0;
            t->balance = g0 == -1 ? +1 : 0;
        } else {
            liftLeftChild(slot);
            l->balance = 0;
            t->balance = 0;
        }
    }

    // The mirror image: the node in the slot has balance +2.
    static void repairRightHeavy(Node*& slot) {
        Node* t = slot;
        Node* r = t->right;
        ORVANE_ASSERT(t->balance == +2);
        ORVANE_ASSERT(r->balance == -1 || r->balance == +1);
        if (r->balance == -1) {
            Node* g = r->left;
            const int g0 = g->balance;
            ORVANE_ASSERT(g0 >= -1 && g0 <= +1);
            liftLeftChild(t->right);
            liftRightChild(slot);
            g->balance = 0;
            t->balance = g0 == +1 ? -1 : 0;
            r->balance = g0 == -1 ? +1 : 0;
        } else {
            liftRightChild(slot);
            r->balance = 0;
            t->balance = 0;
        }
    }

    // Pre-order: the node first, then its left and right subtrees. The
    // left subtree is a recursive call, made only when there is one; the
    // right one is the next round of the loop, so a node costs one call at
    // most and the recursion still goes no deeper than the tree is high. A
    // copy that runs out of memory halfway frees what it has made.
    static Node* copySubtree(const Node* source) {
        Node* copy = nullptr;
        Node** slot = &copy;
        try {
            while (source != nullptr) {
                prefetchValue(source);
                Node* node = new Node(
                    typename Node::KeyMadeInPlace(), [source] { return copyOfKeyStart(source->key); },
                    source->value, source->balance);
                cutToKeyLength(node->key, source->key);
                *slot = node;
                if (source->left != nullptr) node->left = copySubtree(source->left);
                slot = &node->right;
                source = source->right;
            }
        } catch (...) {
            deleteSubtree(copy);
            throw;
        }
        return copy;
    }

    // A copy of a key, in two steps, so that it is made right in the node of
    // the map's copy (see copySubtree). A copy of a string's own length is a
    // call of memcpy, which costs a short key more than the copy itself; a
    // string of up to 15 bytes whose storage holds 15 (a short string's own
    // buffer does, in every usual library) is copied as its first 15 bytes,
    // a length the compiler copies inline, and the copy is then cut to the
    // key's length. Only the key's own storage is read.
    static constexpr std::size_t kShortKey = 15;
    static KeyType copyOfKeyStart(const KeyType& key) {
        if constexpr (std::is_same<KeyType, std::string>::value) {
            return key.size() <= kShortKey && key.capacity() >= kShortKey ? std::string(key.data(), kShortKey)
                                                                          : key;
        } else {
            return key;
        }
    }
    static void cutToKeyLength(KeyType& copy, const KeyType& key) {
        if constexpr (std::is_same<KeyType, std::string>::value) {
            if (copy.size() != key.size()) copy.erase(key.size());
        } else {
            static_cast<void>(copy);
            static_cast<void>(key);
        }
    }

    // A walk over the copy reads the values that are pointers next, and in
    // a large value they have left the caches by then (orvane/support/internal/prefetch.h).
    // Asking for the nodes below as well costs small values more than it
    // gains large ones.
    static void prefetchValue(const Node* source) {
        if constexpr (std::is_pointer<ValueType>::value) prefetchForReading(source->value);
    }

    // Post-order: both subtrees, then the node.
    static void deleteSubtree(Node* node) {
        if (node == nullptr) return;
        deleteSubtree(node->left);
        deleteSubtree(node->right);
        delete node;
    }

    Node* root;
    int count;
    Comparator* comparator;
};

}  // namespace orvane

#endif
