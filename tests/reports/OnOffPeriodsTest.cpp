// The on/off period engine on hand-made record grids.
#include <gtest/gtest.h>

#include "Units/FunctionsUnit.h"
#include "reports/OnOffPeriods.h"

using namespace vantrel;

namespace {

// Record grid columns of these tests.
enum { cTime = 1, cLat, cLng, cSpeed, cState, cMileage, cGeo, cArea };

// Cells are given as text, as the grid holds them. The defaults let a test state only the time and
// state when speed, mileage and areas do not matter.
struct TRow {
  int64_t time;
  const char *state;
  const char *speed = "0";
  const char *mileage = "0";
  const char *geo = "0";
  const char *area = "";
};

class Periods : public testing::Test {
 protected:
  // Builds the grid afresh, so a test can call Run repeatedly. Nine columns are column 0, left
  // empty, plus the eight of the enum. Both on and off point to the same state column, where "1"
  // is on and "0" is off.
  void Run(const std::vector<TRow> &rows, const char *minMinutes = "0") {
    grid.Reset({}, 9);
    for (const TRow &r : rows)
      grid.Rows.AddRow(
          QStringList{"", QString::number(r.time), "24.1", "46.2", r.speed, r.state, r.mileage, r.geo, r.area});
    cols.on = cols.off = cState;
    cols.time = cTime;
    cols.lat = cLat;
    cols.lng = cLng;
    cols.speed = cSpeed;
    cols.mileage = cMileage;
    cols.geofence = cGeo;
    cols.area = cArea;
    OnOffPeriods(grid, cols, minMinutes, table);
  }
  QString C(int col, int row) const { return table.Cell(col, row); }
  // Totals come in threes of time, distance and count: first for on periods, then off, then both.
  // Total(i) is at index i - 1 of the list, so Totals()[2] is the on count.
  QStringList Totals() const {
    QStringList t;
    for (int i = 1; i <= 9; ++i) t << table.Total(i);
    return t;
  }
  TResultGrid grid;
  TPeriodColumns cols;
  TPeriodTable table;
};

// The table has a title row and one row per record, hence 4. The period is written on the row of
// its first record: 4600 - 1000 = 3600 seconds, 250.25 - 100.5 = 149.75 distance, and (10 + 20 +
// 30) / 3 = 20 average speed.
TEST_F(Periods, AllOnIsOnePeriodFromFirstToLast) {
  Run({{1000, "1", "10", "100.5"}, {1600, "1", "20", "130"}, {4600, "1", "30", "250.25"}});
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(C(0, 1), "1000");
  EXPECT_EQ(C(1, 1), "4600");
  EXPECT_EQ(C(6, 1), "3600");
  EXPECT_EQ(C(7, 1), "1");
  EXPECT_EQ(C(11, 1), "149.75");
  EXPECT_EQ(C(0, 2), "0");
  EXPECT_EQ(C(7, 2), "0");
  EXPECT_EQ(C(19, 1), "0");
  EXPECT_EQ(Totals(),
            (QStringList{"1 H 0 M 0 S", "149.75", "1", "0 H 0 M 0 S", "0", "0", "1 H 0 M 0 S", "149.75", "1"}));
  EXPECT_EQ(C(50, 1), "30");
  EXPECT_EQ(C(52, 1), "20");
}

// Off columns sit 12 after their on counterparts: start 2 and 14, end 3 and 15, length 6 and 18,
// distance 11 and 23. The ending record closes the time and the mileage (12 - 10 = 2), though its
// speed is left out.
TEST_F(Periods, PeriodEndsAtTheFirstRecordOfTheOtherState) {
  // 10:00:00 and 10:00:30 on, 10:05:00 off: 300 seconds; the off period runs to the last record.
  Run({{36000, "1", "5", "10"}, {36030, "1", "7", "11"}, {36300, "0", "0", "12"}, {36400, "0", "0", "12.5"}});
  EXPECT_EQ(C(2, 1), "36000");
  EXPECT_EQ(C(3, 1), "36300");
  EXPECT_EQ(C(6, 1), "300");
  EXPECT_EQ(C(11, 1), "2");
  EXPECT_EQ(C(50, 1), "7");  // the ending record's speed is not the period's
  EXPECT_EQ(C(14, 3), "36300");
  EXPECT_EQ(C(15, 3), "36400");
  EXPECT_EQ(C(18, 3), "100");
  EXPECT_EQ(C(23, 3), "0.5");
  EXPECT_EQ(C(24, 1), "1");
  EXPECT_EQ(C(24, 2), "0");
  EXPECT_EQ(C(24, 3), "1");
}

// The length is divided by 60 without a remainder and must reach the minimum: 299 gives 4, too few
// for 5, while 300 gives 5. A zero-length period passes a minimum of 0. One that fails keeps a "0"
// flag, an empty distance and no share in the totals.
TEST_F(Periods, MinimumMinutesByWholeMinuteDivision) {
  struct TCase {
    int64_t length;
    const char *minutes;
    bool counted;
  };
  for (const TCase c : {TCase{299, "5", false}, TCase{300, "5", true}, TCase{359, "6", false}, TCase{0, "0", true}}) {
    Run({{1000, "0", "0", "0"}, {2000, "1", "0", "10"}, {2000 + c.length, "0", "0", "15"}}, c.minutes);
    EXPECT_EQ(C(7, 2), c.counted ? "1" : "0") << c.length;
    EXPECT_EQ(C(11, 2), c.counted ? "5" : "") << c.length;
    EXPECT_EQ(Totals()[2], c.counted ? "1" : "0") << c.length;
    EXPECT_EQ(Totals()[0], c.counted ? SecondsToHMS(static_cast<double>(c.length)) : "0 H 0 M 0 S");
  }
}

TEST_F(Periods, LastRecordAloneLastsZeroSeconds) {
  Run({{1000, "0"}, {1100, "0"}, {1200, "1"}}, "0");
  EXPECT_EQ(C(1, 3), "1200");
  EXPECT_EQ(C(6, 3), "0");
  EXPECT_EQ(C(7, 3), "1");
  Run({{1000, "0"}, {1100, "0"}, {1200, "1"}}, "1");
  EXPECT_EQ(C(7, 3), "0");
  EXPECT_EQ(table.Total(3), "0");
}

// An area is listed per entry, not per record: Depot is entered at 100 and again at 300, while 400
// merely stays inside. The record at 500 ends the on period, so its Yard belongs to the off period
// alone.
TEST_F(Periods, GeofenceReentryListedTwice) {
  Run({{100, "1", "0", "0", "1", "Depot"},
       {200, "1", "0", "0", "0", ""},
       {300, "1", "0", "0", "1", "Depot"},
       {400, "1", "0", "0", "1", "Depot"},
       {500, "0", "0", "0", "1", "Yard"},
       {600, "0", "0", "0", "1", "Yard"}});
  EXPECT_EQ(C(46, 1), "Depot,Depot");
  EXPECT_EQ(C(47, 1), "2");
  EXPECT_EQ(C(37, 2), "0");
  EXPECT_EQ(C(39, 3), "1");
  EXPECT_EQ(C(39, 4), "0");
  EXPECT_EQ(C(38, 4), "Depot");
  EXPECT_EQ(C(48, 5), "Yard");
  EXPECT_EQ(C(49, 5), "1");
  EXPECT_EQ(C(43, 5), "1");
}

// The mean of 0 and 0.25 is 0.125, exact in binary and so a true tie, which goes to the even 0.12.
// The first mean, 32 / 3, is no tie and rounds to 10.67.
TEST_F(Periods, AverageSpeedRoundsHalfToEven) {
  Run({{100, "1", "10"}, {200, "1", "11"}, {300, "1", "11"}});
  EXPECT_EQ(C(52, 1), "10.67");
  EXPECT_EQ(C(50, 1), "11");
  Run({{100, "1", "0"}, {200, "1", "0.25"}});
  EXPECT_EQ(C(52, 1), "0.12");
}

TEST_F(Periods, HiddenRowsTakeNoPart) {
  // The "0" record is hidden by the grid filter: the on-period runs across it.
  grid.Reset({}, 9);
  Run({{100, "1"}, {200, "0"}, {400, "1"}, {500, "0"}});
  TRowFilter hideOff;
  // Set after Run, which refills the grid, so the periods have to be computed again by hand.
  hideOff.Add(cTime, "<>200");
  grid.Rows.SetFilter(hideOff);
  OnOffPeriods(grid, cols, "0", table);
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(C(3, 1), "500");
  EXPECT_EQ(C(6, 1), "400");
  EXPECT_EQ(table.Total(3), "1");
}

TEST_F(Periods, TitlesAndKeepRowsWhere) {
  Run({{100, "1"}, {200, "1"}, {400, "0"}, {450, "1"}, {500, "0"}}, "1");
  EXPECT_EQ(C(32, 0), "obtlon");
  EXPECT_EQ(C(24, 0), "Status All");
  EXPECT_EQ(C(4, 0), "");
  // Only the on period 100..400 lasts a full minute; 450..500 is 50 seconds and drops out.
  EXPECT_EQ(CountRisingEdges(table, 7), 1);
  EXPECT_EQ(CountRisingEdges(table, 19), 0);  // 400..450 and 500..500 are under a minute
  EXPECT_EQ(table.Total(9), "1");
  // Column 24 flags the start row of a counted period of either state. One row qualifies, and the
  // title row is kept besides it, which makes 2.
  KeepRowsWhere(table, 24, "1");
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ(C(2, 1), "100");
  EXPECT_EQ(C(3, 1), "400");
  EXPECT_EQ(C(0, 0), "ON_From_timestamp");
}

TEST_F(Periods, ValuesOtherThanZeroAndOneLeaveThePeriodOpen) {
  // "1", "", "0": the empty cell neither continues nor ends the period, which then lasts to the last record.
  Run({{100, "1"}, {200, ""}, {300, "0"}});
  EXPECT_EQ(C(3, 1), "300");
  EXPECT_EQ(C(6, 1), "200");
  EXPECT_EQ(C(14, 3), "300");
}

// Hours do not roll over into days, so 86400 shows as 24 H. DateToUnixMidnight drops the time of
// day: 15:30 on 3 January 1970 gives 2 * 86400.
TEST(TimeHelpers, Conversions) {
  EXPECT_EQ(DateTimeToUnixSeconds(EncodeDateTime(1970, 1, 2)), 86400);
  EXPECT_EQ(SecondsToHMS(3725), "1 H 2 M 5 S");
  EXPECT_EQ(SecondsToHMS(86400), "24 H 0 M 0 S");
  EXPECT_EQ(HMSToSeconds(SecondsToHMS(3600)), 3600);
  EXPECT_EQ(DateToUnixMidnight(EncodeDateTime(1970, 1, 3, 15, 30)), 2 * 86400);
}

}  // namespace
