// ORVANE_OUT_OF_LINE: keeps a helper from being inlined into its caller.
//
// The JSON parser, printer and disposal recurse once per nesting level, and
// the nesting bound must keep each of them inside a 1 MiB stack in every
// build, a sanitizer build's padded frames included. So a frame that stays
// on the stack while a nested element is handled holds only what it needs
// across that call; token work, error messages (whose strings are built on
// the stack) and container updates happen in helpers marked with this, and
// so do the containers' rare paths (see collections/rare_paths.h).
#ifndef ORVANE_SUPPORT_OUT_OF_LINE_H
#define ORVANE_SUPPORT_OUT_OF_LINE_H

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_OUT_OF_LINE __attribute__((noinline))
#else
#define ORVANE_OUT_OF_LINE
#endif

#endif
