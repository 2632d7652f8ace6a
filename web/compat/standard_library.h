#pragma once

// Forced into every file of the WebAssembly build: what the C++20 library of the Emscripten
// release that Debian ships (3.1.6) lacks and the interpreter uses. Each piece steps aside when
// the library has it.

#include <memory>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
// Like make_unique for an array, but leaves the elements uninitialised.
template <class T, class = enable_if_t<is_unbounded_array_v<T>>>
unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}
}  // namespace std
#endif
