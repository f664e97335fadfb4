#pragma once
// A line of the list of backups: the file's name, date and size in Dutch
// notation, and the sort order of each column, which follows the real date and
// size rather than their texts.

#include <QDateTime>
#include <QString>
#include <QTreeWidgetItem>
#include <cstdint>
#include <string>

#include "backup/core/backup_list.h"

namespace tavinor::backup {

// The list's columns, left to right.
enum BackupColumn { kNameColumn = 0, kDateColumn = 1, kSizeColumn = 2, kColumnCount = 3 };
// Headings of the columns.
QString ColumnHeading(BackupColumn column);

// The data role of the name column that holds the file name as found on disk
// (its bytes need not be UTF-8); the commands take the selected line's.
inline constexpr int kLineFileNameRole = Qt::UserRole + 2;
// The data role that holds the value a column sorts by (a 64-bit number; -1
// when the file could not be read, which sorts first).
inline constexpr int kSortKeyRole = Qt::UserRole + 3;

// "13-12-2026 18:40".
QString DutchDateTime(const QDateTime& moment);
// "512 bytes", "1,5 kB", "23,4 MB": powers of 1000, one decimal, a decimal comma.
QString DutchSize(int64_t bytes);

class BackupLine : public QTreeWidgetItem {
 public:
  // The line of the backup file `name` in `folder` (names as found on disk);
  // date and size stay empty when the file cannot be read.
  BackupLine(const std::string& folder, const std::string& name, LineColour colour);

  // Date and size by their values; the name by its text.
  bool operator<(const QTreeWidgetItem& other) const override;
};

}  // namespace tavinor::backup
