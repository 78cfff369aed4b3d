// The grid component on a million rows: how long each step the user can
// trigger keeps the user-interface thread busy. Goal: the view steps (show,
// scroll, repaint, filter, check all) well under 50 ms; sorting is a one-off
// with a wait cursor.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>

#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Runs step once, then handles the events it left pending, so layout and painting that were only
// queued still count towards the milliseconds returned.
template <typename F>
double Ms(F &&step) {
  QElapsedTimer t;
  t.start();
  step();
  QApplication::processEvents();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? atoi(argv[1]) : 1000000;

  auto table = std::make_shared<TTextTable>(8);
  table->Reserve(rows);
  // Started after Reserve, so the fill figure covers building the cell texts and adding rows, but
  // not the reservation.
  QElapsedTimer fill;
  fill.start();
  std::string vehicle, driver, time, hours, id;
  for (int r = 0; r < rows; ++r) {
    // Widened to 64 bits because r * 7919 leaves the int range from r = 271182. With a million
    // rows each number occurs once, but scattered (row 1 gets 7919, row 127 gets 5713), so the
    // text sort has real work.
    vehicle = "TRK-" + std::to_string(int64_t(r) * 7919 % rows);
    driver = "Driver " + std::to_string(r % 997);
    time = std::to_string(1700000000 + r * 30);
    hours = std::to_string(r % 72);
    id = std::to_string(r);
    const std::string_view cells[] = {"", "", vehicle, driver, time, r % 3 ? "0" : "1", id, hours};
    table->AddRow(cells, 8);
  }
  std::printf("fill %d rows: %.0f ms, %.1f MB\n", rows, fill.nsecsElapsed() / 1e6, table->MemoryBytes() / 1048576.0);

  TStringGrid grid;
  grid.resize(1000, 700);
  grid.show();
  grid.SetCheckBoxes(true);
  grid.SetNumbering(true);
  grid.SetColumnTitles({"", "", "Vehicle", "Driver", "Last update", "Status", "Id", "Hours"});
  grid.SetDisplayTextHook([](int col, int, const QString &raw) { return col == 5 ? (raw == "1" ? "On" : "Off") : raw; });
  std::printf("show table:        %7.1f ms\n", Ms([&] { grid.SetTable(table); grid.viewport()->repaint(); }));
  std::printf("scroll to bottom:  %7.1f ms\n", Ms([&] { grid.scrollToBottom(); grid.viewport()->repaint(); }));
  std::printf("scroll to middle:  %7.1f ms\n", Ms([&] {
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    grid.viewport()->repaint();
  }));
  std::printf("auto-size columns: %7.1f ms\n", Ms([&] { grid.AutoSizeColumns(); }));
  // Vehicle cells never contain "iver 12", so the driver column decides: r % 997 of 12 or 120 to
  // 129, which is 11 * 1003 = 11033 rows of a million.
  TRowFilter quick(TRowFilter::TJoin::Or);
  quick.Add(3, "*iver 12*");
  quick.Add(2, "*iver 12*");
  double ms = Ms([&] { grid.SetFilter(quick); grid.viewport()->repaint(); });
  std::printf("quick filter (or): %7.1f ms -> %d rows\n", ms, grid.VisibleRowCount());
  // A row meets both conditions when r is a multiple of 3 and r % 72 is at least 24. That is 16 of
  // every 72 rows, 222222 of a million.
  TRowFilter lost;
  lost.Add(7, ">=24");
  lost.Add(5, "=1");
  ms = Ms([&] { grid.SetFilter(lost); grid.viewport()->repaint(); });
  std::printf("filter (and):      %7.1f ms -> %d rows\n", ms, grid.VisibleRowCount());
  std::printf("check all:         %7.1f ms\n", Ms([&] { grid.ToggleTitleChecked(); grid.viewport()->repaint(); }));
  std::printf("clear filter:      %7.1f ms\n", Ms([&] { grid.ClearFilter(); grid.viewport()->repaint(); }));
  std::printf("select+copy 1000:  %7.1f ms\n", Ms([&] {
    grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 0), grid.model()->index(999, 7)),
                                  QItemSelectionModel::Select);
    grid.CopySelection();
  }));
  std::printf("sort text column:  %7.1f ms\n", Ms([&] { grid.SortByColumn(2); grid.viewport()->repaint(); }));
  // The times rise with the row number, so descending order has to reverse the whole table.
  std::printf("sort number column:%7.1f ms\n", Ms([&] { grid.SortByColumn(4, Qt::DescendingOrder); grid.viewport()->repaint(); }));
  return 0;
}
