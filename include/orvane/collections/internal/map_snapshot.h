// MapSnapshot: the private copy of a Map that a for-each range walks.
//
// It is the map's copy, as the copy constructor makes it, except where its
// nodes are kept: a copy of up to 32 keys has its nodes in one block of the
// pools, made in pre-order, in place of a block each. The copy is walked
// once and freed; so a walk takes one block from the pools and gives one
// back, where it would take and give back one for each key, and leaves the
// pools' blocks of a node's size to the maps that stay (records 0.978x in
// time, see docs/performance.md). A larger copy has its nodes one by one,
// as the copy constructor makes them.
#ifndef ORVANE_COLLECTIONS_MAP_SNAPSHOT_H
#define ORVANE_COLLECTIONS_MAP_SNAPSHOT_H

#include "orvane/collections/internal/map_node.h"
#include "orvane/collections/map.h"
#include "orvane/support/internal/block_pool.h"

namespace orvane {
namespace map_internal {

// Room for `count` nodes in one block, in one of four sizes, or none (a
// null first slot) for an empty map or one of more than 32 keys.
template <typename Node>
class NodeSlots {
public:
    explicit NodeSlots(int nodes) : count(nodes), slots(take(nodes)) {}
    ~NodeSlots() {
        if (slots != nullptr) give(slots, count);
    }
    NodeSlots(const NodeSlots&) = delete;
    NodeSlots& operator=(const NodeSlots&) = delete;

    Node* first() const { return slots; }

private:
    template <int Nodes>
    using Pool = BlockPool<sizeof(Node) * Nodes, alignof(Node)>;

    static Node* take(int nodes) {
        if (nodes <= 0) return nullptr;
        if (nodes <= 4) return static_cast<Node*>(Pool<4>::allocate());
        if (nodes <= 8) return static_cast<Node*>(Pool<8>::allocate());
        if (nodes <= 16) return static_cast<Node*>(Pool<16>::allocate());
        if (nodes <= 32) return static_cast<Node*>(Pool<32>::allocate());
        return nullptr;
    }

    static void give(Node* block, int nodes) noexcept {
        if (nodes <= 4) {
            Pool<4>::release(block);
        } else if (nodes <= 8) {
            Pool<8>::release(block);
        } else if (nodes <= 16) {
            Pool<16>::release(block);
        } else {
            Pool<32>::release(block);
        }
    }

    int count;
    Node* slots;
};

template <typename KeyType, typename ValueType, typename Less>
class MapSnapshot {
public:
    using MapType = Map<KeyType, ValueType, Less>;

    // The nodes' room first, then the copy; the copy's nodes are destroyed
    // where they are before the copy and its room go, in the reverse order.
    explicit MapSnapshot(const MapType& map)
        : slots(map.size()), copy(MapAccess::copyInto(map, slots.first())) {}
    ~MapSnapshot() {
        if (slots.first() != nullptr) MapAccess::destroyNodesIn(copy, slots.first());
    }
    MapSnapshot(const MapSnapshot&) = delete;
    MapSnapshot& operator=(const MapSnapshot&) = delete;

    const MapType& map() const { return copy; }

private:
    NodeSlots<MapNode<KeyType, ValueType>> slots;
    MapType copy;
};

}  // namespace map_internal
}  // namespace orvane

#endif
