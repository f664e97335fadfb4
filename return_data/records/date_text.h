#pragma once
// Date texts of the log and the corrections summary: day, month and
// four-digit year with a separator between them ("" gives "DDMMYYYY", "-"
// gives "DD-MM-YYYY"). The time of day is ignored.

#include <string>
#include <string_view>

#include "platform/values/automation_date.h"

namespace tavinor::return_data {

std::string FormatDayMonthYear(Date date, std::string_view separator);

}  // namespace tavinor::return_data
