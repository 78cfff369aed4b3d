/*
 * Builds the ribbon from nested layouts and paints much of it by hand. The ribbon makes pages, a
 * page makes tool bars and a tool bar makes buttons; pages and tool bars pass the ribbon's pointer
 * down, so that a new button can register for the hover rule and a new drop-down can join the list
 * HideDropDowns walks. Tabs and stacked pages are added in pairs and share one index. The tab
 * bar's currentChanged signal turns the page, whether a click, a key or SetActivePage caused it.
 */
#include "widgets/TRibbon.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>

#include "widgets/TAccessibility.h"
#include "widgets/TRibbonAccessible.h"

namespace vantrel {

namespace {

const QColor TabRow(0x1f, 0x4e, 0x79);
// Equals the selected tab's background in the style sheet (#fafcfe), so the active tab runs into
// the page without a seam; change both together.
const QColor BodyTop(0xfa, 0xfc, 0xfe);
const QColor BodyBottom(0xe4, 0xeb, 0xf3);
const QColor Edge(0xb8, 0xc6, 0xd6);
const int TabRowHeight = 30;
// 30 for the tab row, 132 for the page and 1 for the edge line at the bottom.
const int RibbonHeight = 163;

// A long single-line caption wraps onto two lines at the space nearest its middle.
QString WrappedCaption(const QString &text, const QFontMetrics &fm) {
  if (text.contains('\n') || fm.horizontalAdvance(text) <= 90) return text;
  const int mid = text.size() / 2;
  // The last space at or before the middle wins; one after it is used only when there is none.
  // "Import all data" has 15 characters, so the search starts at 7, finds the space at 6 and gives
  // "Import" over "all data". A caption without a space, or whose only hit is at position 0, stays
  // on one line.
  int split = text.lastIndexOf(' ', mid);
  if (split < 0) split = text.indexOf(' ', mid);
  QString caption = text;
  if (split > 0) caption[split] = '\n';
  return caption;
}

}  // namespace

// --- button ---------------------------------------------------------------------

TRibbonButton::TRibbonButton(const QIcon &icon, const QString &text, QWidget *parent) : QToolButton(parent) {
  setIcon(icon);
  setText(text);
  setIconSize(QSize(32, 32));
  setAutoRaise(true);
  // Tab reaches the button but a click does not move the focus to it, so the control being worked
  // in keeps it.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void TRibbonButton::SetHint(const QString &title, const QString &note) {
  // Both texts go into markup and are escaped first. The two-argument arg() fills both places in
  // one pass, so a "%2" inside the title stays as it is.
  setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), note.toHtmlEscaped()));
  // A screen reader reads the hint as plain text, not the tool tip's markup.
  setAccessibleDescription(note.isEmpty() ? title : title.isEmpty() ? note : title + ": " + note);
}

void TRibbonButton::keyPressEvent(QKeyEvent *event) {
  // Enter clicks as Space does (the tool button itself only knows Space).
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QToolButton::keyPressEvent(event);
}

// Uses the same offsets as paintEvent, so the two must change together. With a font 15 high the
// height is 8 + 32 + 4 + 30 + 12 = 86; a caption 40 wide gives 56, which the minimum raises to 58.
QSize TRibbonButton::sizeHint() const {
  const QFontMetrics fm(font());
  int textWidth = 0;
  for (const QString &line : WrappedCaption(text(), fm).split('\n'))
    textWidth = std::max(textWidth, fm.horizontalAdvance(line));
  // Icon, up to two caption lines and the menu arrow.
  return QSize(std::max(58, textWidth + 16), 8 + iconSize().height() + 4 + fm.height() * 2 + 12);
}

void TRibbonButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The button keeps its pressed look while its drop-down shows; the drop-down calls update() on
  // it when opening and hiding, as nothing else would repaint it then.
  const bool open = FDropDown && FDropDown->IsOpen();
  const bool hot = isEnabled() && (underMouse() || open || isDown() || hasFocus());
  if (hot) {
    // The half pixel puts the centre of the one-pixel outline on a pixel row, which keeps it sharp
    // under antialiasing.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const bool pressed = isDown() || open;
    g.setColorAt(0, pressed ? QColor(0xc3, 0xdc, 0xf5) : QColor(0xf0, 0xf7, 0xff));
    g.setColorAt(1, pressed ? QColor(0xa9, 0xcb, 0xee) : QColor(0xd2, 0xe6, 0xfa));
    p.setPen(QPen(QColor(0x7f, 0xaa, 0xd9), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
  }
  if (hasFocus()) {
    // The focus mark: a darker ring inside the highlight, so focus and hover differ.
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 3, 3);
  }
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
  p.drawPixmap(QPointF((width() - iconSize().width()) / 2.0, 8), pm);

  const QFontMetrics fm(font());
  const QString caption = WrappedCaption(text(), fm);
  p.setPen(isEnabled() ? QColor(0x1f, 0x2d, 0x3d) : QColor(0x9a, 0xa5, 0xb1));
  const QRect textRect(4, 8 + iconSize().height() + 4, width() - 8, fm.height() * 2 + 2);
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, caption);
  if (FDropDown) {
    const int lines = caption.count('\n') + 1;
    // The arrow follows the last caption line actually used: with a font 15 high the text starts
    // at 44, so the arrow's top is at 64 under one line and at 79 under two.
    const double y = textRect.top() + lines * fm.height() + 5;
    const double x = width() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(0x3c, 0x4a, 0x5c) : QColor(0xb0, 0xb9, 0xc3));
    p.drawPolygon(QPolygonF({QPointF(x - 3.5, y), QPointF(x + 3.5, y), QPointF(x, y + 4)}));
  }
}

