// What the child of a fork does in the fork tests: it makes a map of its
// own at once and ends, with status 0 if the map holds what was put in. A
// child left waiting on a lock held by a thread it lacks is ended by
// SIGALRM after `seconds`.
#ifndef ORVANE_TESTS_COLLECTIONS_FORKED_CHILD_H
#define ORVANE_TESTS_COLLECTIONS_FORKED_CHILD_H

#include <unistd.h>

#include "orvane/collections/map.h"

namespace orvane {

[[noreturn]] inline void makeAMapAndExit(unsigned seconds) {
    alarm(seconds);
    Map<int, int> map;
    for (int i = 0; i < 20000; ++i) map.put(i, i);
    _exit(map.get(19999) == 19999 ? 0 : 1);
}

}  // namespace orvane

#endif
