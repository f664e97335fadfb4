#pragma once
// The speed shown on the update's progress bar.

#include <QString>

namespace tavinor::news {

// Bytes per second as "0.0#" + " " + unit: "b/s"; above 1000 divided by 1024
// as "Kb/s"; above 1000 again as "Mb/s". Numbers use "." (classic locale).
QString RateCaption(double bytes_per_second);

}  // namespace tavinor::news