// --- System button --------------------------------------------------------------

TRibbonSystemButton::TRibbonSystemButton(QWidget *parent) : QToolButton(parent) {
  setObjectName("SystemButton");
  setFocusPolicy(Qt::TabFocus);
}

void TRibbonSystemButton::SetSystemMenu(QMenu *menu) {
  FMenu = menu;
  // An entry chosen without the menu's own mouse or keys (a screen reader's
  // action) leaves the menu open otherwise.
  connect(menu, &QMenu::triggered, menu, &QMenu::close);
  // The press that opens the menu leaves the button down, and the pop-up takes the mouse release,
  // so the button is let up when the menu goes.
  connect(menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
}

void TRibbonSystemButton::ShowSystemMenu(bool byKeyboard) {
  if (!FMenu || FMenu->isVisible()) return;
  // Under the button, at its leading edge.
  QPoint at = mapToGlobal(QPoint(0, height()));
  // Right to left, the right edges line up: a button 78 wide and a menu 200 wide move the menu 122
  // to the left.
  if (layoutDirection() == Qt::RightToLeft) at.rx() += width() - FMenu->sizeHint().width();
  FMenu->setNoReplayFor(this);  // a press on the button while the menu is open only closes it
  // Returns at once with the menu showing. aboutToShow has been emitted by then, so the search
  // below also sees entries that a handler added.
  FMenu->popup(at);
  if (!byKeyboard) return;
  for (QAction *action : FMenu->actions())
    if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
      FMenu->setActiveAction(action);
      break;
    }
}

void TRibbonSystemButton::mousePressEvent(QMouseEvent *event) {
  // The base class goes first so that the button is drawn down before the menu opens.
  QToolButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) ShowSystemMenu(false);
}

void TRibbonSystemButton::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
      // Repeats of a held key are swallowed too, so they neither reopen the menu nor reach the
      // base class.
      if (!event->isAutoRepeat()) ShowSystemMenu(true);
      return;
    default:
      QToolButton::keyPressEvent(event);
  }
}

// --- tool bar -------------------------------------------------------------------

TRibbonToolBar::TRibbonToolBar(TRibbon *ribbon, const QString &caption, QWidget *parent)
    : QFrame(parent), FRibbon(ribbon) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 5, 2);
  column->setSpacing(0);
  FItems = new QHBoxLayout;
  FItems->setSpacing(2);
  // The stretch gives all spare height to the buttons and keeps the caption at the bottom.
  column->addLayout(FItems, 1);
  FCaption = new QLabel(caption, this);
  FCaption->setAlignment(Qt::AlignCenter);
  FCaption->setStyleSheet("color: #5a6b7e; padding: 2px 4px 1px 4px;");
  column->addWidget(FCaption);
}

void TRibbonToolBar::paintEvent(QPaintEvent *) {
  // A separator on the trailing edge, fading out at both ends.
  QPainter p(this);
  const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0xc7, 0xd2, 0xde, 0));
  g.setColorAt(0.2, QColor(0xc7, 0xd2, 0xde));
  g.setColorAt(0.85, QColor(0xc7, 0xd2, 0xde));
  g.setColorAt(1, QColor(0xc7, 0xd2, 0xde, 0));
  p.setPen(QPen(QBrush(g), 1));
  p.drawLine(x, 4, x, height() - 4);
}

void TRibbonToolBar::SetCaption(const QString &caption) { FCaption->setText(caption); }

TRibbonButton *TRibbonToolBar::AddButton(const QString &name, TRibbonGlyph glyph, const QString &text) {
  auto *button = new TRibbonButton(RibbonIcon(glyph), text, this);
  button->setObjectName(name);
  // A check box has left its column open: this button goes under it, gives up the full-height
  // policy because it shares the column, and closes the column, so the next button stands in the
  // row again.
  if (FPendingColumn) {
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    FPendingColumn->addWidget(button, 0, Qt::AlignHCenter);
    FPendingColumn->addStretch();
    FPendingColumn = nullptr;
  } else {
    FItems->addWidget(button);
  }
  FRibbon->RegisterHoverButton(button);
  return button;
}

