// A read-only check of a Map's tree, for tests and fuzzing, and its root.
//
// findMapInvariantViolation returns an empty string when the tree is sound,
// and otherwise a description of the first fault found:
// - an in-order walk meets the keys in strictly ascending comparator order;
// - at every node `balance` equals the height of the right subtree minus
//   the height of the left one, and lies between -1 and +1;
// - the number of nodes equals size().
// A broken tree may be much deeper than a balanced one, or even hold a
// cycle, so the walk gives up once it is deeper than size() nodes.
#ifndef ORVANE_COLLECTIONS_MAP_INVARIANTS_H
#define ORVANE_COLLECTIONS_MAP_INVARIANTS_H

#include <string>

#include "orvane/collections/map.h"

namespace orvane {

namespace map_invariants_detail {

template <typename KeyType, typename ValueType, typename Less>
class TreeChecker {
public:
    using MapType = Map<KeyType, ValueType, Less>;
    using Node = map_internal::MapNode<KeyType, ValueType>;

    explicit TreeChecker(const MapType& checked) : map(checked) {}

    std::string run() {
        subtreeHeight(map_internal::MapAccess::root(map), 0);
        if (fault.empty() && nodes != map.size()) {
            fault = "the tree holds " + std::to_string(nodes) + " nodes but size() is " +
                    std::to_string(map.size());
        }
        return fault;
    }

private:
    // The height of the subtree, checking it in order on the way.
    int subtreeHeight(const Node* node, int depth) {
        if (node == nullptr || !fault.empty()) return 0;
        if (depth >= map.size()) {
            fault = "the tree is deeper than its " + std::to_string(map.size()) + " keys";
            return 0;
        }
        const int leftHeight = subtreeHeight(node->left, depth + 1);
        if (!fault.empty()) return 0;
        const int position = nodes++;
        if (previous != nullptr && !(map.getComparator().lessThan(previous->key, node->key) &&
                                     !map.getComparator().lessThan(node->key, previous->key))) {
            fault = "key " + std::to_string(position) + " in order does not sort after the key before it";
            return 0;
        }
        previous = node;
        const int rightHeight = subtreeHeight(node->right, depth + 1);
        if (!fault.empty()) return 0;
        const int balance = node->balance;
        if (balance != rightHeight - leftHeight) {
            fault = "key " + std::to_string(position) + " in order has balance " + std::to_string(balance) +
                    " but its subtrees differ by " + std::to_string(rightHeight - leftHeight);
        } else if (balance < -1 || balance > +1) {
            fault = "key " + std::to_string(position) + " in order has balance " + std::to_string(balance);
        }
        return 1 + (leftHeight > rightHeight ? leftHeight : rightHeight);
    }

    const MapType& map;
    const Node* previous = nullptr;
    int nodes = 0;
    std::string fault;
};

}  // namespace map_invariants_detail

// The root node, for tests that look at the tree's shape.
template <typename KeyType, typename ValueType, typename Less>
const map_internal::MapNode<KeyType, ValueType>* rootOf(const Map<KeyType, ValueType, Less>& map) {
    return map_internal::MapAccess::root(map);
}

template <typename KeyType, typename ValueType, typename Less>
std::string findMapInvariantViolation(const Map<KeyType, ValueType, Less>& map) {
    return map_invariants_detail::TreeChecker<KeyType, ValueType, Less>(map).run();
}

}  // namespace orvane

#endif
