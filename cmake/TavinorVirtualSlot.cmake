# The automation server finds a member's place in its interface from the
# member-function pointer (platform/automation/server/virtual_slot.h). That
# reads one ABI's layout: configuring stops here where the compiler lays the
# pointers out differently, instead of building a server with wrong tables.
include(CheckCXXSourceRuns)
set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR})
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_runs([=[
#include "platform/automation/server/virtual_slot.h"
struct Base {
  virtual ~Base() {}
  virtual int First() { return 1; }
  virtual int Second() { return 2; }
};
struct Derived : Base {
  virtual int Third() { return 3; }
  int Plain() { return 4; }
};
int main() {
  using tavinor::automation::detail::VirtualSlot;
  // Two slots for the destructor, then the functions in declaration order.
  const bool right = VirtualSlot(&Base::First) == 2 && VirtualSlot(&Base::Second) == 3 &&
                     VirtualSlot(&Derived::Third) == 4 && VirtualSlot(&Derived::Plain) == -1;
  return right ? 0 : 1;
}
]=] TAVINOR_VIRTUAL_SLOT_WORKS)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT TAVINOR_VIRTUAL_SLOT_WORKS)
  message(FATAL_ERROR "This compiler lays out member-function pointers differently from the Itanium C++ ABI "
                      "that platform/automation/server/virtual_slot.h reads; the automation server cannot be built.")
endif()
