// The shared controls as a screen reader and a keyboard user meet them: tick
// boxes in grids, trees and lists, the grid's keys, combo boxes chosen through
// the accessibility interface, labels that show values, plain windows.
// (tests/accessibility drives the whole program through the real bus.)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/TAccessibility.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Accessibility is a process-wide switch in Qt, so the fixture turns it on for each test and off
// afterwards. Cell and Do are the two steps the tests share: find the interface of one cell, then
// act on it.
class AccessibleControls : public testing::Test {
 protected:
  void SetUp() override {
    // This comes before a test queries its first widget, because Qt keeps the interface it once
    // made for an object and would not replace it later.
    InstallAccessibility();
    QAccessible::setActive(true);
  }
  void TearDown() override { QAccessible::setActive(false); }

  static QAccessibleInterface *Access(QObject *o) { return QAccessible::queryAccessibleInterface(o); }
  // Rows are counted as the view's accessible table counts them. In an expanded tree that is the
  // order of the shown items, so a group is row 0 and its second child row 2. The result is null
  // if the view has no interface or no table.
  static QAccessibleInterface *Cell(QObject *view, int row, int col) {
    QAccessibleInterface *iface = Access(view);
    return iface && iface->tableInterface() ? iface->tableInterface()->cellAt(row, col) : nullptr;
  }
  // Runs an action the way a screen reader does: only if the object offers it.
  static void Do(QAccessibleInterface *iface, const QString &action) {
    // These fatal checks leave only this helper, and the calling test goes on after them. The
    // checks that follow a call must therefore show by themselves whether the action worked.
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr) << iface->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << iface->text(QAccessible::Name).toStdString();
    iface->actionInterface()->doAction(action);
  }
};

