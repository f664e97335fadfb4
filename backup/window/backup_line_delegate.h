#pragma once
// The owner-drawn lines of the list of backups: each line's name in the colour
// of its archive (red, olive or lime), its date and size in the text colour,
// 2 pixels from the left edge, top aligned, on a line of fixed height. A
// selected line is filled with its own colour and its text drawn in black or
// white, whichever stands out more, so that the selection neither hides the
// colour nor makes the text unreadable.

#include <QColor>
#include <QStyledItemDelegate>

#include "backup/core/backup_list.h"

namespace tavinor::backup {

// The item data role that holds a line's LineColour (as an int).
inline constexpr int kLineColourRole = Qt::UserRole + 1;

QColor QtColour(LineColour colour);

// The contrast ratio of two colours as the accessibility guidelines define
// it: from 1 (the same) to 21 (black on white); 4.5 reads well.
double ContrastRatio(const QColor& one, const QColor& other);
// The text colour of a selected line of this colour.
QColor SelectedTextColour(LineColour colour);

class BackupLineDelegate : public QStyledItemDelegate {
 public:
  BackupLineDelegate(int line_height, QObject* parent) : QStyledItemDelegate(parent), line_height_(line_height) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int line_height_;
};

}  // namespace tavinor::backup
