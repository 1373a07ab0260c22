// MapIterator: an in-order cursor over the keys of a Map.
//
// The iterator keeps its way down the tree on a stack: the top entry's node
// is the current key, the entries below it are ancestors still to be
// visited or whose right subtree is being walked. The path never holds more
// entries than the tree is high. Reading or advancing an iterator at the
// end is reported by the stack itself, with its empty-stack messages.
//
// The iterator does not own the map and must not outlive it; the map must
// not change while it is walked (the for-each ranges walk a private copy).
#ifndef ORVANE_COLLECTIONS_MAP_ITERATOR_H
#define ORVANE_COLLECTIONS_MAP_ITERATOR_H

#include <functional>

#include "orvane/collections/internal/map_node.h"
#include "orvane/collections/map.h"
#include "orvane/collections/stack.h"

namespace orvane {

template <typename KeyType, typename ValueType, typename Less = std::less<KeyType>>
class MapIterator {
public:
    using MapType = Map<KeyType, ValueType, Less>;
    using Node = map_internal::MapNode<KeyType, ValueType>;

    // At the first key, or at the end when `atEnd` is true or the map is
    // empty.
    MapIterator(const MapType* walkedMap, bool atEnd) : map(walkedMap), index(0) {
        if (atEnd || map->size() == 0) {
            index = map->size();
            return;
        }
        path.push(PathEntry{map_internal::MapAccess::root(*map), false});
        descendLeft();
    }

    // Holds a stack, which is never copied.
    MapIterator(const MapIterator&) = delete;
    MapIterator& operator=(const MapIterator&) = delete;

    // Same map, same number of keys passed; the paths are not compared.
    bool operator==(const MapIterator& other) const { return map == other.map && index == other.index; }
    bool operator!=(const MapIterator& other) const { return !(*this == other); }

    // A copy of the current key.
    KeyType operator*() const { return currentKey(); }

    // The current key in place, valid as long as the map is unchanged.
    const KeyType& currentKey() const { return path.top().node->key; }

    // The current key's value in place, valid as long as the map is
    // unchanged.
    const ValueType& currentValue() const { return path.top().node->value; }

    // On to the next key in ascending order.
    // The current node's entry is taken off and, where the node has a right
    // subtree, put back marked as entered; that is done here by marking it
    // where it is.
    MapIterator& operator++() {
        // At the end the path is empty, and popping it reports so.
        if (path.isEmpty()) static_cast<void>(path.pop());
        PathEntry& current = path.top();
        const Node* node = current.node;
        if (node->right != nullptr) {
            current.rightEntered = true;
            path.push(PathEntry{node->right, false});
            descendLeft();
        } else {
            static_cast<void>(path.pop());
            // Ancestors whose right subtree is now finished were visited
            // already; the first one left on the path is the successor.
            while (!path.isEmpty() && path.top().rightEntered) static_cast<void>(path.pop());
        }
        ++index;
        return *this;
    }

private:
    // Plain data without default member values: the path's 100 slots are
    // made with every iterator, and filling in entries that are only ever
    // written before they are read cost more than the walk itself on small
    // maps. Every entry is pushed with both fields set.
    struct PathEntry {
        const Node* node;
        // True once the walk went on into the node's right subtree, which
        // means the node itself was visited.
        bool rightEntered;
    };

    // Down to the smallest key of the top entry's subtree.
    void descendLeft() {
        const Node* node = path.top().node;
        while (node->left != nullptr) {
            node = node->left;
            path.push(PathEntry{node, false});
        }
    }

    const MapType* map;
    int index;
    Stack<PathEntry> path;
};

}  // namespace orvane

#endif
