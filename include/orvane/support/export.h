// ORVANE_EXPORT marks what the library's shared objects show their users:
// the declarations of the public headers, and what their inline code calls.
// The library is compiled with everything else hidden, so a user binds to
// that interface only and the shared objects' symbol tables stay small.
//
// A class is marked as a whole, so that its virtual table and type
// information are one across the shared objects (an ErrorException thrown
// in one is caught by its type in another); so is a class template whose
// static members must be one per process, not one per shared object.
// On Windows the library is built as static archives only, and nothing
// needs marking.
#ifndef ORVANE_SUPPORT_EXPORT_H
#define ORVANE_SUPPORT_EXPORT_H

#if defined(_WIN32)
#define ORVANE_EXPORT
#elif defined(__GNUC__)
#define ORVANE_EXPORT __attribute__((visibility("default")))
#else
#define ORVANE_EXPORT
#endif

#endif
