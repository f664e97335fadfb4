#pragma once
// The object count of one server library: every live object, class factory,
// handed-out type information and LockServer lock counts, and
// DllCanUnloadNow answers S_OK only at zero. This code is linked statically
// into each server library, so each has its own count.

#include <cstdint>

namespace tavinor::automation::module {

void Lock();
void Unlock();
uint32_t Count();

}  // namespace tavinor::automation::module
