/// @class orvane::Map
/// Map: an ordered key-to-value container stored as an AVL tree.
///
/// At every node the heights of the two subtrees differ by at most one, so
/// search, insertion and removal take logarithmic time and every recursion
/// below goes no deeper than the tree is high. Keys are ordered by a
/// comparator object the map owns, over the less-than functor `Less` (the
/// third template argument, by default the key type's standard less-than),
/// a copy of which the constructor may be given:
///
///     struct CaseInsensitiveLess {
///         bool operator()(const std::string& a, const std::string& b) const;
///     };
///     orvane::Map<std::string, std::string, CaseInsensitiveLess> phoneBook;
///
/// No operation raises an error: a missing key simply reads back as the
/// value type's default. The map owns its nodes and nothing else: where the
/// values are pointers it never frees what they point to.
///
/// A map is copied only by copy construction (to be iterated over, see
/// orvane/collections/foreach.h); it is never assigned. Keys and values are
/// copied into the nodes (or moved, where they are handed over), and the
/// value type must have a default, which get returns for a missing key.
#ifndef ORVANE_COLLECTIONS_MAP_H
#define ORVANE_COLLECTIONS_MAP_H

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "orvane/collections/internal/key_bytes.h"
#include "orvane/collections/internal/map_node.h"
#include "orvane/support/internal/assertions.h"
#include "orvane/support/internal/block_pool.h"
#include "orvane/support/internal/byte_tricks.h"
#include "orvane/support/internal/prefetch.h"

