// The four entries of libkalvor.so as an in-process automation server:
// class objects, registration, unregistration and the unload check.
#include "calc/automation/kalvor_objects.h"

AUTOMATION_SERVER_ENTRIES(tavinor::calc::automation::KalvorLibrary())
