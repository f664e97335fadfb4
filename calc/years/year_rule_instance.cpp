#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace {

// The one year object of the process. It is constant-initialised, so it is
// there as soon as the library is loaded, before any other start-up code can
// ask for it, and its destructor runs when the library is unloaded.
constinit const TJaarRekenobject2012Jan gJaarRekenobject;

}  // namespace

const TJaarRekenobject2012Jan& JaarRekenobject() { return gJaarRekenobject; }

}  // namespace tavinor::calc