namespace orvane {

template <typename KeyType, typename ValueType, typename Less = std::less<KeyType>>
class Map {
public:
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
    template <typename LessFunctor>
    class TemplateComparator : public Comparator {
    public:
        /// A comparator that orders by `lessFunctor`.
        explicit TemplateComparator(LessFunctor lessFunctor = LessFunctor()) : less(std::move(lessFunctor)) {}
        /// The functor's answer for (`a`, `b`).
        bool lessThan(const KeyType& a, const KeyType& b) const override { return less(a, b); }
        /// A new comparator with a copy of the functor.
        Comparator* clone() const override { return new TemplateComparator(less); }
        /// One comparison of the bytes for string keys in their standard
        /// order, else the functor asked once or twice.
        int compare(const KeyType& a, const KeyType& b) const override {
            if constexpr (std::is_same<LessFunctor, std::less<std::string>>::value &&
                          std::is_same<KeyType, std::string>::value) {
                // Keys of up to 15 bytes in storage that holds sixteen.
                constexpr std::size_t kShort = 15;
                if (a.size() <= kShort && b.size() <= kShort && bytes::holdsSixteenBytes(a) &&
                    bytes::holdsSixteenBytes(b))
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
        LessFunctor less;
    };

    /// An empty map ordered by the map's `Less`: by default the key type's
    /// standard less-than, which for strings compares the bytes as unsigned
    /// values, a prefix first.
    Map() : Map(Less()) {}

    /// An empty map ordered by `less`, of which its comparator holds a copy
    /// (and each copy of the map, a copy of that).
    explicit Map(Less less) : root(nullptr), count(0), comparator(new KeyOrder(std::move(less))) {}

    /// A deep copy of the same shape: every node copied in pre-order with its
    /// key, value (a pointer value is shared, not what it points to) and
    /// balance, and a clone of the comparator.
    Map(const Map& other) : root(copySubtree(other.root)), count(other.count), comparator(nullptr) {
        try {
            comparator = cloneOf(*other.comparator);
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

    /// Takes the key out with its value, and tells whether it was there. The
    /// value is not freed, only the key's node; the tree is rebalanced on the
    /// way back up, so it stays as low as insertion keeps it.
    bool remove(const KeyType& key) {
        bool found = false;
        removeFrom(root, key, found);
        if (found) --count;
        return found;
    }

    /// The comparator that orders the keys.
    const Comparator& getComparator() const { return *comparator; }

private:
    /// @cond internal
    friend struct map_internal::MapAccess;
    /// @endcond
    using Node = map_internal::MapNode<KeyType, ValueType>;
    using Value = ValueType;

    // The class of every map's comparator: the constructor makes one, and
    // the copy constructor takes the clone of another map's, which is of the
    // same class.
    using KeyOrder = TemplateComparator<Less>;

    // A copy as the copy constructor makes it, with its nodes made in the
    // consecutive slots at `slots` (room for other.size() nodes, which the
    // caller owns) in place of a block each. Its nodes must be destroyed with
    // destroyNodesIn before the map is; see map_internal::MapAccess.
    Map(const Map& other, Node* slots) : root(nullptr), count(0), comparator(nullptr) {
        Node* next = slots;
        try {
            root = copySubtreeInto(other.root, next);
            comparator = cloneOf(*other.comparator);
        } catch (...) {
            destroySlots(slots, next);
            throw;
        }
        count = other.count;
    }

    // The nodes of a copy made in `slots`, destroyed where they are; the map
    // is left empty.
    void destroyNodesIn(Node* slots) noexcept {
        destroySlots(slots, slots + count);
        root = nullptr;
        count = 0;
    }

    static void destroySlots(Node* first, Node* end) noexcept {
        for (; first != end; ++first) first->~Node();
    }

    // copySubtree, each node made in the next slot: pre-order, so the nodes
    // lie in the order in which a walk's first descent and its copy's
    // destruction reach them.
    static Node* copySubtreeInto(const Node* source, Node*& next) {
        Node* copy = nullptr;
        Node** slot = &copy;
        while (source != nullptr) {
            prefetchValue(source);
            prefetchRightChild(source);
            Node* node = ::new (static_cast<void*>(next)) Node(
                typename Node::KeyMadeInPlace(), [source] { return copyOfKeyStart(source->key); },
                source->value, source->balance);
            ++next;
            cutToKeyLength(node->key, source->key);
            *slot = node;
            if (source->left != nullptr) node->left = copySubtreeInto(source->left, next);
            slot = &node->right;
            source = source->right;
        }
        return copy;
    }

    // See map_internal::MapAccess::exchangeNode.
    ValueType exchangeNode(Node*& node, ValueType value) {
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

    // The comparator's clone, made here as its clone() would make it, since
    // its class is known. A functor with nothing in it leaves nothing of the
    // other comparator to read: a walk of a map whose comparator has left
    // the caches does not wait for it.
    static Comparator* cloneOf(const Comparator& other) {
        if constexpr (std::is_empty<Less>::value && std::is_trivially_default_constructible<Less>::value &&
                      std::is_trivially_copyable<Less>::value) {
            static_cast<void>(other);
            return new KeyOrder();
        } else {
            return static_cast<const KeyOrder&>(other).KeyOrder::clone();
        }
    }

    // -1, 0 or +1: one call of the comparator's three-way comparison. As its
    // class is known, the call is made directly, where it can be inlined into
    // the step, in place of a call through the table of virtual functions.
    int compareKeys(const KeyType& a, const KeyType& b) const {
        return static_cast<const KeyOrder*>(comparator)->KeyOrder::compare(a, b);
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

    // Takes the key's node out of the subtree in `slot` and tells whether
    // the subtree became lower. A node with two children gives its place to
    // the smallest node of its right subtree, which is unlinked from there
    // and linked in where the node was: nodes are moved between slots, never
    // their keys.
    bool removeFrom(Node*& slot, const KeyType& key, bool& found) {
        if (slot == nullptr) return false;
        const int c = compareKeys(key, slot->key);
        if (c < 0) return removeFrom(slot->left, key, found) && rebalanceAfterShrink(slot, +1);
        if (c > 0) return removeFrom(slot->right, key, found) && rebalanceAfterShrink(slot, -1);
        found = true;
        Node* removed = slot;
        bool lower = true;
        if (removed->left == nullptr) {
            slot = removed->right;
        } else if (removed->right == nullptr) {
            slot = removed->left;
        } else {
            Node* successor = nullptr;
            const bool rightLower = unlinkSmallest(removed->right, successor);
            successor->left = removed->left;
            successor->right = removed->right;
            successor->balance = removed->balance;
            slot = successor;
            lower = rightLower && rebalanceAfterShrink(slot, -1);
        }
        delete removed;
        return lower;
    }

    // Unlinks the smallest node of the subtree in `slot` (which is not
    // empty) into `smallest`, and tells whether the subtree became lower.
    static bool unlinkSmallest(Node*& slot, Node*& smallest) {
        if (slot->left == nullptr) {
            smallest = slot;
            slot = slot->right;
            return true;
        }
        return unlinkSmallest(slot->left, smallest) && rebalanceAfterShrink(slot, +1);
    }

    // One side of the node in the slot became lower by one level: delta is
    // +1 where that was the left side, -1 where it was the right. Tells
    // whether the subtree in the slot became lower in turn. A node that
    // leans by two is repaired as after an insertion, except where its
    // taller child stands even, which a removal alone can leave: one
    // rotation then, after which the subtree keeps its height.
    static bool rebalanceAfterShrink(Node*& slot, int delta) {
        ORVANE_ASSERT(slot->balance >= -1 && slot->balance <= +1);
        slot->balance += delta;
        if (slot->balance == 0) return true;
        if (slot->balance == -1 || slot->balance == +1) return false;
        Node* t = slot;
        if (t->balance == +2 && t->right->balance == 0) {
            Node* r = t->right;
            liftRightChild(slot);
            r->balance = -1;
            t->balance = +1;
            return false;
        }
        if (t->balance == -2 && t->left->balance == 0) {
            Node* l = t->left;
            liftLeftChild(slot);
            l->balance = +1;
            t->balance = -1;
            return false;
        }
        if (t->balance < 0) {
            repairLeftHeavy(slot);
        } else {
            repairRightHeavy(slot);
        }
        // Either repair leaves the subtree one level lower than it was
        // before the removal.
        return true;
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
                prefetchRightChild(source);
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
            return key.size() <= kShortKey && bytes::holdsSixteenBytes(key)
                       ? std::string(key.data(), kShortKey)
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
    static void prefetchValue(const Node* source) {
        if constexpr (std::is_pointer<ValueType>::value) prefetchForReading(source->value);
    }

    // The copy goes on with the left child at once, too soon for a fetch
    // ahead of it to gain anything (asking for both children cost more than
    // it gained); the right child is read only once the left subtree is
    // copied, by when it has come in.
    static void prefetchRightChild(const Node* source) { prefetchForReading(source->right); }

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
