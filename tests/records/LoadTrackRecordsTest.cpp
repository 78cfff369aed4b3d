// Reading record files into the record grid: query restrictions, latch across
// rows and folders, geofence marking and the alarm filter.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "records/TrackRecords.h"
#include "storage/Schemas.h"
#include "support/RecordFiles.h"

using namespace vantrel;
using vantrel::test::TStoredRecord;

namespace {

QString Key(QStringView section, QStringView key) {
  return section.toString() + "/" + key.toString();
}

// Status text of a PX740 record with an event code, input 1 and input 2.
QString Px740(const char *event, const char *in1 = "0", const char *in2 = "0") {
  return QStringLiteral("1,%1,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,%2,%3,0,0,0,0,0,0,0").arg(event, in1, in2);
}

class LoadTrackRecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    search.Path = dir.path();
    search.DB = "trk1";
    search.TrType = "5";
    search.SpeedLimit = "100";
    search.VehicleReg = "O'Brien's van";  // a quote in a value must not break the statement
    search.Driver = "Dan";
  }
  void Write(const std::vector<TStoredRecord> &records, const QString &db = "trk1") {
    test::WriteRecords(dir.path() + "/" + db, records);
  }
  std::vector<QString> Column(TField f, bool visibleOnly = true) const {
    std::vector<QString> out;
    const int n = visibleOnly ? grid.DataRowCount() : grid.Rows.RowCount();
    for (int i = 0; i < n; ++i) out.push_back(grid.Rows.Cell(defs.Col(f), visibleOnly ? grid.DataRow(i) : i));
    return out;
  }
  void Load() { LoadTrackRecords(search, defs, grid, fences); }

  QTemporaryDir dir;
  TTrackingSearch search;
  TColumnDefs defs = BuildColumnDefs(TTrackerModel::PX740, Key);
  TResultGrid grid;
  TGeofenceDic fences;
};

TEST_F(LoadTrackRecordsTest, NoRestrictionGivesEveryRecordOldestFirst) {
  // Times compare as numbers: 999 comes before 1000 although it sorts after it as text.
  Write({{1000, Px740("35")}, {999, Px740("35")}, {2000, Px740("35")}});
  Load();
  EXPECT_EQ(Column(TField::time), (std::vector<QString>{"999", "1000", "2000"}));
}

TEST_F(LoadTrackRecordsTest, TimeBoundsAreInclusiveAndSpeedRangeApplies) {
  Write({{100, Px740("35"), "10"}, {200, Px740("35"), "50"}, {300, Px740("35"), "20"}, {400, Px740("35"), "30"}});
  search.TimeAndDateSearch = true;
  search.FromDate = 200;
  search.ToDate = 400;
  Load();
  EXPECT_EQ(Column(TField::time), (std::vector<QString>{"200", "300", "400"}));
  search.SpeedSearch = true;
  search.SpeedFrom = 20;
  search.SpeedTo = 30;
  Load();
  EXPECT_EQ(Column(TField::time), (std::vector<QString>{"300", "400"}));
  search.TimeAndDateSearch = false;
  search.SpeedFrom = 10;
  Load();
  EXPECT_EQ(Column(TField::time), (std::vector<QString>{"100", "300", "400"}));
}

TEST_F(LoadTrackRecordsTest, ExternalPowerLatchRunsAcrossRowsAndFolders) {
  Write({{1, Px740("35")}, {2, Px740("23")}, {3, Px740("45")}, {4, Px740("31")}});
  Write({{5, Px740("45")}, {6, Px740("22")}, {7, Px740("45")}}, "trk2");
  Load();
  search.count = grid.Rows.RowCount();
  search.DB = "trk2";
  Load();
  EXPECT_EQ(Column(TField::extpoweroff), (std::vector<QString>{"0", "1", "1", "1", "1", "0", "0"}));
}

TEST_F(LoadTrackRecordsTest, MissingFileOrTableGivesNoRows) {
  search.DB = "absent";
  Load();
  EXPECT_EQ(grid.Rows.RowCount(), 0);
  search.DB = "../trk1";  // a file name from account data that leaves the folder is refused
  EXPECT_THROW(Load(), EInvalidName);
}

TEST_F(LoadTrackRecordsTest, GeofencesMarkedInListOrderAndEarlierRowsKept) {
  // A: lat 10..20, lng 10..20; B: lat 15..25, lng 15..25 (overlap 15..20).
  fences.insert("a", {"a", "A", "(10,10),(20,10),(20,20),(10,20)"});
  fences.insert("b", {"b", "B", "(15,15),(25,15),(25,25),(15,25)"});
  auto at = [](int64_t t, const char *lat, const char *lng) {
    TStoredRecord r{t, Px740("35")};
    r.lat = lat;
    r.lng = lng;
    return r;
  };
  Write({at(1, "17", "17"), at(2, "12", "12"), at(3, "22", "22"), at(4, "30", "30")});
  Write({at(5, "17", "17")}, "trk2");
  search.Geofences = {"b", "a"};
  Load();
  EXPECT_EQ(Column(TField::area), (std::vector<QString>{"B;A", "A", "B", ""}));
  EXPECT_EQ(Column(TField::geofence), (std::vector<QString>{"1", "1", "1", "0"}));
  search.count = grid.Rows.RowCount();
  search.DB = "trk2";
  search.Geofences = {"a"};
  Load();
  EXPECT_EQ(Column(TField::area), (std::vector<QString>{"B;A", "A", "B", "", "A"}));
}

