#pragma once
// The owner-drawn lines of the list of backups: each line's text in the
// colour of its archive (red, olive or lime), 2 pixels from the left edge,
// top aligned, on a line of fixed height.

#include <QColor>
#include <QStyledItemDelegate>

#include "backup/core/backup_list.h"

namespace tavinor::backup {

// The item data role that holds a line's LineColour (as an int).
inline constexpr int kLineColourRole = Qt::UserRole + 1;

QColor QtColour(LineColour colour);

class BackupLineDelegate : public QStyledItemDelegate {
 public:
  BackupLineDelegate(int line_height, QObject* parent) : QStyledItemDelegate(parent), line_height_(line_height) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int line_height_;
};

}  // namespace tavinor::backup
