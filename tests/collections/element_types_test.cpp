// Containers of element types that the free lists do not serve: over-aligned
// and large ones are plain allocations, exactly as new and delete make them,
// and behave like any other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "collections/map_invariants.h"
#include "orvane/collections/foreach.h"
#include "orvane/collections/map.h"
#include "orvane/collections/stack.h"
#include "orvane/collections/vector.h"

namespace orvane {
namespace {

struct alignas(32) Aligned {
    int value = 0;
};

template <typename T>
bool isAligned(const T* address) {
    return reinterpret_cast<std::uintptr_t>(address) % alignof(T) == 0;
}

TEST(ElementTypesTest, OverAlignedItemsInEveryContainer) {
    auto* vector = new Vector<Aligned>();
    for (int i = 0; i < 250; ++i) vector->add(Aligned{i});
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(isAligned(&(*vector)[i]));
        ASSERT_EQ((*vector)[i].value, i);
    }
    delete vector;

    Stack<Aligned> stack;
    for (int i = 0; i < 150; ++i) stack.push(Aligned{i});
    EXPECT_EQ(stack.pop().value, 149);

    auto* map = new Map<int, Aligned>();
    for (int i = 0; i < 300; ++i) map->put(i, Aligned{i * 2});
    EXPECT_TRUE(isAligned(rootOf(*map)));
    int expected = 0;
    for (int key : _fe::CRange<Map<int, Aligned>>(*map)) {
        EXPECT_EQ(key, expected);
        EXPECT_EQ(map->get(key).value, key * 2);
        ++expected;
    }
    EXPECT_EQ(expected, 300);
    delete map;
}

// 64 KiB an item: a vector's first 100 slots are one plain block of 6.4 MiB.
struct Large {
    unsigned char bytes[64 * 1024];
};

TEST(ElementTypesTest, LargeItems) {
    auto* vector = new Vector<Large>();
    Large item{};
    item.bytes[65535] = 7;
    vector->add(item);
    EXPECT_EQ((*vector)[0].bytes[65535], 7);
    EXPECT_EQ(vector->getCapacity(), 100);
    delete vector;

    auto* map = new Map<std::string, Large>();
    map->put("key", item);
    EXPECT_EQ(map->get("key").bytes[65535], 7);
    delete map;
}

}  // namespace
}  // namespace orvane
