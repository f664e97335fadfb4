/*
 * Helpers for the daily news check: day numbers from the clock or from stored text, and the
 * comparison of LastModified stamps.
 */
#include "news/core/daily_check.h"

#include <cmath>

#include "platform/values/automation_date.h"

namespace tavinor::news {

int32_t TodayNumber() { return static_cast<int32_t>(std::floor(tavinor::Today())); }

int32_t ParseDayNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // Text such as "12a" fails toInt and yields kNeverChecked.
  return ok ? value : kNeverChecked;
}

bool IsNewsDue(int32_t today, int32_t last_check) { return today != last_check; }

QString NormaliseStamp(const QString& stamp, const QString& thousands, const QString& decimal) {
  QString out = stamp;
  if (!thousands.isEmpty() && out.contains(thousands)) out.replace(thousands, decimal);
  return out;
}

bool IsNewerStamp(const QString& stamp, const QString& stored) {
  // The comparison is by character, not by number: "9" counts as newer than "10".
  return QString::compare(stamp, stored, Qt::CaseSensitive) > 0;
}

}  // namespace tavinor::news
