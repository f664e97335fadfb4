#pragma once
// Rovena's type library: the four classes with their class ids, doc strings
// and interfaces. librovena.so exports the four server entries over it.

#include "platform/automation/server/type_library.h"

namespace tavinor::return_data {

// "Rovena" 1.0, locale 0x409. Creating a RovenaXtd opens the store in the
// current directory; when that fails the user sees the error in a "DAX
// Error" box and the creation fails with E_UNEXPECTED.
const automation::TypeLibrary& RovenaLibrary();

}  // namespace tavinor::return_data
