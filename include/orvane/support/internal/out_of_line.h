// ORVANE_OUT_OF_LINE: keeps a helper from being inlined into its caller, so
// that the helper's locals take room on the stack only while it runs. The
// JSON walks' frame budget (app/nesting_bound.h) says where that matters.
#ifndef ORVANE_SUPPORT_OUT_OF_LINE_H
#define ORVANE_SUPPORT_OUT_OF_LINE_H

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_OUT_OF_LINE __attribute__((noinline))
#else
#define ORVANE_OUT_OF_LINE
#endif

// ORVANE_IN_LINE: the opposite, for a step that two hot callers share and
// that the compiler would otherwise make a call of its own.
#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_IN_LINE inline __attribute__((always_inline))
#else
#define ORVANE_IN_LINE inline
#endif

#endif