TRibbonButton *TRibbonToolBar::AddMenuButton(const QString &name, TRibbonGlyph glyph, const QString &text) {
  TRibbonButton *button = AddButton(name, glyph, text);
  // Must come after AddButton, which sets the object name the drop-down derives its own from. The
  // tool bar is its parent and so owns it; the ribbon's list only refers to it.
  button->FDropDown = new TRibbonDropDown(FRibbon, button, this);
  FRibbon->AddDropDown(button->FDropDown);
  connect(button, &QToolButton::clicked, button->FDropDown, &TRibbonDropDown::Open);
  return button;
}

QCheckBox *TRibbonToolBar::AddCheckBox(const QString &name, const QString &text, bool checked) {
  auto *box = new QCheckBox(text, this);
  box->setObjectName(name);
  box->setChecked(checked);
  box->setStyleSheet("QCheckBox { color: #1f2d3d; padding: 4px 2px; }");
  // Replaces a column still waiting for its button, so two check boxes in a row stand side by
  // side, the first with nothing under it.
  FPendingColumn = new QVBoxLayout;
  FPendingColumn->setContentsMargins(2, 0, 2, 0);
  FPendingColumn->setSpacing(0);
  FPendingColumn->addWidget(box, 0, Qt::AlignHCenter);
  FItems->addLayout(FPendingColumn);
  return box;
}

// --- page -----------------------------------------------------------------------

TRibbonPage::TRibbonPage(TRibbon *ribbon, QWidget *parent) : QWidget(parent), FRibbon(ribbon) {
  FBars = new QHBoxLayout(this);
  FBars->setContentsMargins(4, 2, 4, 2);
  FBars->setSpacing(2);
  FBars->addStretch();
}

TRibbonToolBar *TRibbonPage::AddToolBar(const QString &name, const QString &caption) {
  auto *bar = new TRibbonToolBar(FRibbon, caption, this);
  bar->setObjectName(name);
  // Goes in before the stretch that ends the row: the first bar at index 0, the second at 1. The
  // bars thus stay in order, packed at the leading edge.
  FBars->insertWidget(FBars->count() - 1, bar);
  return bar;
}

// --- ribbon ---------------------------------------------------------------------

TRibbon::TRibbon(QWidget *parent) : QWidget(parent) {
  setFixedHeight(RibbonHeight);
  auto *column = new QVBoxLayout(this);
  // The bottom margin of 1 keeps the page off the last pixel row, where paintEvent draws the edge
  // line.
  column->setContentsMargins(0, 0, 0, 1);
  column->setSpacing(0);

  auto *tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(6);
  InstallRibbonAccessibility();
  InstallAccessibility();
  FSystemButton = new TRibbonSystemButton(this);
  FSystemButton->setText("System");
  FSystemButton->setFixedHeight(TabRowHeight);
  FSystemButton->setMinimumWidth(78);
  // On focus a border of 1 appears and the padding drops from 16 to 15, so the caption does not
  // shift. The tabs' style below makes the same trade.
  FSystemButton->setStyleSheet(
      "QToolButton#SystemButton { color: white; font-weight: bold; border: none; padding: 0 16px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8893d, stop:1 #c75f17); }"
      "QToolButton#SystemButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
      " stop:0 #f29a50, stop:1 #d56b20); }"
      "QToolButton#SystemButton:focus { border: 1px dotted white; padding: 0 15px; }"
      "QToolButton#SystemButton::menu-indicator { image: none; width: 0; }");
  tabRow->addWidget(FSystemButton);

  FTabs = new QTabBar(this);
  FTabs->setObjectName("RibbonTabs");
  FTabs->setDrawBase(false);
  FTabs->setExpanding(false);
  FTabs->setUsesScrollButtons(false);  // four short captions always fit; the bold active one is wider
  FTabs->setElideMode(Qt::ElideNone);
  FTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FTabs->setFixedHeight(TabRowHeight);
  FTabs->setStyleSheet(
      "QTabBar#RibbonTabs { background: transparent; }"
      "QTabBar#RibbonTabs::tab { color: #dce8f4; background: transparent; border: none;"
      " padding: 5px 18px 5px 18px; margin-top: 3px; margin-right: 2px;"
      " border-top-left-radius: 4px; border-top-right-radius: 4px; }"
      "QTabBar#RibbonTabs::tab:hover:!selected { background: rgba(255,255,255,0.14); color: white; }"
      "QTabBar#RibbonTabs::tab:selected { background: #fafcfe; color: #1f4e79; font-weight: bold; }"
      "QTabBar#RibbonTabs::tab:selected:focus { border: 1px dotted #1f4e79; border-bottom: none;"
      " padding: 4px 17px 5px 17px; }");
  tabRow->addWidget(FTabs, 1);
  column->addLayout(tabRow);

  FPages = new QStackedWidget(this);
  column->addWidget(FPages, 1);

  // Drop-downs close before their page disappears, and ActivePageChanged comes last, so its
  // receivers already find the new page showing.
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    HideDropDowns();
    FPages->setCurrentIndex(index);
    emit ActivePageChanged(index);
  });

  // Window-wide keys: the System menu and the pages.
  const auto bind = [this](std::initializer_list<QKeySequence> keys, const std::function<void()> &run) {
    for (const QKeySequence &key : keys) connect(new QShortcut(key, this), &QShortcut::activated, this, run);
  };
  bind({QKeySequence(Qt::ALT | Qt::Key_S), QKeySequence(Qt::Key_F10)}, [this] { FSystemButton->ShowSystemMenu(true); });
  bind({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, [this] { StepPage(1); });
  bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
       [this] { StepPage(-1); });
}