TEST_F(LoadTrackRecordsTest, PerItemFilterWithValidHidesSouthWestAndPoorFix) {
  auto rec = [](int64_t t, const char *lat, const char *lng, const char *gps = "9") {
    TStoredRecord r{t, QStringLiteral("1,35,%1,20,0,1,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0").arg(gps)};
    r.lat = lat;
    r.lng = lng;
    return r;
  };
  Write({rec(1, "24", "46"), rec(2, "-24", "46"), rec(3, "24", "-46"), rec(4, "24", "46", "0"), rec(5, "24", "46")});
  search.PX740Alarm.VALID = TCheckState::Checked;
  Load();
  EXPECT_EQ(Column(TField::time), (std::vector<QString>{"1", "5"}));
  EXPECT_EQ(grid.Rows.RowCount(), 5);  // hidden, not removed
  // Input 2 unchecked: the column must be "0"; input 1 checked: "1".
  search.PX740Alarm.VALID = TCheckState::Grayed;
  search.PX740Alarm.Input1 = TCheckState::Checked;
  search.PX740Alarm.Input2 = TCheckState::Unchecked;
  Load();
  EXPECT_EQ(Column(TField::time).size(), 5u);
  search.PX740Alarm.Input1 = TCheckState::Unchecked;
  Load();
  EXPECT_EQ(Column(TField::time).size(), 0u);
}

TEST_F(LoadTrackRecordsTest, StreamHandsOutSubSpansLikeSeparateLoads) {
  std::vector<TStoredRecord> records;
  for (int64_t t : {100, 150, 200, 200, 250, 300, 400}) records.push_back({t, Px740(t == 150 ? "23" : "35")});
  Write(records);
  TTrackStream stream(search, 0, 1000);
  struct TSpan {
    int64_t from, to;
    std::vector<QString> times;
  };
  // Shared bounds go into both spans; a span reaching back reads again; gaps are skipped.
  const TSpan spans[] = {{0, 150, {"100", "150"}},
                         {150, 200, {"150", "200", "200"}},
                         {200, 200, {"200", "200"}},
                         {260, 300, {"300"}},
                         {100, 250, {"100", "150", "200", "200", "250"}},
                         {350, 1000, {"400"}},
                         {450, 350, {}},  // reversed: nothing, and the next span must not lose 400
                         {350, 1000, {"400"}},
                         {2000, 3000, {}}};
  for (const TSpan &sp : spans) {
    grid.Reset({}, defs.ColCount());
    stream.Append(sp.from, sp.to, defs, grid, fences);
    EXPECT_EQ(Column(TField::time), sp.times) << sp.from << ".." << sp.to;
    // The latch starts afresh in every span, as in a grid of its own.
    TResultGrid alone;
    TTrackingSearch s = search;
    s.TimeAndDateSearch = true;
    s.FromDate = sp.from;
    s.ToDate = sp.to;
    LoadTrackRecords(s, defs, alone, fences);
    for (int r = 0; r < alone.Rows.RowCount(); ++r) EXPECT_EQ(grid.Rows.Row(r), alone.Rows.Row(r));
  }
}

TEST(AlarmFilter, ConditionsPerModel) {
  struct TCase {
    TTrackerModel model;
    std::vector<std::pair<int, QString>> expected;  // column, condition
  };
  // VALID checked, every other item undecided (undecided items pass any text and add no condition).
  const TCase cases[] = {
      {TTrackerModel::ZR, {{6, "=1"}, {2, "> 0"}, {3, "> 0"}, {20, "> 0"}}},
      {TTrackerModel::PX580, {{6, "=1"}}},
      {TTrackerModel::PX26, {{6, "=1"}, {2, "> 0"}, {3, "> 0"}, {13, "> 0"}}},
      {TTrackerModel::LW452, {{6, "=1"}, {2, "> 0"}, {3, "> 0"}}},
      {TTrackerModel::GB3600, {{6, "=1"}, {2, "> 0"}, {3, "> 0"}}},
  };
  for (const TCase &c : cases) {
    TTrackingSearch s;
    s.SetAlarmState(c.model, 0, TCheckState::Checked);
    const TRowFilter f = AlarmFilter(s, BuildColumnDefs(c.model, Key));
    std::vector<std::pair<int, QString>> got;
    for (const auto &cond : f.Conditions()) got.emplace_back(cond.Column(), cond.Text());
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.model);
  }
}

