#pragma once
// The once-a-day rule of the news download and the "LastModified" stamp.

#include <QString>
#include <cstdint>

namespace tavinor::news {

// Day number of 1 January 1900: the stored value before any download.
inline constexpr int32_t kNeverChecked = 2;

// Today's day number (whole days since 30 December 1899, local time, from the
// platform clock).
int32_t TodayNumber();

// The stored day number; kNeverChecked for empty or unreadable text.
int32_t ParseDayNumber(const QString& text);

// True when the news is due: the last successful download was on another day.
// A stored day after today (a clock that was set ahead) also counts, so a
// wrong clock once does not stop the news for good.
bool IsNewsDue(int32_t today, int32_t last_check);

// The stamp with every thousands separator turned into the decimal separator,
// when it holds a thousands separator at all.
QString NormaliseStamp(const QString& stamp, const QString& thousands, const QString& decimal);

// True when the stamp is to be stored: greater than the stored one, by plain
// character comparison.
bool IsNewerStamp(const QString& stamp, const QString& stored);

}  // namespace tavinor::news
