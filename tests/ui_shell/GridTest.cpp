/*
 * Drives a string grid through its own calls and through hand-made mouse and key events, and
 * checks which rows it shows, marks, copies and paints, and in what order it sorts them. Rows are
 * numbered in two ways: Cell, Checked and CheckClicked use the table row, while model indexes use
 * the position among the shown rows, and VisibleRow leads from the second to the first. The two
 * differ as soon as a filter hides a row. Sorting moves the table rows themselves, so a row number
 * taken before a sort may name another row after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <map>
#include <vector>

#include "widgets/TGridHeader.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// A list like the synchronisation list: number, check, vehicle, driver,
// last update, status, id, hours since the last update.
void FillTrackerList(TStringGrid &grid) {
  grid.Reset(8, {"", "", "Vehicle", "Driver", "Last update", "Status", "Id", "Hours"});
  grid.SetCheckBoxes(true);
  grid.SetNumbering(true);
  // Cells are stored as text, numbers included. The hours lie on both sides of the limit 24, and
  // "Ivan Petrov" and "IVANA" differ in case, so the filters have edges to hit.
  const std::vector<QStringList> rows = {
      {"", "", "ABC-100", "Ivan Petrov", "0", "0", "11", "-1"},
      {"", "", "XYZ-7", "Olga", "1700000000", "5", "12", "30"},
      {"", "", "abc-200", "Anna", "1700003600", "1", "13", "23"},
      {"", "", "Truck 4", "IVANA", "1700007200", "0", "14", "24"},
  };
  for (const auto &r : rows) grid.AddRow(r);
}

// Lists the table rows that pass the filter, in shown order, so a test can compare the whole
// selection at once.
std::vector<int> Shown(const TStringGrid &grid) {
  std::vector<int> out;
  for (int i = 0; i < grid.VisibleRowCount(); ++i) out.push_back(grid.VisibleRow(i));
  return out;
}

// The row is a position among the shown rows, not a table row: with rows 0 and 2 shown, modelRow 1
// clicks table row 2. The rectangle is in viewport coordinates, which is why the events go to the
// viewport.
void ClickCell(TStringGrid &grid, int modelRow, int col) {
  const QRect r = grid.visualRect(grid.Model()->index(modelRow, col));
  ASSERT_TRUE(r.isValid());
  const QPointF at = r.center();
  QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(grid.viewport(), &press);
  QApplication::sendEvent(grid.viewport(), &release);
}

// Aims at the middle of the title. The section position already allows for horizontal scrolling,
// so half the width is all that has to be added.
void ClickTitle(TStringGrid &grid, int col) {
  auto *header = grid.horizontalHeader();
  const QPointF at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2.0, header->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(header->viewport(), &press);
  QApplication::sendEvent(header->viewport(), &release);
}

}  // namespace

TEST(Grid, FilterConditionsOfListsAndReports) {
  TStringGrid grid;
  FillTrackerList(grid);
  // The expected rows are table rows. ">=24" compares as numbers and keeps 30 and 24. "*iva*"
  // ignores case and finds both "Ivan Petrov" and "IVANA". In "and of three" the hours leave rows
  // 1, 2 and 3, and the update time then drops row 1.
  struct Case {
    const char *what;
    TRowFilter::TJoin join;
    std::vector<std::pair<int, QString>> conditions;
    std::vector<int> rows;
  } cases[] = {
      {"lost updates", TRowFilter::TJoin::And, {{7, ">=24"}}, {1, 3}},
      {"never updated (stored 0)", TRowFilter::TJoin::And, {{4, "=0"}}, {0}},
      {"search text on driver or vehicle", TRowFilter::TJoin::Or, {{3, "*iva*"}, {2, "*iva*"}}, {0, 3}},
      {"search text, vehicle side", TRowFilter::TJoin::Or, {{3, "*ABC*"}, {2, "*ABC*"}}, {0, 2}},
      {"alarm on", TRowFilter::TJoin::And, {{5, "=1"}}, {2}},
      {"alarm off", TRowFilter::TJoin::And, {{5, "=0"}}, {0, 3}},
      {"any state", TRowFilter::TJoin::And, {{5, "=*"}}, {0, 1, 2, 3}},
      {"positive", TRowFilter::TJoin::And, {{5, "> 0"}}, {1, 2}},
      {"and of three", TRowFilter::TJoin::And, {{5, "=*"}, {7, ">=23"}, {4, ">=1700003600"}}, {2, 3}},
  };
  for (const auto &c : cases) {
    TRowFilter f(c.join);
    for (const auto &[col, text] : c.conditions) f.Add(col, text);
    // A new filter replaces the one before it, so the cases need no clearing in between.
    grid.SetFilter(f);
    EXPECT_EQ(Shown(grid), c.rows) << c.what;
    EXPECT_EQ(grid.model()->rowCount(), static_cast<int>(c.rows.size())) << c.what;
  }
  grid.ClearFilter();
  EXPECT_EQ(grid.model()->rowCount(), 4);
}

TEST(Grid, TitleCheckFollowsEveryRowIncludingFilteredOnes) {
  TStringGrid grid;
  grid.resize(600, 300);
  FillTrackerList(grid);
  grid.SetAllChecked(true);
  EXPECT_TRUE(grid.TitleChecked());

  TRowFilter f;
  f.Add(2, "*abc*");  // rows 0 and 2
  grid.SetFilter(f);
  std::vector<int> clicks;
  QObject::connect(&grid, &TStringGrid::CheckClicked, [&](int row, bool) { clicks.push_back(row); });
  // All marks were set above, so this first click removes one and the second puts it back.
  ClickCell(grid, 1, 1);  // second shown row is table row 2
  EXPECT_EQ(clicks, std::vector<int>{2});
  EXPECT_FALSE(grid.Checked(2));
  EXPECT_TRUE(grid.Checked(0));
  EXPECT_FALSE(grid.TitleChecked());
  ClickCell(grid, 1, 1);
  EXPECT_TRUE(grid.Checked(2));
  EXPECT_TRUE(grid.TitleChecked());

  // The title sets hidden rows too; a hidden unchecked row keeps the title unchecked.
  ClickTitle(grid, 1);
  EXPECT_FALSE(grid.TitleChecked());
  // The title was ticked, so the click clears all four rows, including rows 1 and 3, which the
  // filter hides.
  EXPECT_EQ(grid.CheckedCount(), 0);
  ClickCell(grid, 0, 1);
  ClickCell(grid, 1, 1);
  EXPECT_EQ(grid.CheckedCount(), 2);
  EXPECT_FALSE(grid.TitleChecked()) << "rows 1 and 3 are filtered out and unchecked";
  grid.ClearFilter();
  // SetChecked takes table rows. Together with rows 0 and 2, ticked by the clicks above, these two
  // make all four.
  grid.SetChecked(1, true);
  grid.SetChecked(3, true);
  EXPECT_TRUE(grid.TitleChecked());

  // Marks move with their rows when sorting.
  grid.SetChecked(1, false);
  grid.SortByColumn(2);
  // Sorted by vehicle the rows read ABC-100, abc-200, Truck 4, XYZ-7, so the one unticked mark has
  // to travel from row 1 to row 3.
  for (int r = 0; r < grid.RowCount(); ++r) EXPECT_EQ(grid.Checked(r), grid.Cell(2, r) != "XYZ-7") << r;
  // A click elsewhere than the check column never toggles.
  ClickCell(grid, 0, 2);
  EXPECT_EQ(grid.CheckedCount(), 3);
}

TEST(Grid, HiddenColumnsNumberingHooksAndCopy) {
  TStringGrid grid;
  grid.resize(800, 300);
  FillTrackerList(grid);
  grid.HideColumn(6);
  grid.HideColumn(7);
  grid.SetNumbering(true, 11);  // a page that starts at record 11
  // The display hook gets the stored text, and what it returns is what the grid shows. The colour
  // hook below gets both texts and so can test for "Never".
  grid.SetDisplayTextHook([](int col, int, const QString &raw) {
    return col == 4 && raw == "0" ? QString("Never") : raw;
  });
  // An invalid colour means no colour of its own: the model then gives no foreground for the cell,
  // as row 1 shows.
  grid.SetFontColorHook([](int col, int, const QString &, const QString &shown) {
    return col == 4 && shown == "Never" ? QColor(Qt::red) : QColor();
  });
  EXPECT_EQ(grid.ShownCell(4, 0), "Never");
  EXPECT_EQ(grid.Cell(4, 0), "0") << "hooks leave the stored text alone";
  EXPECT_EQ(grid.Model()->index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_FALSE(grid.Model()->index(1, 4).data(Qt::ForegroundRole).isValid());
  // Numbering starts at 11, so row 3 shows 11 + 3 = 14 although its stored cell is empty.
  EXPECT_EQ(grid.ShownCell(0, 3), "14");

  // Filters read stored texts; numbers stay with their rows.
  TRowFilter f;
  // The condition matches the stored "0" although the cell shows "Never"; a filter on shown texts
  // would find nothing here.
  f.Add(4, "=0");
  grid.SetFilter(f);
  ASSERT_EQ(grid.VisibleRowCount(), 1);
  EXPECT_EQ(grid.Model()->index(0, 0).data().toString(), "11");
  grid.ClearFilter();

  grid.selectAll();
  const QString all = grid.SelectionText();
  // Each copied row ends with a line break, the last one too, so four rows give four.
  EXPECT_EQ(all.count('\n'), 4);
  EXPECT_EQ(all.section('\n', 0, 0), "11\t\tABC-100\tIvan Petrov\tNever\t0") << "hidden columns are not copied";
  grid.clearSelection();
  grid.selectionModel()->select(grid.Model()->index(1, 2), QItemSelectionModel::Select);
  grid.selectionModel()->select(grid.Model()->index(2, 3), QItemSelectionModel::Select);
  // The two chosen cells span rows 1 to 2 and columns 2 to 3. The copy keeps that block's shape,
  // so pasted texts stay in their columns.
  EXPECT_EQ(grid.SelectionText(), "XYZ-7\t\n\tAnna\n") << "unselected cells of the block stay empty";
  grid.setFocus();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(&grid, &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), "XYZ-7\t\n\tAnna\n");

  grid.ShowColumn(6);
  EXPECT_FALSE(grid.ColumnHidden(6));
  grid.Reset(8);
  EXPECT_FALSE(grid.ColumnHidden(7)) << "a reset shows every column";
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_FALSE(grid.FilterActive());
}

TEST(Grid, SortsNumbersAsNumbersAndTextIgnoringCase) {
  TStringGrid grid;
  FillTrackerList(grid);
  grid.SortByColumn(7, Qt::DescendingOrder);
  EXPECT_EQ(grid.Cell(7, 0), "30");
  EXPECT_EQ(grid.Cell(7, 3), "-1");
  // Without an order argument the sort is ascending. Ignoring case puts "abc-200" second; by plain
  // character codes it would come last, after "XYZ-7".
  grid.SortByColumn(2);
  QStringList order;
  for (int r = 0; r < grid.RowCount(); ++r) order << grid.Cell(2, r);
  EXPECT_EQ(order, QStringList({"ABC-100", "abc-200", "Truck 4", "XYZ-7"}));
}

TEST(Grid, TextOrderAndWildcardsAgreeForAsciiAndOtherText) {
  TStringGrid grid;
  grid.Reset(4, {"", "", "Name", "Note"});
  const QStringList names = {"zeta", "ABCDEFGHIJ", QString::fromUtf8("Äpfel"), "abcdefghi", "ab", "abcdefghiJ",
                             QString::fromUtf8("äb"), "abc"};
  for (const QString &n : names) grid.AddRow({"", "", n, n.toUpper()});
  grid.SortByColumn(2);
  QStringList sorted;
  for (int r = 0; r < grid.RowCount(); ++r) sorted << grid.Cell(2, r);
  QStringList expected = names;
  // "ABCDEFGHIJ" and "abcdefghiJ" are equal when case is ignored. The stable sort leaves them in
  // the order they were added, so the grid's own sort must keep equal rows in order as well.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(sorted, expected) << "same order as a case-insensitive text compare, long common prefixes included";

  // "*DEFGHI?" needs one more letter after the i, so "abcdefghi" fails and two names pass. "?b"
  // matches both "ab" and "äb": the question mark stands for a whole letter, though ä takes two
  // bytes in UTF-8.
  struct Case {
    QString pattern;
    int matches;
  } cases[] = {{"*DEFGHI?", 2}, {"ab*", 5}, {"*b", 2}, {QString::fromUtf8("ä*"), 2}, {"?b", 2}, {"*fel", 1}};
  for (const Case &c : cases) {
    TRowFilter f;
    f.Add(2, c.pattern);
    grid.SetFilter(f);
    EXPECT_EQ(grid.VisibleRowCount(), c.matches) << c.pattern.toStdString();
  }
}

// In a right-to-left window the cells keep their alignment, but a text with no
// right-to-left letter (a duration, a time, a number) is laid out left to
// right so that it reads as written; Arabic text stays right to left.
TEST(Grid, RightToLeftCellsLayOutTextsWithoutRightToLeftLettersAsWritten) {
  // A style that notes direction and alignment of each text it is asked to draw and then lets the
  // normal style draw it. What is checked is thus what the painting really received.
  struct TSeen : QProxyStyle {
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
      // visualAlignment turns a logical side into the side on the screen: AlignLeft in a
      // right-to-left item ends up right, while a left-to-right item needs AlignRight itself.
      // Noting the result lets both kinds be compared with one expected side.
      if (element == CE_ItemViewItem)
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option); item && !item->text.isEmpty())
          cells[item->text] = {item->direction, QStyle::visualAlignment(item->direction, item->displayAlignment) &
                                                    (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)};
      QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in Qt. Cells are found by their text, so the texts in
    // this test must differ.
    mutable std::map<QString, std::pair<Qt::LayoutDirection, Qt::Alignment>> cells;
  };
  // setStyle does not take ownership, so the test deletes the style itself at the end.
  auto *style = new TSeen;
  TStringGrid grid;
  grid.setStyle(style);
  grid.setLayoutDirection(Qt::RightToLeft);
  grid.resize(800, 200);
  grid.Reset(4, {"", "a", "b", "c"});
  grid.AddRow({"", "6 H 2 M 0 S", QString::fromUtf8("\u0645\u062d\u0645\u062f 7"), "05/12/2026 04:41:18 AM"});
  grid.Refresh();
  // Grabbing paints the grid without showing it, and the painting fills the record. The picture
  // itself is not needed.
  grid.grab();
  struct TCase {
    QString text;
    Qt::LayoutDirection direction;
  };
  const TCase cases[] = {{"6 H 2 M 0 S", Qt::LeftToRight},
                         {QString::fromUtf8("\u0645\u062d\u0645\u062f 7"), Qt::RightToLeft},
                         {"05/12/2026 04:41:18 AM", Qt::LeftToRight}};
  for (const TCase &c : cases) {
    // A fatal check first, because the lookups below would otherwise add an empty entry for a text
    // that was never drawn.
    ASSERT_TRUE(style->cells.count(c.text)) << c.text.toStdString();
    EXPECT_EQ(style->cells[c.text].first, c.direction) << c.text.toStdString();
    EXPECT_EQ(style->cells[c.text].second, Qt::AlignRight) << c.text.toStdString();  // aligned as the window aligns
  }
  delete style;
}