TEST(AlarmFilter, EachItemTestsItsOwnColumn) {
  TTrackingSearch s;
  for (int k = 0; k < 7; ++k)
    s.SetAlarmState(TTrackerModel::M7, k, k % 2 ? TCheckState::Checked : TCheckState::Unchecked);
  const TRowFilter f = AlarmFilter(s, BuildColumnDefs(TTrackerModel::M7, Key));
  std::vector<std::pair<int, QString>> got;
  for (const auto &cond : f.Conditions()) got.emplace_back(cond.Column(), cond.Text());
  // VALID (signal), input1..3, output1..3; VALID unchecked adds no position conditions.
  EXPECT_EQ(got, (std::vector<std::pair<int, QString>>{
                     {6, "=0"}, {8, "=1"}, {9, "=0"}, {10, "=1"}, {11, "=0"}, {12, "=1"}, {13, "=0"}}));
}

TEST(AlarmFilter, SingleConditionByIndex) {
  TTrackingSearch s;
  s.AlarmsOnly = true;
  const TColumnDefs zr = BuildColumnDefs(TTrackerModel::ZR, Key);
  struct TCase {
    int index, column;
    const char *condition;
  };
  // ZR list: signal, input1, input2, input3, input4, output1, overspeed.
  for (const TCase c : {TCase{0, 6, "=1"}, TCase{3, 9, "=0"}, TCase{10, 13, "=1"}, TCase{13, 19, "=0"}}) {
    s.AlarmOnlyIndex = c.index;
    const TRowFilter f = AlarmFilter(s, zr);
    ASSERT_EQ(f.Conditions().size(), 1u) << c.index;
    EXPECT_EQ(f.Conditions()[0].Column(), c.column);
    EXPECT_EQ(f.Conditions()[0].Text(), c.condition);
  }
  s.AlarmOnlyIndex = 14;  // beyond the list: no condition
  EXPECT_TRUE(AlarmFilter(s, zr).IsEmpty());
}

TEST(Geofences, ParseAndRayCasting) {
  const auto pts = ParseGeofencePoints("(10,10),(20,10),(20,20),(10,20)");
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_DOUBLE_EQ(pts[2].lat, 20);
  EXPECT_TRUE(PointInGeofence(pts, 15, 15));
  EXPECT_FALSE(PointInGeofence(pts, 25, 15));
  EXPECT_FALSE(PointInGeofence(pts, 15, 9.99));
  EXPECT_FALSE(PointInGeofence({}, 15, 15));
}

}  // namespace

// The track query reads a span through the time index, which a stored file
// without it gets on its first read, and gives the same rows, in the same
// order, as a full scan of the table.
TEST_F(LoadTrackRecordsTest, SpanReadThroughTimeIndexGivesTheFullScanRows) {
  std::vector<TStoredRecord> records;
  for (int i = 0; i < 300; ++i) {
    // Out of order, repeated times, and times written as decimals.
    const int64_t t = 1000 + (i * 37) % 120;
    TStoredRecord r{t, Px740("35"), QString::number(i % 90)};
    r.mileage = QString::number(i);
    records.push_back(r);
  }
  Write(records);
  {
    const auto db = TConnection::Sqlite(dir.path() + "/trk1");
    db->Connect(true);
    db->InsertData("update gps_Track set gm_time = gm_time || '.0' where id % 3 = 0");
    EXPECT_EQ(db->ReadDataArray("select count(*) from sqlite_master where name = 'gps_Track_time'", 1)[0], "0");
  }
  struct TCase {
    bool time, speed;
    int64_t from, to;
    int speedFrom, speedTo;
  };
  const TCase cases[] = {
      {true, false, 1010, 1050, 0, 0}, {true, true, 1000, 1119, 20, 60}, {false, false, 0, 0, 0, 0},
      {false, true, 0, 0, 5, 6},       {true, false, 1200, 1300, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << c.speed << " " << c.from << "-" << c.to);
    search.TimeAndDateSearch = c.time;
    search.SpeedSearch = c.speed;
    search.FromDate = c.from;
    search.ToDate = c.to;
    search.SpeedFrom = c.speedFrom;
    search.SpeedTo = c.speedTo;
    Load();
    const auto db = TConnection::Sqlite(dir.path() + "/trk1");
    db->Connect(true);
    QString sql = TrackQuerySql(c.speed, c.time);
    const QString plan = db->ReadAll("EXPLAIN QUERY PLAN " + sql, TrackQueryParams(search)).front().value(3);
    EXPECT_TRUE(plan.contains("USING INDEX gps_Track_time")) << plan.toStdString();
    sql.replace("from gps_Track ", "from gps_Track NOT INDEXED ");
    std::vector<QString> times, mileages;
    for (const QStringList &row : db->ReadAll(sql, TrackQueryParams(search))) {
      times.push_back(row[2]);
      mileages.push_back(row[8]);
    }
    EXPECT_EQ(Column(TField::time, false), times);
    EXPECT_EQ(Column(TField::mileage, false), mileages);
  }
}