void TRibbon::SetSystemMenu(QMenu *menu) {
  FSystemButton->SetSystemMenu(menu);
  // Hooked to the menu itself, so drop-downs close however the menu is opened.
  connect(menu, &QMenu::aboutToShow, this, &TRibbon::HideDropDowns);
}

void TRibbon::StepPage(int delta) {
  const int count = FTabs->count();
  if (count == 0) return;
  // Adding count keeps the left side from going negative, since % keeps the sign. With 4 pages,
  // forward from 3 gives 8 % 4 = 0 and back from 0 gives 3 % 4 = 3. The check above avoids a
  // division by zero.
  SetActivePage((ActivePage() + delta + count) % count);
  FTabs->setFocus(Qt::TabFocusReason);
}

TRibbonPage *TRibbon::AddPage(const QString &name, const QString &caption) {
  auto *page = new TRibbonPage(this, FPages);
  page->setObjectName(name);
  FPages->addWidget(page);
  const QSignalBlocker quiet(FTabs);  // the first tab must not announce a change before the page exists
  FTabs->addTab(caption);
  // With the tab bar's signals blocked the page is not turned by the handler, so the stack is set
  // by hand. Adding the first page therefore emits no ActivePageChanged.
  FPages->setCurrentIndex(FTabs->currentIndex());
  return page;
}

void TRibbon::SetPageCaption(int index, const QString &caption) { FTabs->setTabText(index, caption); }

QString TRibbon::PageCaption(int index) const { return FTabs->tabText(index); }

int TRibbon::ActivePage() const { return FTabs->currentIndex(); }

// An index out of range is ignored, and choosing the page already active emits nothing.
void TRibbon::SetActivePage(int index) {
  if (index < 0 || index >= FTabs->count()) return;
  FTabs->setCurrentIndex(index);
}

// The list holds plain pointers, so each drop-down must live as long as the ribbon uses it.
void TRibbon::HideDropDowns() {
  for (TRibbonDropDown *d : FDropDowns)
    if (d->isVisible()) d->hide();
}

void TRibbon::RegisterHoverButton(QWidget *button) {
  // Held by QPointer, so an entry turns null when its button is destroyed.
  FHoverButtons.emplace_back(button);
  button->installEventFilter(this);
}

bool TRibbon::IsHoverButton(QWidget *widget) const {
  for (const auto &b : FHoverButtons)
    if (b == widget) return true;
  return false;
}

QWidget *TRibbon::HoverButtonAt(const QPoint &global) const {
  // The widget found may be a child of a button, so its parents are tried in turn. A drop-down
  // asks this while it holds the mouse, when the buttons may get no Enter event of their own.
  for (QWidget *w = QApplication::widgetAt(global); w; w = w->parentWidget())
    if (IsHoverButton(w)) return w;
  return nullptr;
}

bool TRibbon::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Enter && IsHoverButton(qobject_cast<QWidget *>(watched))) HideDropDowns();
  // Only watches: the base class returns false, so the button still gets the event and its hover
  // look.
  return QWidget::eventFilter(watched, event);
}

void TRibbon::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(QRect(0, 0, width(), TabRowHeight), TabRow);
  QLinearGradient body(0, TabRowHeight, 0, height());
  body.setColorAt(0, BodyTop);
  body.setColorAt(1, BodyBottom);
  p.fillRect(QRect(0, TabRowHeight, width(), height() - TabRowHeight), body);
  p.setPen(Edge);
  p.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace vantrel
