#include "news/core/transfer_rate.h"

#include <cmath>

namespace tavinor::news {

QString RateCaption(double bytes_per_second) {
  double value = bytes_per_second;
  QString unit = QStringLiteral("b/s");
  if (value > 1000) {
    value /= 1024;
    unit = QStringLiteral("Kb/s");
    if (value > 1000) {
      value /= 1024;
      unit = QStringLiteral("Mb/s");
    }
  }
  // "0.0#": at least one decimal, a second one only when it is not 0.
  const double hundredths = std::round(value * 100);
  QString number = QString::number(hundredths / 100, 'f', 2);
  if (number.endsWith(u'0')) number.chop(1);
  return number + u' ' + unit;
}

}  // namespace tavinor::news
