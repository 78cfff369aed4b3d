// The on/off period engine on random record streams: repeated, missing and
// out-of-order times, text where numbers belong, every state value.
#include "FuzzInput.h"
#include "reports/OnOffPeriods.h"

using namespace vantrel;

// Builds a grid of records from the input, runs OnOffPeriods over it and then reads, counts and
// filters the resulting table. Nothing is compared with expected values: the target looks for
// crashes on the way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::TFuzzInput in(data, size);
  const QString minMinutes = in.Text();
  enum { Unused, State, Time, Mileage, Lat, Lng, Geofence, Area, Speed, Cols };
  TResultGrid grid(Cols);
  int64_t time = 1700000000;
  double mileage = 1000;
  while (!in.Empty() && grid.Rows.RowCount() < 5000) {
    // The low two bits of kind choose the state and the higher ones act as switches. Kind 0x35
    // with step 10 gives state 0, moves time back by 10 and mileage down by 1.0, and takes the
    // speed from the input. A step of 0 repeats the previous time.
    const uint8_t kind = in.Byte(), step = in.Byte();
    QStringList row(Cols);
    row[State] = kind % 4 == 0 ? QStringLiteral("1") : kind % 4 == 1 ? QStringLiteral("0") : kind % 4 == 2 ? QString() : QStringLiteral("x");
    time += (kind & 0x10) ? -int64_t(step) : int64_t(step) * 7;
    mileage += (kind & 0x20) ? -step / 10.0 : step / 10.0;
    row[Time] = (kind & 0x40) ? in.Text() : QString::number(time);
    row[Mileage] = (kind & 0x80) ? in.Text() : QString::number(mileage, 'f', 3);
    row[Lat] = QString::number(25 + step / 1000.0);
    row[Lng] = QString::number(55 - step / 1000.0);
    row[Geofence] = (kind & 0x08) ? QStringLiteral("1") : QStringLiteral("0");
    row[Area] = (kind & 0x08) ? QStringLiteral("Yard") : QString();
    row[Speed] = (kind & 0x04) ? in.Text() : QString::number(step);
    grid.Rows.AddRow(row);
  }
  TPeriodColumns cols;
  cols.on = cols.off = State;
  cols.time = Time, cols.mileage = Mileage, cols.lat = Lat, cols.lng = Lng, cols.geofence = Geofence,
  cols.area = Area, cols.speed = Speed;
  TPeriodTable table;
  OnOffPeriods(grid, cols, minMinutes, table);
  for (int r = 0; r < table.RowCount(); ++r)
    for (int c = 0; c < TPeriodTable::ColCount; ++c) table.Cell(c, r);
  for (int i = 1; i <= 9; ++i) table.Total(i);
  CountRisingEdges(table, 7);
  KeepRowsWhere(table, 24, QStringLiteral("1"));
  // RowCount is asked again because the filter may have left fewer rows.
  for (int r = 0; r < table.RowCount(); ++r) table.Cell(7, r), table.Cell(19, r);
  return 0;
}
