// The four exported entries of librovena.so.
#include "return_data/automation/rovena_library.h"

AUTOMATION_SERVER_ENTRIES(tavinor::return_data::RovenaLibrary())
