// The nesting bound of the JSON walks, and the frame budget it rests on.
//
// The parser, the printer and disposal each recurse once per level of
// arrays and dictionaries, and every level's frames stay on the stack while
// the levels inside it are handled. kMaxJSONNestingDepth levels must fit in
// kNestingStackBytes, the default stack of a Windows main thread, in every
// build, a sanitizer build's padded frames included. The rules that keep
// the frames that small, wherever the code lies:
//
// 1. A frame that stays on the stack while a nested element is handled
//    holds only what it needs across that call: the scanner, the level, the
//    container being filled, the printer's output.
// 2. Token work, error messages (whose strings are built on the stack) and
//    container updates happen in helpers marked ORVANE_OUT_OF_LINE
//    (orvane/support/internal/out_of_line.h), so their locals take room only while they
//    run, not on every level below.
// 3. The containers' operations that the walks inline (Vector's get and
//    add, Stack's peek and pop) keep their rare paths out of line: a misuse
//    is reported through containerError (orvane/collections/internal/rare_paths.h), in
//    whose frame the message is built, and a full Vector grows in its
//    out-of-line grow().
// 4. An open dictionary walk (DictionaryKeys) holds its for-each range on
//    the heap, so it costs each level a few pointers.
// 5. The printer's output buffer (JSONOutput, 64 KiB) is held once, in the
//    frame of printJSON beneath the walk, and each level keeps a reference.
//
// tests/app/nesting_bound_test.cpp reads, prints and frees the deepest nests
// on a stack of kNestingStackBytes in the test builds (dev and asan), and
// the end-to-end tests run the whole program with that stack limit.
#ifndef ORVANE_APP_NESTING_BOUND_H
#define ORVANE_APP_NESTING_BOUND_H

#include <cstddef>

namespace orvane {

// Arrays and dictionaries may be nested this many levels deep. An element
// that would open one level more raises "JSON elements are nested too
// deeply.".
constexpr int kMaxJSONNestingDepth = 1000;

// The stack that the deepest nest must fit in.
constexpr std::size_t kNestingStackBytes = std::size_t{1024} * 1024;

}  // namespace orvane

#endif
