/*
 * Makes the lines of the backup list. Each BackupLine reads its file's date and size once, when
 * built, and keeps both the Dutch text and, under kSortKeyRole, the raw number that sorting uses.
 * operator< takes the sort column from the tree widget, compares the keys, and falls back to
 * texts.
 */
#include "backup/window/backup_line.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "backup/window/backup_line_delegate.h"

namespace tavinor::backup {

QString ColumnHeading(BackupColumn column) {
  switch (column) {
    case kNameColumn:
      return QStringLiteral("Backup");
    case kDateColumn:
      return QStringLiteral("Datum");
    case kSizeColumn:
      return QStringLiteral("Grootte");
    case kColumnCount:
      break;
  }
  return {};
}

QString DutchDateTime(const QDateTime& moment) { return moment.toString(QStringLiteral("dd-MM-yyyy HH:mm")); }

QString DutchSize(int64_t bytes) {
  if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" bytes");
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000.0;
  size_t unit = 0;
  // The unit follows the rounded value: 999.960 bytes is "1,0 MB", not "1.000,0 kB".
  while (std::round(value * 10.0) >= 10000.0 && unit + 1 < std::size(kUnits)) {
    value /= 1000.0;
    ++unit;
  }
  return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value, 'f', 1) + QLatin1Char(' ') +
         QLatin1String(kUnits[unit]);
}

BackupLine::BackupLine(const std::string& folder, const std::string& name, LineColour colour) {
  const QByteArray raw_name = QByteArray::fromStdString(name);
  setText(kNameColumn, QString::fromUtf8(raw_name));
  setToolTip(kNameColumn, text(kNameColumn));
  // The raw bytes are kept apart from the shown text because fromUtf8 replaces bytes that are not
  // valid UTF-8, and such a text could not name the file again.
  setData(kNameColumn, kLineFileNameRole, raw_name);
  setData(kNameColumn, kLineColourRole, static_cast<int>(colour));

  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(folder)) + QLatin1Char('/') +
                       QFile::decodeName(raw_name));
  // A missing path or a folder counts as unreadable: the texts stay empty and the keys are -1.
  const bool readable = file.isFile();
  setText(kDateColumn, readable ? DutchDateTime(file.lastModified()) : QString());
  setData(kDateColumn, kSortKeyRole, readable ? file.lastModified().toMSecsSinceEpoch() : qint64{-1});
  setText(kSizeColumn, readable ? DutchSize(file.size()) : QString());
  setData(kSizeColumn, kSortKeyRole, readable ? file.size() : qint64{-1});
  setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignTop);
}

bool BackupLine::operator<(const QTreeWidgetItem& other) const {
  const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : kNameColumn;
  const QVariant mine = data(column, kSortKeyRole);
  const QVariant theirs = other.data(column, kSortKeyRole);
  if (mine.isValid() && theirs.isValid()) {
    if (mine.toLongLong() != theirs.toLongLong()) return mine.toLongLong() < theirs.toLongLong();
    // Equal dates or sizes keep the order of the names.
    return text(kNameColumn) < other.text(kNameColumn);
  }
  // When either line has no key, as in the name column, which never sets one, the texts of that
  // column decide.
  return text(column) < other.text(column);
}

}  // namespace tavinor::backup
