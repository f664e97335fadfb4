#pragma once
// The kinds of field a record description file (*.def beside this header)
// gives, and the C++ type of each in a record. The automation layer, the
// message nodes and the element fill map the same kinds to their own types.

#include <cstdint>
#include <string>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

#define ROVENA_FIELD_TYPE_Integer int32_t
#define ROVENA_FIELD_TYPE_Cardinal uint32_t
#define ROVENA_FIELD_TYPE_Boolean bool
#define ROVENA_FIELD_TYPE_Char char16_t
#define ROVENA_FIELD_TYPE_Currency Currency
#define ROVENA_FIELD_TYPE_Date Date
#define ROVENA_FIELD_TYPE_Text std::u16string
#define ROVENA_FIELD_TYPE_Digits std::u16string

// One field of a record, zero or empty to start.
#define ROVENA_RECORD_FIELD(field, kind) ROVENA_FIELD_TYPE_##kind field{};
