#pragma once
// The ribbon of the main window: a row of page tabs with the System button at
// its start, and under it one page at a time, each a row of captioned tool bars
// holding large buttons, menu buttons and check boxes.
//
// A menu button owns a drop-down (TRibbonDropDown) that shows a panel borrowed
// from another window. The panel is moved into the drop-down once and stays
// there, so whatever the user set in it is still there the next time. At most
// one drop-down is open: opening one closes the others, and the mouse entering
// any ribbon button closes them all.
//
// Everything works without a mouse too: ribbon buttons take the focus by Tab
// and show a focus mark, Enter or Space clicks them, a drop-down puts the focus
// into its panel and Escape gives it back to the button; Ctrl+Tab and
// Ctrl+PgUp/PgDn step through the pages, Alt+S and F10 open the System menu.
// Screen readers get the same through each button's accessible actions
// (TRibbonAccessible).
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <vector>

#include "widgets/TRibbonDropDown.h"
#include "widgets/TRibbonIcons.h"

class QLabel;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace vantrel {

class TRibbon;
class TRibbonDropDown;

// A large ribbon button: glyph above a caption of up to two lines; a menu
// button adds a small arrow and opens its drop-down when clicked.
class TRibbonButton : public QToolButton {
  Q_OBJECT
 public:
  TRibbonButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
  void SetHint(const QString &title, const QString &note);
  TRibbonDropDown *DropDown() const { return FDropDown; }
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  friend class TRibbonToolBar;
  TRibbonDropDown *FDropDown = nullptr;
};

// The System button at the start of the tab row. It pops up the System menu on
// a mouse press, on Enter, Space or Down when focused, and from its accessible
// action; the pop-up does not run an event loop of its own.
class TRibbonSystemButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TRibbonSystemButton(QWidget *parent);
  void SetSystemMenu(QMenu *menu);
  QMenu *SystemMenu() const { return FMenu; }
  // Opened from the keyboard (or by a screen reader) the menu starts on its
  // first entry, so the arrow keys go on from there.
  void ShowSystemMenu(bool byKeyboard);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QPointer<QMenu> FMenu;
};

// A captioned group of buttons on a page.
class TRibbonToolBar : public QFrame {
  Q_OBJECT
 public:
  TRibbonToolBar(TRibbon *ribbon, const QString &caption, QWidget *parent);
  void SetCaption(const QString &caption);

  TRibbonButton *AddButton(const QString &name, TRibbonGlyph glyph, const QString &text);
  // A menu button with its drop-down.
  TRibbonButton *AddMenuButton(const QString &name, TRibbonGlyph glyph, const QString &text);
  // A check box at the top of a new column; the next button goes under it.
  QCheckBox *AddCheckBox(const QString &name, const QString &text, bool checked);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  TRibbon *FRibbon;
  QHBoxLayout *FItems;
  QVBoxLayout *FPendingColumn = nullptr;  // column of the last check box, waiting for its button
  QLabel *FCaption;
};

class TRibbonPage : public QWidget {
  Q_OBJECT
 public:
  TRibbonPage(TRibbon *ribbon, QWidget *parent);
  TRibbonToolBar *AddToolBar(const QString &name, const QString &caption);

 private:
  TRibbon *FRibbon;
  QHBoxLayout *FBars;
};

class TRibbon : public QWidget {
  Q_OBJECT
 public:
  explicit TRibbon(QWidget *parent = nullptr);

  TRibbonPage *AddPage(const QString &name, const QString &caption);
  void SetPageCaption(int index, const QString &caption);
  QString PageCaption(int index) const;
  int ActivePage() const;
  void SetActivePage(int index);

  TRibbonSystemButton *SystemButton() const { return FSystemButton; }
  void SetSystemMenu(QMenu *menu);

  // Every drop-down of the ribbon, in creation order.
  const std::vector<TRibbonDropDown *> &DropDowns() const { return FDropDowns; }
  void HideDropDowns();

  // Hover rule: the pointer entering a registered button closes every drop-down.
  void RegisterHoverButton(QWidget *button);
  bool IsHoverButton(QWidget *widget) const;
  // The registered button at a global screen position (null when none).
  QWidget *HoverButtonAt(const QPoint &global) const;

 signals:
  void ActivePageChanged(int index);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  friend class TRibbonToolBar;
  void AddDropDown(TRibbonDropDown *dropDown) { FDropDowns.push_back(dropDown); }
  // Ctrl+Tab and friends: the next or previous page, round the end, with the focus on its tab.
  void StepPage(int delta);

  TRibbonSystemButton *FSystemButton;
  QTabBar *FTabs;
  QStackedWidget *FPages;
  std::vector<TRibbonDropDown *> FDropDowns;
  std::vector<QPointer<QWidget>> FHoverButtons;
};

}  // namespace vantrel
