#include "widgets/TRibbonDropDown.h"

#include <QAccessible>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "widgets/TRibbon.h"

namespace vantrel {

TRibbonDropDown::TRibbonDropDown(TRibbon *ribbon, TRibbonButton *button, QWidget *parent)
    : QFrame(parent, Qt::Popup), FRibbon(ribbon), FButton(button) {
  setObjectName(button->objectName() + "Control");
  setMouseTracking(true);
  setAttribute(Qt::WA_WindowPropagation);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  FHeader = new QLabel(this);
  FHeader->setObjectName("DropDownHeader");
  FHeader->setStyleSheet(
      "QLabel#DropDownHeader { font-weight: bold; color: #1f4e79; padding: 6px 10px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fc, stop:1 #e3ebf4);"
      " border-bottom: 1px solid #c9d6e4; }");
  outer->addWidget(FHeader);
  auto *body = new QWidget(this);
  FBody = new QVBoxLayout(body);
  FBody->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(body, 1);
  FFooter = new QWidget(this);
  FFooter->setObjectName("DropDownFooter");
  FFooter->setStyleSheet("QWidget#DropDownFooter { background: #e9eff6; border-top: 1px solid #c9d6e4; }");
  auto *footer = new QHBoxLayout(FFooter);
  footer->setContentsMargins(0, 0, 0, 0);
  footer->addStretch();
  footer->addWidget(new QSizeGrip(FFooter), 0, Qt::AlignBottom | Qt::AlignRight);
  FFooter->setFixedHeight(16);
  outer->addWidget(FFooter);
  hide();
}

void TRibbonDropDown::SetPanel(QWidget *panel) {
  if (FPanel == panel) return;
  if (FPanel) FBody->removeWidget(FPanel);
  FPanel = panel;
  if (!panel) return;
  panel->setParent(this);
  FBody->addWidget(panel);
  panel->show();
}

void TRibbonDropDown::SetCaption(const QString &caption) {
  FHeader->setText(caption);
  FHeader->setVisible(!caption.isEmpty());
}

QString TRibbonDropDown::Caption() const { return FHeader->text(); }

void TRibbonDropDown::SetFooterVisible(bool on) { FFooter->setVisible(on); }

bool TRibbonDropDown::FooterVisible() const { return !FFooter->isHidden(); }

void TRibbonDropDown::Open() {
  FRibbon->HideDropDowns();
  emit AboutToOpen();
  adjustSize();
  const QSize size = sizeHint().expandedTo(QSize(160, 60));
  // Under the button, aligned with its leading edge, kept on the screen.
  QPoint at = FButton->mapToGlobal(QPoint(0, FButton->height()));
  if (FButton->layoutDirection() == Qt::RightToLeft) at.rx() += FButton->width() - size.width();
  if (const QScreen *screen = FButton->screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::min(at.y(), std::max(area.top(), area.bottom() - size.height())));
  }
  resize(size);
  move(at);
  // The button the pointer rests on now does not count as entered.
  FUnderMouse = FRibbon->HoverButtonAt(QCursor::pos());
  setAccessibleName(Caption().isEmpty() ? FButton->text().simplified() : Caption());
  show();
  FocusPanel();
  AnnounceFocus();
  FButton->update();
}

void TRibbonDropDown::AnnounceFocus() {
  // A pop-up is outside the application's accessible tree: a screen reader
  // learns of it only from the focus inside it. Qt tells of a focus change
  // alone, so reopening with the focus where it was would be silent.
  if (!QAccessible::isActive()) return;
  QWidget *focus = focusWidget();
  if (!focus || !isAncestorOf(focus)) focus = this;
  QAccessibleEvent event(focus, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

void TRibbonDropDown::FocusPanel() {
  // Qt gives the focus back to the control that last had it; the first time
  // it goes to the panel's first control, so the keyboard can work there.
  if (focusWidget() && focusWidget() != this) return;
  for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus(Qt::PopupFocusReason);
      return;
    }
}

void TRibbonDropDown::keyPressEvent(QKeyEvent *event) {
  if (!event->matches(QKeySequence::Cancel)) return QFrame::keyPressEvent(event);
  hide();
  if (FButton->isVisible() && FButton->isEnabled()) FButton->setFocus(Qt::PopupFocusReason);
}

void TRibbonDropDown::mouseMoveEvent(QMouseEvent *event) {
  QFrame::mouseMoveEvent(event);
  if (rect().contains(event->position().toPoint())) return;
  // The drop-down holds the pointer while open: entering a ribbon button is seen here.
  QWidget *over = FRibbon->HoverButtonAt(event->globalPosition().toPoint());
  if (over && over != FUnderMouse) {
    FUnderMouse = over;
    FRibbon->HideDropDowns();
    return;
  }
  FUnderMouse = over;
}

void TRibbonDropDown::mousePressEvent(QMouseEvent *event) {
  // A press on the own button only closes; one elsewhere also reaches what is under it.
  const QPoint local = FButton->mapFromGlobal(event->globalPosition().toPoint());
  setAttribute(Qt::WA_NoMouseReplay, FButton->rect().contains(local));
  QFrame::mousePressEvent(event);
}

void TRibbonDropDown::hideEvent(QHideEvent *event) {
  QFrame::hideEvent(event);
  FButton->update();
}

void TRibbonDropDown::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(0x8d, 0xa6, 0xc1));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vantrel
