#include "backup/window/backup_line_delegate.h"

#include <QPainter>

namespace tavinor::backup {

QColor QtColour(LineColour colour) { return QColor::fromRgb(ColourRgb(colour)); }

// ListBox1DrawItem: the background of the line (the selection colour when
// selected), then its text in the colour of its archive.
void BackupLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  painter->save();
  painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  const QVariant colour = index.data(kLineColourRole);
  painter->setPen(QtColour(colour.isValid() ? static_cast<LineColour>(colour.toInt()) : LineColour::Red));
  painter->setFont(option.font);
  const QRect text_rect = option.rect.adjusted(2, 0, 0, 0);
  painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    // The dotted focus line a list shows around its current line.
    QPen focus(option.palette.text().color(), 1, Qt::DotLine);
    painter->setPen(focus);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize BackupLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), line_height_);
}

}  // namespace tavinor::backup
