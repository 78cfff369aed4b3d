// Replay sources: the path as numbers, the tracking-grid row of a record, speeds and strip numbering.
#include <gtest/gtest.h>

#include "map/ReplayData.h"

namespace vantrel {
namespace {

QString Lang(QStringView section, QStringView key) { return section.toString() + '/' + key.toString(); }

// A source of the given model whose records set the named fields (others empty).
TTrackingReplyObject Source(TTrackerModel model, const QString &ttype,
                            const std::vector<std::map<TField, QString>> &records) {
  TTrackingReplyObject s;
  s.id = "U1", s.VehicleReg = "Van 7", s.Driver = "O'Hara", s.TrType = ttype, s.SpeedLimit = "80";
  s.Defs = BuildColumnDefs(model, Lang);
  auto grid = std::make_shared<TResultGrid>(s.Defs.ColCount());
  for (const auto &fields : records) {
    QStringList cells(s.Defs.ColCount());
    for (const auto &[f, v] : fields) cells[s.Defs.Col(f)] = v;
    grid->Rows.AddRow(cells);
  }
  s.data = grid;
  return s;
}

TEST(ReplayPath, NumbersInRecordOrderWithBadCoordinatesRepeatingTheLastPoint) {
  const auto s = Source(TTrackerModel::ZR, "1",
                        {{{TField::lat, "x"}, {TField::lng, "55.5"}, {TField::speed, "3"}},
                         {{TField::lat, "25,5"}, {TField::lng, "55.5"}},
                         {{TField::lat, "25.25"}, {TField::lng, "55.125"}, {TField::speed, "40"}},
                         {{TField::lat, "91"}, {TField::lng, "55"}, {TField::speed, "7"}}});
  const TReplayPath p = ReplayPath(s);
  // Decimal commas or junk never reach the page as text: rows 0, 1 and 3 repeat a valid point.
  const QJsonArray points{25.25, 55.125, 25.25, 55.125, 25.25, 55.125, 25.25, 55.125};
  EXPECT_EQ(p.points, points);
  EXPECT_EQ(p.speeds, (QJsonArray{3, 0, 40, 7}));
  const auto one = Source(TTrackerModel::ZR, "1", {{{TField::lat, "1.5"}, {TField::lng, "2.5"}}});
  EXPECT_EQ(ReplayPath(one).points, (QJsonArray{1.5, 2.5}));  // a one-point path
  EXPECT_TRUE(ReplayPath(Source(TTrackerModel::ZR, "1", {})).points.isEmpty());
}

TEST(ReplayPath, ReadInPiecesOfAnySizeGivesTheWholePath) {
  std::vector<std::map<TField, QString>> records;
  for (int i = 0; i < 7; ++i)
    records.push_back({{TField::lat, i == 0 || i == 4 ? "bad" : QString::number(10 + i)},
                       {TField::lng, QString::number(20 + i)},
                       {TField::speed, QString::number(i)}});
  const auto s = Source(TTrackerModel::ZR, "1", records);
  const TReplayPath whole = ReplayPath(s);
  ASSERT_EQ(whole.speeds.size(), 7);
  EXPECT_EQ(whole.points[0].toDouble(), 11);  // the first valid point, ahead of it
  EXPECT_EQ(whole.points[8].toDouble(), 13);  // the point before a bad one
  for (const int piece : {1, 2, 3, 7, 100}) {
    TReplayPathReader reader(s);
    TReplayPath read;
    int calls = 1;
    while (reader.Next(piece, read)) ++calls;
    EXPECT_EQ(read.points, whole.points) << piece;
    EXPECT_EQ(read.speeds, whole.speeds) << piece;
    EXPECT_EQ(calls, (7 + piece - 1) / piece) << piece;
  }
}

TEST(ReplaySpeeds, SliderPositions) {
  const struct {
    int position, ms;
    const char *key;
  } cases[] = {{3, 10000, "_low"}, {2, 5000, "_medium"}, {1, 1000, "_high"}, {0, 100, "_highest"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ReplayIntervalMs(c.position), c.ms);
    EXPECT_EQ(ReplaySpeedKey(c.position), c.key);
  }
}

TEST(ReplayRows, CellsFollowTheModelsLayout) {
  const QString on = "common_labels/_on", off = "common_labels/_off";
  const auto zr = Source(TTrackerModel::ZR, "2",
                         {{{TField::time, "1700000000"}, {TField::lat, "25.1"}, {TField::lng, "55.2"},
                           {TField::speed, "33"}, {TField::direction, "90"}, {TField::signal, "1"},
                           {TField::State, "2"}, {TField::power, "3"}, {TField::input1, "1"}, {TField::input2, "0"},
                           {TField::input3, "7"}, {TField::output1, "1"}, {TField::mileage, "12.5"}},
                          {{TField::State, "0"}, {TField::input3, "1"}}});
  TTrackingCells c = ReplayRowCells(zr, 0, {}, Lang);
  EXPECT_EQ(c[2], "O'Hara");
  EXPECT_EQ(c[4], "U1");
  EXPECT_EQ(c[5], "1700000000");
  EXPECT_EQ(c[10], "90 E");
  EXPECT_EQ(c[11], on);
  EXPECT_EQ(c[12], "common_labels/_short");
  EXPECT_EQ(c[13], "common_labels/_low");
  EXPECT_EQ(c[14], on);
  EXPECT_EQ(c[15], off);
  EXPECT_EQ(c[16], "");   // neither "1" nor "0": left as it was
  EXPECT_EQ(c[18], "n/a");  // ZR has no input 5
  EXPECT_EQ(c[19], on);   // ZR's output 1 reads On/Off, other models Off/On
  EXPECT_EQ(c[27], "12.5");
  EXPECT_EQ(c[29], "80");
  c = ReplayRowCells(zr, 1, c, Lang);
  EXPECT_EQ(c[12], "common_labels/_short");  // state 0 leaves the cell alone
  EXPECT_EQ(c[16], on);

  const auto px = Source(TTrackerModel::PX740, "5", {{{TField::output1, "1"}, {TField::State, "23"}}});
  c = ReplayRowCells(px, 0, {}, Lang);
  EXPECT_EQ(c[19], off);
  EXPECT_EQ(c[12], "External Power Off");
}

// Strips keep their numbers; grid rows are found by unit, so deleting strips in
// any order leaves every remaining vehicle writing its own row.
TEST(ReplayStrips, DeletingInAnyOrderKeepsEachRowOnItsUnit) {
  const std::vector<std::vector<int>> orders = {{1, 2}, {2, 1}, {3, 1}, {2, 3, 1}, {1, 3}};
  for (const auto &order : orders) {
    TReplayStrips strips;
    QStringList gridUnits;  // column 4 of the tracking grid's data rows
    for (const QString unit : {"A", "B", "C", "D"}) {
      strips.Add(unit);
      gridUnits << QString();  // OK makes the grid one row longer per strip
    }
    const auto write = [&](int k) {
      const QString unit = *strips.Unit(k);
      int row = TrackingRowIndex(int(gridUnits.size()), [&](int r) { return gridUnits[r - 1]; }, unit);
      if (row < 0) gridUnits << QString(), row = int(gridUnits.size());
      gridUnits[row - 1] = unit;
    };
    for (int k = 1; k <= 4; ++k) write(k);
    for (int k : order) {
      const std::optional<QString> unit = strips.Remove(k);
      ASSERT_TRUE(unit);
      gridUnits.removeAt(gridUnits.indexOf(*unit));
      for (int other = 1; other <= 4; ++other)
        if (strips.Unit(other)) write(other);
      EXPECT_EQ(gridUnits.size(), strips.Count());
      for (int other = 1; other <= 4; ++other)
        if (strips.Unit(other)) {
          EXPECT_EQ(gridUnits.count(*strips.Unit(other)), 1);
        }
    }
    EXPECT_FALSE(strips.Remove(order.front()));  // deleted once only
  }
}

}  // namespace
}  // namespace vantrel
