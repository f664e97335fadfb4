#include "backup/window/backup_line_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <cmath>

namespace tavinor::backup {
namespace {

// Relative luminance of an sRGB colour.
double Luminance(const QColor& colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

LineColour ColourOf(const QModelIndex& index) {
  // The colour belongs to the line: every column reads it from the first.
  const QVariant colour = index.siblingAtColumn(0).data(kLineColourRole);
  return colour.isValid() ? static_cast<LineColour>(colour.toInt()) : LineColour::Red;
}

}  // namespace

QColor QtColour(LineColour colour) { return QColor::fromRgb(ColourRgb(colour)); }

double ContrastRatio(const QColor& one, const QColor& other) {
  const double a = Luminance(one) + 0.05;
  const double b = Luminance(other) + 0.05;
  return a > b ? a / b : b / a;
}

QColor SelectedTextColour(LineColour colour) {
  const QColor fill = QtColour(colour);
  return ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

// ListBox1DrawItem: the background of the line, then its text; the name in
// the colour of its archive.
void BackupLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const LineColour colour = ColourOf(index);
  painter->save();
  painter->fillRect(option.rect, selected ? QtColour(colour) : option.palette.base().color());
  const QColor plain = selected ? SelectedTextColour(colour) : option.palette.text().color();
  painter->setPen(!selected && index.column() == 0 ? QtColour(colour) : plain);
  painter->setFont(option.font);
  const QVariant alignment = index.data(Qt::TextAlignmentRole);
  const Qt::Alignment align =
      alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignTop);
  const QRect text_rect = option.rect.adjusted(2, 0, -4, 0);
  const QString text =
      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text_rect.width());
  painter->drawText(text_rect, static_cast<int>(align) | Qt::TextSingleLine, text);
  // The dotted line a list draws around its current line while it has the
  // focus, here around the whole line: its top and bottom in every column,
  // its ends in the first and last.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (view != nullptr && view->hasFocus() && view->currentIndex().row() == index.row() &&
      view->currentIndex().parent() == index.parent()) {
    painter->setPen(QPen(plain, 1, Qt::DotLine));
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
    if (index.column() == index.model()->columnCount(index.parent()) - 1) painter->drawLine(r.topRight(), r.bottomRight());
  }
  painter->restore();
}

QSize BackupLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 6, line_height_);
}

}  // namespace tavinor::backup
