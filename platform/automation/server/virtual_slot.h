#pragma once
// The slot of a virtual function in its class's virtual table, read from a
// pointer to the member: the one place that knows how a compiler lays such
// a pointer out. The generic Itanium C++ ABI (GCC and Clang on x86-64 and
// x86) holds 1 + the slot's byte offset in the pointer word of a virtual
// function and the function's (even) address for a plain one. The ARM and
// MIPS variants keep the virtual flag in the adjustment, MSVC uses another
// layout again: there the build stops, here and in the configure check that
// runs this code (cmake/TavinorVirtualSlot.cmake).

#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(__GXX_ABI_VERSION) || defined(__arm__) || defined(__aarch64__) || defined(__mips__) || \
    defined(__wasm__)
#error "VirtualSlot reads member-function pointers as the generic Itanium C++ ABI lays them out"
#endif

namespace tavinor::automation::detail {

// The slot of fn in the virtual table; -1 for a function that is not virtual.
template <class Fn>
int VirtualSlot(Fn fn) {
  struct Raw {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof(Fn) == sizeof(Raw), "unexpected member-function pointer layout");
  std::memcpy(&raw, &fn, sizeof raw);
  if ((raw.pointer & 1) == 0) return -1;
  return static_cast<int>((raw.pointer - 1) / sizeof(void*));
}

}  // namespace tavinor::automation::detail
