/// @file
/// ORVANE_EXPORT marks what the library's shared objects show their users:
/// the declarations of the public headers, and what their inline code calls.
/// The library is compiled with everything else hidden, so a user binds to
/// that interface only and the shared objects' symbol tables stay small.
///
/// A class is marked as a whole, so that its virtual table and type
/// information are one across the shared objects (an ErrorException thrown
/// in one is caught by its type in another); so is a class template whose
/// static members must be one per process, not one per shared object.
///
/// ORVANE_SHARED is defined for the library and its users when it is built
/// as shared objects (the CMake targets and the pkg-config files carry it).
/// The static archives mark nothing: linked into a user's shared object,
/// they stay hidden inside it rather than become part of its interface. On
/// Windows the library is built as static archives only.
#ifndef ORVANE_SUPPORT_EXPORT_H
#define ORVANE_SUPPORT_EXPORT_H

/// Marks a declaration as part of the shared objects' interface: default
/// visibility under GCC and clang when the library is shared
/// (ORVANE_SHARED), nothing in the static archives, on Windows and
/// elsewhere.
#if defined(ORVANE_SHARED) && !defined(_WIN32) && defined(__GNUC__)
#define ORVANE_EXPORT __attribute__((visibility("default")))
#else
#define ORVANE_EXPORT
#endif

#endif
