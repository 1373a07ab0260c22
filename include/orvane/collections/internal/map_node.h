// The library's own view of a Map: its nodes, and the few operations on
// them that the iteration, the JSON reader and the checks of the tree's
// shape need. None of it is the map's interface for its users.
#ifndef ORVANE_COLLECTIONS_MAP_NODE_H
#define ORVANE_COLLECTIONS_MAP_NODE_H

#include <utility>

#include "orvane/support/internal/block_pool.h"

namespace orvane {
namespace map_internal {

// One key of a map, allocated on its own. `balance` is the height of the
// right subtree minus the height of the left one: -1, 0 or +1 between
// operations, briefly -2 or +2 at one node while an insertion or a removal
// repairs it.
template <typename KeyType, typename ValueType>
struct MapNode {
    KeyType key;  // never changed while the node is in a map
    ValueType value;
    MapNode* left;   // the keys that sort before this one, or null
    MapNode* right;  // the keys that sort after this one, or null
    int balance;

    // Every field from its argument, the key copied or moved once. A
    // constructor of the node's own, as an initialiser list of a plain
    // record would first have the compiler clear the whole node.
    template <typename Key>
    MapNode(Key&& nodeKey, ValueType nodeValue, MapNode* leftChild, MapNode* rightChild, int nodeBalance)
        : key(std::forward<Key>(nodeKey)),
          value(std::move(nodeValue)),
          left(leftChild),
          right(rightChild),
          balance(nodeBalance) {}

    // The mark of the constructor that makes the key in place.
    struct KeyMadeInPlace {};
    // A node whose key is made in place by `makeKey()`, returned as it is,
    // with the value type's default, no children and balance 0: a node not
    // yet in a map, for a reader that builds a key where it is to stay (see
    // MapAccess::exchangeNode).
    template <typename MakeKey>
    MapNode(KeyMadeInPlace, MakeKey&& makeKey, ValueType nodeValue = ValueType(), int nodeBalance = 0)
        : key(makeKey()), value(std::move(nodeValue)), left(nullptr), right(nullptr), balance(nodeBalance) {}

    // Every node, the caller's and each walk's copy's, is a block of its pool.
    ORVANE_POOLED_BLOCKS(MapNode)
};

// The map's friend: what the library's own code reads and does below the
// map's interface.
struct MapAccess {
    // The root node, null when the map is empty; read-only.
    template <typename MapType>
    static const typename MapType::Node* root(const MapType& map) {
        return map.root;
    }

    // The map's exchange for a key that was made in its node before the
    // search (MapNode(KeyMadeInPlace, ...), made with new), so that it is
    // built once, where it stays: the node itself goes into the tree where a
    // new one would be made, and `node` becomes null. When the key is
    // present already, only the value is replaced and the node stays the
    // caller's. Hands back the value the key held before, or the default.
    template <typename MapType>
    static typename MapType::Value exchangeNode(MapType& map, typename MapType::Node*& node,
                                                typename MapType::Value value) {
        return map.exchangeNode(node, std::move(value));
    }

    // A copy of `map`, as the copy constructor makes it, with its nodes in
    // the consecutive slots at `slots` (room for map.size() nodes), or a
    // node each where `slots` is null. Nodes made in slots are destroyed by
    // destroyNodesIn(copy, slots), which leaves the copy empty, before the
    // copy itself is destroyed and the slots are freed.
    template <typename MapType>
    static MapType copyInto(const MapType& map, typename MapType::Node* slots) {
        if (slots == nullptr) return MapType(map);
        return MapType(map, slots);
    }
    template <typename MapType>
    static void destroyNodesIn(MapType& copy, typename MapType::Node* slots) noexcept {
        copy.destroyNodesIn(slots);
    }
};

}  // namespace map_internal
}  // namespace orvane

#endif
