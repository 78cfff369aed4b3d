/*
 * Draws a check box in place of the title in checkable columns, and turns mouse presses and
 * releases into CheckBoxClicked or TitleClicked. The model decides which column has the box,
 * through its header data for the check state. A press stores its section and position, and the
 * release emits a signal only if it ends the same click. The header changes neither check marks
 * nor sorting itself.
 */
#include "widgets/TGridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "widgets/TStringGridModel.h"

namespace vantrel {

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignCenter);
  setSectionResizeMode(QHeaderView::Interactive);
  setStretchLastSection(false);
}

bool TGridHeader::HasCheckBox(int logicalIndex) const {
  // Validity is tested, not the value: an unchecked box gives a valid 0 and still counts as a
  // check box.
  return model() && model()->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole).isValid();
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
  if (!HasCheckBox(logicalIndex)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  // The check column's title is the check box alone.
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = rect;
  opt.section = logicalIndex;
  opt.text.clear();
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  QStyleOptionButton box;
  const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  // Centred in the section: for a section at x 0 that is 30 wide and a box 14 wide, the box starts
  // at (30 - 14) / 2 = 8.
  box.rect = QRect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
  box.state = QStyle::State_Enabled;
  const bool checked = model()->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole).toInt() == Qt::Checked;
  box.state |= checked ? QStyle::State_On : QStyle::State_Off;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
}

void TGridHeader::mousePressEvent(QMouseEvent *event) {
  FPressed = -1;
  const int pos = event->position().toPoint().x();
  const int index = logicalIndexAt(pos);
  const int edge = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  const int start = sectionViewportPosition(index);
  // A press near a section edge starts a resize, not a click.
  const bool onEdge = index >= 0 && (pos - start < edge || start + sectionSize(index) - pos < edge);
  if (event->button() == Qt::LeftButton && index >= 0 && !onEdge) {
    FPressed = index;
    FPressPos = event->position().toPoint();
  }
  QHeaderView::mousePressEvent(event);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent *event) {
  // The stored press is used up at once, so one press gives at most one click.
  const int pressed = FPressed;
  FPressed = -1;
  QHeaderView::mouseReleaseEvent(event);
  if (pressed < 0 || event->button() != Qt::LeftButton) return;
  // A drag is not a click: 3 pixels across and 2 down make 5, which is over the limit.
  if ((event->position().toPoint() - FPressPos).manhattanLength() > 4) return;
  if (logicalIndexAt(event->position().toPoint()) != pressed) return;
  if (HasCheckBox(pressed)) emit CheckBoxClicked();
  else emit TitleClicked(pressed);
}

}  // namespace vantrel
