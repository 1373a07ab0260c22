// OpenContainers: the arrays and dictionaries of the value being read that
// are still open, outermost first, each with what it has collected so far,
// and for a dictionary the key whose value is being read.
//
// They are kept here and not in the frames of the parser's recursion, so
// that an error that breaks the reading off runs no clean-up in the frames
// it passes on its way to the driver: a clean-up costs the unwinder a stop
// and a fresh start, once per nesting level. One guard, where the outermost
// container was opened, frees them all, innermost first (AbandonedOnError).
// The slots stay for the next value. Each reader has its own.
#ifndef ORVANE_APP_OPEN_CONTAINERS_H
#define ORVANE_APP_OPEN_CONTAINERS_H

#include <cstddef>
#include <vector>

#include "app/json_element.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

class OpenContainers {
public:
    using KeyNode = JSONDictionaryEntries::Node;

    OpenContainers() = default;
    ~OpenContainers() { abandonDownTo(0); }
    OpenContainers(const OpenContainers&) = delete;
    OpenContainers& operator=(const OpenContainers&) = delete;

    // Opens an empty array or dictionary innermost.
    template <typename Container>
    Container* open() {
        Slot& slot = nextSlot();
        Container* const container = new Container;
        slot.set(container);
        ++depth;
        return container;
    }

    // The node of the innermost dictionary's key, made with the key before
    // it goes into the map; valid until a container is opened.
    KeyNode*& innermostKeyNode() { return slots[depth - 1].keyNode; }

    // The innermost container is complete and is handed on.
    void closeInnermost() { --depth; }

    std::size_t openCount() const { return depth; }

    // Frees the containers opened after the first `kept`, and all they hold.
    ORVANE_OUT_OF_LINE void abandonDownTo(std::size_t kept);

private:
    struct Slot {
        void set(JSONArrayMembers* array) {
            members = array;
            entries = nullptr;
        }
        void set(JSONDictionaryEntries* dictionary) {
            members = nullptr;
            entries = dictionary;
        }

        JSONArrayMembers* members = nullptr;
        JSONDictionaryEntries* entries = nullptr;
        // A key read, not yet put into its dictionary.
        KeyNode* keyNode = nullptr;
    };

    // Made before the container, so that a container is never left out when
    // memory runs out.
    Slot& nextSlot() {
        if (depth == slots.size()) slots.emplace_back();
        return slots[depth];
    }

    std::vector<Slot> slots;
    std::size_t depth = 0;
};

// Where the outermost container of a value is opened: if an error breaks the
// reading off, what was opened from here on is freed on the way out.
class AbandonedOnError {
public:
    explicit AbandonedOnError(OpenContainers& containers) : open(containers), kept(containers.openCount()) {}
    ~AbandonedOnError() { open.abandonDownTo(kept); }
    AbandonedOnError(const AbandonedOnError&) = delete;
    AbandonedOnError& operator=(const AbandonedOnError&) = delete;

private:
    OpenContainers& open;
    std::size_t kept;
};

}  // namespace orvane

#endif