TEST_F(AccessibleControls, CheckMarksAreCheckBoxesThatTick) {
  // The grid's check column (bare marks named after their row), a tree's and a list's items.
  TStringGrid grid;
  grid.Reset(4, {"", "", "Vehicle", "Driver"});
  grid.SetCheckBoxes(true);
  grid.SetNumbering(true);
  grid.AddRow({"", "", "ABC-100", "Ivan"});
  grid.AddRow({"", "", "XYZ-7", "Olga"});
  QSignalSpy clicks(&grid, &TStringGrid::CheckClicked);

  QTreeWidget tree;
  auto *group = new QTreeWidgetItem(&tree, {"Vans"});
  // With the automatic tristate flag the group has no mark of its own to set: Qt works it out from
  // the children.
  group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  auto *van = new QTreeWidgetItem(group, {"VAN-1"});
  van->setFlags(van->flags() | Qt::ItemIsUserCheckable);
  // The checkable flag alone gives an item no check box; it appears once a check state is stored.
  van->setCheckState(0, Qt::Unchecked);
  auto *van2 = new QTreeWidgetItem(group, {"VAN-2"});
  van2->setFlags(van2->flags() | Qt::ItemIsUserCheckable);
  van2->setCheckState(0, Qt::Unchecked);
  // Children of a collapsed item have no row in the tree's table, so VAN-2 could not be found at
  // row 2 without this.
  tree.expandAll();

  QListWidget list;
  auto *column = new QListWidgetItem("Speed", &list);
  column->setFlags(column->flags() | Qt::ItemIsUserCheckable);
  column->setCheckState(Qt::Unchecked);

  // One case per kind of view. The ticked function reads the widget's own data and not the
  // accessible state, so the loop sees whether the two agree.
  struct Case {
    const char *what;
    QObject *view;
    int row, col;
    QString name;
    std::function<bool()> ticked;
  } cases[] = {
      {"grid", &grid, 1, TStringGridModel::CheckColumn, "XYZ-7", [&] { return grid.Checked(1); }},
      {"tree", &tree, 2, 0, "VAN-2", [&] { return van2->checkState(0) == Qt::Checked; }},
      {"list", &list, 0, 0, "Speed", [&] { return column->checkState() == Qt::Checked; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QAccessibleInterface *cell = Cell(c.view, c.row, c.col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::CheckBox);
    EXPECT_EQ(cell->text(QAccessible::Name), c.name);
    EXPECT_TRUE(cell->state().checkable);
    EXPECT_FALSE(cell->state().checked);
    Do(cell, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(c.ticked());
    EXPECT_TRUE(cell->state().checked);
    // The second toggle puts each item back to unticked, and the checks after the loop count on
    // that start.
    Do(cell, QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(c.ticked());
  }
  // A click's signal, so the windows react as to a click.
  ASSERT_EQ(clicks.size(), 2);
  // Two toggles in the grid case gave two signals; the first carries table row 1 and its new
  // state, ticked.
  EXPECT_EQ(clicks[0], (QVariantList{1, true}));
  // The grid's title mark ticks every row; the tree's group shows its mixed state.
  QAccessibleInterface *all = Access(&grid)->child(1 + TStringGridModel::CheckColumn);
  // In Qt's accessible tables child 0 is the corner, so the title of column n is child n + 1.
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->role(), QAccessible::CheckBox);
  Do(all, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(grid.CheckedCount(), 2);
  // VAN-2 was left unticked by the loop, so ticking VAN-1 alone makes the group partly checked.
  van->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(Cell(&tree, 0, 0)->state().checkStateMixed);
  EXPECT_EQ(Cell(&tree, 0, 0)->text(QAccessible::Name), "Vans");
  // Plain cells stay cells named by their text.
  EXPECT_EQ(Cell(&grid, 0, 2)->role(), QAccessible::Cell);
  EXPECT_EQ(Cell(&grid, 0, 2)->text(QAccessible::Name), "ABC-100");
}

TEST_F(AccessibleControls, TabLeavesTheGridCtrlTabMovesInItEnterActivatesTheRow) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  // The three widgets are made in this order because Qt's Tab order follows creation and not the
  // layout. The last checks expect the grid between the two edits.
  auto *before = new QLineEdit(&window);
  auto *grid = new TStringGrid(&window);
  auto *after = new QLineEdit(&window);
  for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
    layout->addWidget(w);
  grid->Reset(3, {"A", "B", "C"});
  grid->AddRow({"1", "2", "3"});
  grid->AddRow({"4", "5", "6"});
  QSignalSpy activated(grid, &TStringGrid::RowActivated);
  window.show();
  window.activateWindow();
  // Keyboard focus needs an active window; without it hasFocus would be false whatever the grid
  // does.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  grid->setFocus();
  grid->setCurrentIndex(grid->Model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(grid->currentIndex(), grid->Model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(grid->currentIndex(), grid->Model()->index(0, 0));
  // Down moves from row 0 to row 1, so the activation that Return causes must carry row 1.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 1);
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
  // The Tab above moved the focus to the edit after the grid, so the grid takes it back before the
  // backward step is tried.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(before->hasFocus());
}

TEST_F(AccessibleControls, ComboBoxTakesAChoiceMadeOnItsList) {
  QComboBox combo;
  combo.addItems({"Historical", "On/Off", "Idling"});
  // Qt sends activated for a user's choice and not for setCurrentIndex. The signal thus tells a
  // real choice from a mere change of index.
  QSignalSpy activated(&combo, &QComboBox::activated);
  QAccessibleInterface *iface = Access(&combo);
  ASSERT_NE(iface, nullptr);
  QAccessibleInterface *list = iface->child(0);
  ASSERT_NE(list, nullptr);
  // Entries count from 0, so child 2 is "Idling", the third text added.
  QAccessibleInterface *entry = list->child(2);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(QAccessible::Name), "Idling");
  Do(entry, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(combo.currentIndex(), 2);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 2);
  // Arrows in the open list leave the choice to Return.
  combo.showPopup();
  // Up moves the highlight in the open list away from entry 2, and the combo box must still report
  // 2.
  QTest::keyClick(combo.view(), Qt::Key_Up);
  EXPECT_EQ(combo.currentIndex(), 2);
  combo.hidePopup();
}

TEST_F(AccessibleControls, LabelsSayTheirValueAndPlainWindowsAreWindows) {
  // The read field is the name expected from caption and text. " 12 " loses its blanks and gets
  // the caption in front. "Zoom: 150" already begins with its caption, so the caption is not said
  // twice. If one of the two is empty, the other stands alone.
  struct Case {
    QString caption, text, read;
  } cases[] = {
      {"Pages", " 12 ", "Pages: 12"},
      {"Zoom", "Zoom: 150", "Zoom: 150"},
      {"", "View 1 - 10 of 8540", "View 1 - 10 of 8540"},
      {"Page", "", "Page"},
  };
  for (const Case &c : cases) {
    QLabel label(c.text);
    label.setAccessibleName(c.caption);
    EXPECT_EQ(Access(&label)->text(QAccessible::Name), c.read) << c.text.toStdString();
  }
  QLabel changing;
  changing.setAccessibleName("Pages");
  changing.setText("3");
  // The interface is fetched before the text changes to 4, so the name has to be worked out at
  // each reading. A name stored on the first query would still say 3.
  QAccessibleInterface *iface = Access(&changing);
  changing.setText("4");
  EXPECT_EQ(iface->text(QAccessible::Name), "Pages: 4");

  // The parent is declared before its children on purpose: they are destroyed first and take
  // themselves off its list. In the other order the parent would delete objects that live on the
  // stack.
  QWidget parent;
  // The window flag makes this a window of its own although it has a parent; the widget below has
  // the parent but not the flag.
  QWidget window(&parent, Qt::Window);
  QWidget inner(&parent);
  EXPECT_EQ(Access(&window)->role(), QAccessible::Window);
  EXPECT_NE(Access(&inner)->role(), QAccessible::Window);
  // Made without a parent (read then, as naming it does) and placed later: no longer a window.
  QWidget placed;
  placed.setAccessibleName("Group");
  QAccessibleInterface *before = Access(&placed);
  // Setting a parent without flags turns a top-level widget into a plain child. The cached
  // interface stays the same object, so its role must follow the widget's present state.
  placed.setParent(&parent);
  EXPECT_EQ(Access(&placed), before);
  EXPECT_NE(before->role(), QAccessible::Window);
}

}  // namespace
