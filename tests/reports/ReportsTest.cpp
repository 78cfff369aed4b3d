// Historical and on/off reports over small account folders: segments, rows,
// summaries, fuel and cost, validity of ZR records, concatenated data folders.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

#include "records/TrackerModels.h"
#include "reports/Reports.h"
#include "support/RecordFiles.h"

using namespace vantrel;
using vantrel::test::TStoredRecord;

namespace {

QString Key(QStringView section, QStringView key) {
  return section.toString() + "/" + key.toString();
}

int64_t At(int day, int hour, int minute = 0, int second = 0) {
  return DateTimeToUnixSeconds(EncodeDateTime(2026, 3, day, hour, minute, second));
}

// PX740 status text with an event code and output 1.
QString Px740(const char *out1 = "0") {
  return QStringLiteral("1,35,9,20,0,1,0,0,0,%1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").arg(out1);
}
TStoredRecord Rec(int64_t t, const QString &speed, const QString &mileage, const QString &data = Px740()) {
  TStoredRecord r;
  r.time = t;
  r.speed = speed;
  r.mileage = mileage;
  r.data = data;
  return r;
}

struct TSegCase {
  const char *name;
  QString split;
  TDateTime from, to;
  int zone;  // seconds
  std::vector<TSegment> expected;
};

TEST(ReportSegments, BoundsAndHeaders) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto d = [](int y, int m, int day, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime(y, m, day, h, mi, s);
  };
  // Record time of a local wall-clock time in a zone.
  const auto u = [&](int zone, int y, int m, int day, int h = 0, int mi = 0, int s = 0) {
    return DateTimeToUnixSeconds(d(y, m, day, h, mi, s)) - zone;
  };
  const int plus4 = 4 * 3600, minus5 = -5 * 3600;
  std::vector<TSegCase> cases = {
      {"within a day",
       "d",
       d(2026, 3, 1, 8),
       d(2026, 3, 1, 12),
       0,
       {{u(0, 2026, 3, 1, 8), u(0, 2026, 3, 1, 12), "01/03/2026"}}},
      {"continuous", "", d(2025, 12, 15), d(2026, 2, 10), 0, {{u(0, 2025, 12, 15), u(0, 2026, 2, 10), ""}}},
      {"continuous, from = to",
       "",
       d(2026, 3, 1, 9),
       d(2026, 3, 1, 9),
       0,
       {{u(0, 2026, 3, 1, 9), u(0, 2026, 3, 1, 9), ""}}},
      {"daily, from = to at midnight", "d", d(2026, 3, 1), d(2026, 3, 1), 0, {}},
      {"daily, from = to at noon", "d", d(2026, 3, 1, 12), d(2026, 3, 1, 12), plus4, {}},
  };
  // The same wall-clock spans in every zone: bounds at the zone's local midnights.
  for (const int z : {0, plus4, minus5}) {
    const std::vector<TSegCase> zoned = {
        {"to at midnight",
         "d",
         d(2026, 11, 21),
         d(2026, 11, 23),
         z,
         {{u(z, 2026, 11, 21), u(z, 2026, 11, 22), "21/11/2026"},
          {u(z, 2026, 11, 22), u(z, 2026, 11, 23), "22/11/2026"}}},
        {"one second past",
         "d",
         d(2026, 3, 1),
         d(2026, 3, 3, 0, 0, 1),
         z,
         {{u(z, 2026, 3, 1), u(z, 2026, 3, 2), "01/03/2026"},
          {u(z, 2026, 3, 2), u(z, 2026, 3, 3), "02/03/2026"},
          {u(z, 2026, 3, 3), u(z, 2026, 3, 3, 0, 0, 1), "03/03/2026"}}},
        {"noon to midnight",
         "d",
         d(2026, 11, 21, 12),
         d(2026, 11, 22),
         z,
         {{u(z, 2026, 11, 21, 12), u(z, 2026, 11, 22), "21/11/2026"}}},
        {"evening to morning (one whole 24-hour period)",
         "d",
         d(2026, 3, 1, 20),
         d(2026, 3, 3, 8),
         z,
         {{u(z, 2026, 3, 1, 20), u(z, 2026, 3, 2), "01/03/2026"},
          {u(z, 2026, 3, 2), u(z, 2026, 3, 3, 8), "02/03/2026"}}},
        {"months",
         "m",
         d(2025, 12, 15),
         d(2026, 2, 10),
         z,
         {{u(z, 2025, 12, 15), u(z, 2026, 1, 1), "December"},
          {u(z, 2026, 1, 1), u(z, 2026, 2, 1), "January"},
          {u(z, 2026, 2, 1), u(z, 2026, 2, 10), "February"}}},
    };
    cases.insert(cases.end(), zoned.begin(), zoned.end());
  }
  for (const TSegCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", zone " + std::to_string(c.zone));
    const auto got = ReportSegments(c.split, c.from, c.to, c.zone);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, c.expected[i].from) << i;
      EXPECT_EQ(got[i].to, c.expected[i].to) << i;
      EXPECT_EQ(got[i].header, c.expected[i].header) << i;
    }
  }
  // Month headers are named in the program's locale, whatever the machine's.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReportSegments("m", d(2025, 12, 15), d(2025, 12, 20), 0)[0].header, QStringLiteral("Dezember"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(ReportSegments, ReversedSpanIsRefused) {
  const TDateTime from = EncodeDateTime(2026, 3, 5, 12), to = EncodeDateTime(2026, 3, 5, 11, 59, 59);
  for (const char *split : {"", "d", "m"}) {
    SCOPED_TRACE(split);
    EXPECT_THROW(ReportSegments(split, from, to, 0), std::invalid_argument);
    EXPECT_THROW(ReportSegments(split, EncodeDateTime(2026, 3, 5), EncodeDateTime(2026, 1, 20), 3600),
                 std::invalid_argument);
  }
}

TEST(ReportSegments, SplitSpansBeyondAHundredYearsAreRefusedNamingTheLimit) {
  struct TCase {
    const char *split;
    TDateTime from, to;
    const char *problem;  // empty: allowed
  } cases[] = {
      {"d", EncodeDateTime(2000, 1, 1), EncodeDateTime(2100, 1, 1), ""},
      {"d", EncodeDateTime(2000, 1, 1), EncodeDateTime(2100, 1, 1, 0, 0, 1),
       "A daily report covers at most 100 years; 2000-01-01 to 2100-01-01 is longer."},
      {"m", EncodeDateTime(1950, 6, 1, 12), EncodeDateTime(2050, 6, 1, 12), ""},
      {"d", EncodeDateTime(1, 1, 1), EncodeDateTime(9999, 12, 31, 23, 59, 59),
       "A daily report covers at most 100 years; 0001-01-01 to 9999-12-31 is longer."},
      {"m", EncodeDateTime(26, 3, 1), EncodeDateTime(2026, 3, 1),
       "A monthly report covers at most 100 years; 0026-03-01 to 2026-03-01 is longer."},
      {"", EncodeDateTime(1, 1, 1), EncodeDateTime(9999, 12, 31), ""},  // one segment whatever the span
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.split) + " " + c.problem);
    EXPECT_EQ(SplitSpanProblem(c.split, c.from, c.to), QString::fromUtf8(c.problem));
    if (*c.problem) {
      try {
        ReportSegments(c.split, c.from, c.to, 0);
        ADD_FAILURE() << "segments made";
      } catch (const std::invalid_argument &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.problem));
      }
    } else {
      EXPECT_FALSE(ReportSegments(c.split, c.from, c.to, 0).empty());
    }
  }
}

TEST(PlainDecimal, DigitsWithoutAnExponent) {
  const std::pair<double, const char *> cases[] = {
      {75, "75"},
      {12.5, "12.5"},
      {0.1 + 0.2, "0.3"},
      {0.00072, "0.00072"},
      {7.2e-05, "0.000072"},
      {-1.5e-7, "-0.00000015"},
      {1e20, "100000000000000000000"},
      {1.23456789012345e15, "1234567890123450"},
      {0, "0"},
  };
  for (const auto &[value, text] : cases) EXPECT_EQ(PlainDecimal(value).toStdString(), text) << value;
}

class ReportsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folderA.isValid() && folderB.isValid());
    source.AccountDb = "acc1";
    source.Lang = Key;
    source.DataFolders = {folderA.path()};
    vehicle = {"t1", "u1", "V1", "D1", "5"};
    choices.TypePosition = 1;  // PX740
    choices.ReportIndex = 1;   // running/parking
    choices.FromPicker = EncodeDateTime(2026, 3, 1);
    choices.ToPicker = EncodeDateTime(2026, 3, 2);
  }
  // The tracker in a data folder with its records.
  void Tracker(const QTemporaryDir &folder, const std::vector<TStoredRecord> &records, const QString &ttype = "5") {
    const QString account = test::WriteAccountFolder(folder.path(), "acc1",
                                                     {{"t1", "u1", "V1", "D1", ttype, "trk_t1", "100", "0", "", ""}});
    test::WriteRecords(account + "/trk_t1", records);
    if (source.InfoPath.isEmpty()) source.InfoPath = account + "/info";
  }
  QStringList MainRow(const TReportTab &tab, int i) const { return tab.Main.Rows.Row(tab.Main.DataRow(i)); }
  QStringList SummaryColumn(const TReportTab &tab, int c) const {
    QStringList out;
    for (int r = 1; r <= 11; ++r) out << tab.Summary[static_cast<size_t>(r)][c];
    return out;
  }

  QTemporaryDir folderA, folderB;
  TReportSource source;
  TReportChoices choices;
  TVehicleRec vehicle;
};

TEST_F(ReportsTest, RunningRowsWithFuelAndCost) {
  Tracker(folderA, {Rec(At(1, 8), "50", "100"), Rec(At(1, 8, 10), "50", "250"), Rec(At(1, 8, 20), "0", "250"),
                    Rec(At(1, 8, 30), "0", "250")});
  choices.UsedFuelLKM = 0.5;
  choices.LiterPrice = 2;
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  ASSERT_EQ(tab.Main.DataRowCount(), 2);
  const QStringList on = MainRow(tab, 0), off = MainRow(tab, 1);
  EXPECT_EQ(on.mid(0, 8), (QStringList{"1", "gprs_labels/running", QString::number(At(1, 8)),
                                       QString::number(At(1, 8, 20)), "1200", "150", "75", "150"}));
  EXPECT_EQ(on.mid(10, 2), (QStringList{"50", "50"}));
  EXPECT_EQ(on.mid(20, 2), (QStringList{"1200", "1"}));
  EXPECT_EQ(off.mid(0, 8), (QStringList{"2", "gprs_labels/parking", QString::number(At(1, 8, 20)),
                                        QString::number(At(1, 8, 30)), "600", "0", "0", "0"}));
  EXPECT_EQ(off[21], "2");
  EXPECT_EQ(SummaryColumn(tab, 1), (QStringList{"0 H 20 M 0 S", "150", "1", "0 H 10 M 0 S", "0", "1", "0 H 30 M 0 S",
                                                "150", "2", "75", "150"}));
  EXPECT_EQ(tab.Summary[1][0], "gprs_labels/running | gprs_labels/time");
  EXPECT_EQ(tab.Summary[10][0], "gprs_labels/ad1");
  EXPECT_EQ(tab.Info[6], (QStringList{"common_labels/_records", "2"}));
  EXPECT_EQ(tab.Info[1][1], "01/03/2026");
  EXPECT_EQ(tab.Info[5][1], "5");
  EXPECT_EQ(tab.FilterItems, (QStringList{"*", "gprs_labels/running", "gprs_labels/parking"}));
}

TEST_F(ReportsTest, DailySegmentsWithAnEmptyDayAndMinimumMinutes) {
  choices.ToPicker = EncodeDateTime(2026, 3, 3);
  choices.Split = "d";
  choices.MinMinutes = "5";
  // Day 1: 299 s running (not counted) then parking; day 2: nothing.
  Tracker(folderA, {Rec(At(1, 9), "40", "10"), Rec(At(1, 9, 4, 59), "0", "12"), Rec(At(1, 10), "0", "12")});
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  ASSERT_EQ(tab.Summary[0].size(), 3);
  EXPECT_EQ(tab.Summary[0][1], "01/03/2026");
  EXPECT_EQ(tab.Summary[0][2], "02/03/2026");
  EXPECT_EQ(SummaryColumn(tab, 1),
            (QStringList{"0 H 0 M 0 S", "0", "0", "0 H 55 M 1 S", "0", "1", "0 H 55 M 1 S", "0", "1", "0", "0"}));
  EXPECT_EQ(SummaryColumn(tab, 2),
            (QStringList{"0 H 0 M 0 S", "0", "0", "0 H 0 M 0 S", "0", "0", "0 H 0 M 0 S", "0", "0", "0", "0"}));
  ASSERT_EQ(tab.Main.DataRowCount(), 1);
  EXPECT_EQ(MainRow(tab, 0)[1], "gprs_labels/parking");
}

TEST_F(ReportsTest, RecordAtMidnightBelongsToBothDaysAndFoldersFollowEachOther) {
  choices.ToPicker = EncodeDateTime(2026, 3, 3);
  choices.Split = "d";
  Tracker(folderA, {Rec(At(1, 23), "0", "10"), Rec(At(2, 0), "50", "10")});
  Tracker(folderB, {Rec(At(2, 1), "0", "60")});
  source.DataFolders = {folderA.path(), folderB.path()};
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  // Day 1: parking 23:00-00:00, then the midnight record alone (0 s). Day 2: running from midnight to 01:00.
  EXPECT_EQ(SummaryColumn(tab, 1).mid(0, 6), (QStringList{"0 H 0 M 0 S", "0", "1", "1 H 0 M 0 S", "0", "1"}));
  EXPECT_EQ(SummaryColumn(tab, 2).mid(0, 6), (QStringList{"1 H 0 M 0 S", "50", "1", "0 H 0 M 0 S", "0", "1"}));
  ASSERT_EQ(tab.Main.DataRowCount(), 4);
  EXPECT_EQ(MainRow(tab, 2)[2], QString::number(At(2, 0)));
  EXPECT_EQ(MainRow(tab, 2)[3], QString::number(At(2, 1)));
}

TEST_F(ReportsTest, DayColumnsCoverTheirLocalDayInEveryZone) {
  choices.FromPicker = EncodeDateTime(2026, 11, 21);
  choices.ToPicker = EncodeDateTime(2026, 11, 23);
  choices.Split = "d";
  for (const int zone : {0, 4 * 3600, -5 * 3600}) {
    SCOPED_TRACE(zone);
    QTemporaryDir folder;
    source.InfoPath.clear();
    source.DataFolders = {folder.path()};
    choices.TimeZone = zone;
    // Records at the same wall-clock times in every zone: parked from 22:00 on the
    // 21st, running 02:00 to 03:00 on the 22nd, parked to 23:00.
    const auto local = [&](int day, int hour) {
      return DateTimeToUnixSeconds(EncodeDateTime(2026, 11, day, hour)) - zone;
    };
    Tracker(folder, {Rec(local(21, 22), "0", "5"), Rec(local(22, 0), "0", "5"), Rec(local(22, 2), "50", "5"),
                     Rec(local(22, 3), "0", "55"), Rec(local(22, 23), "0", "55")});
    const TReportTab tab = OnOffReport(vehicle, choices, source);
    ASSERT_EQ(tab.Summary[0].size(), 3);
    EXPECT_EQ(tab.Summary[0][1], "21/11/2026");
    EXPECT_EQ(tab.Summary[0][2], "22/11/2026");
    EXPECT_EQ(SummaryColumn(tab, 1).mid(0, 6), (QStringList{"0 H 0 M 0 S", "0", "0", "2 H 0 M 0 S", "0", "1"}));
    EXPECT_EQ(SummaryColumn(tab, 2).mid(0, 6), (QStringList{"1 H 0 M 0 S", "50", "1", "22 H 0 M 0 S", "0", "2"}));
    ASSERT_EQ(tab.Main.DataRowCount(), 4);
    EXPECT_EQ(MainRow(tab, 0)[3], QString::number(local(22, 0)));  // the first day's parking ends at its midnight
  }
}

TEST_F(ReportsTest, ShortDailySpans) {
  struct TCase {
    const char *name;
    TDateTime from, to;
    QStringList headers;  // row 0 from column 1
    QString parkingTime;  // the first column's
  };
  const TCase cases[] = {
      {"noon to midnight", EncodeDateTime(2026, 3, 1, 12), EncodeDateTime(2026, 3, 2), {"01/03/2026"}, "12 H 0 M 0 S"},
      {"one second past midnight",
       EncodeDateTime(2026, 3, 1, 12),
       EncodeDateTime(2026, 3, 2, 0, 0, 1),
       {"01/03/2026"},
       "12 H 0 M 1 S"},
      {"inside a day", EncodeDateTime(2026, 3, 1, 12), EncodeDateTime(2026, 3, 1, 15), {"01/03/2026"}, "3 H 0 M 0 S"},
      {"from = to", EncodeDateTime(2026, 3, 1, 12), EncodeDateTime(2026, 3, 1, 12), {}, ""},
  };
  std::vector<TStoredRecord> parked;
  for (int h = 0; h < 24; ++h) parked.push_back(Rec(At(1, h), "0", "0"));
  parked.push_back(Rec(At(2, 0), "0", "0"));
  parked.push_back(Rec(At(2, 0, 0, 1), "0", "0"));
  Tracker(folderA, parked);
  choices.Split = "d";
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    choices.FromPicker = c.from;
    choices.ToPicker = c.to;
    const TReportTab tab = OnOffReport(vehicle, choices, source);
    ASSERT_EQ(tab.Summary.size(), 12u);
    EXPECT_EQ(tab.Summary[0].mid(1), c.headers);
    for (int r = 1; r <= 11; ++r) EXPECT_FALSE(tab.Summary[static_cast<size_t>(r)][0].isEmpty()) << r;
    if (c.headers.isEmpty()) {
      EXPECT_EQ(tab.Main.DataRowCount(), 0);
      EXPECT_EQ(tab.Info[6][1], "0");
    } else {
      EXPECT_EQ(tab.Summary[4][1], c.parkingTime);
    }
  }
}

TEST_F(ReportsTest, ReversedSpanIsRefused) {
  Tracker(folderA, {Rec(At(1, 9), "0", "0")});
  choices.FromPicker = EncodeDateTime(2026, 3, 2);
  choices.ToPicker = EncodeDateTime(2026, 3, 1);
  for (const char *split : {"", "d", "m"}) {
    choices.Split = split;
    EXPECT_THROW(OnOffReport(vehicle, choices, source), std::invalid_argument) << split;
  }
  TTrackingSearch criteria;
  EXPECT_THROW(HistoricalReport(vehicle, choices, source, criteria), std::invalid_argument);
  choices.TimeAndDateSearch = false;  // the pickers are not searched by: nothing to refuse
  EXPECT_EQ(HistoricalReport(vehicle, choices, source, criteria).Records->DataRowCount(), 1);
}

// Distance d run n times: fuel and cost cells of the on-rows and the segment totals.
TEST_F(ReportsTest, FuelAndCostArePlainDecimalsAndTotalsAddTheShownCells) {
  struct TCase {
    int thousandths;  // distance of each running period
    int periods;
    double fuelRate, price;
    const char *fuel, *cost, *fuelTotal, *costTotal;
  };
  const TCase cases[] = {
      {150000, 1, 0.5, 2, "75", "150", "75", "150"},
      {9, 1, 0.08, 0.1, "0.00072", "0.000072", "0.00072", "0.000072"},
      {1, 1, 0.05, 0.1, "0.00005", "0.000005", "0.00005", "0.000005"},
      {1, 3, 0.00001, 1, "0.00000001", "0.00000001", "0.00000003", "0.00000003"},
      {300, 28, 0.1, 1, "0.03", "0.03", "0.84", "0.84"},
      {271, 38, 0.7, 2, "0.1897", "0.3794", "7.2086", "14.4172"},
      {333, 31, 0.07, 10, "0.02331", "0.2331", "0.72261", "7.2261"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.thousandths) + " x " + std::to_string(c.periods));
    QTemporaryDir folder;
    source.InfoPath.clear();
    source.DataFolders = {folder.path()};
    choices.UsedFuelLKM = c.fuelRate;
    choices.LiterPrice = c.price;
    // Running 10 minutes, parked 10 minutes, again and again.
    std::vector<TStoredRecord> records;
    for (int i = 0; i < c.periods; ++i) {
      const QString before = QString::number(i * c.thousandths / 1000.0, 'f', 3),
                    after = QString::number((i + 1) * c.thousandths / 1000.0, 'f', 3);
      records.push_back(Rec(At(1, 8) + i * 1200, "50", before));
      records.push_back(Rec(At(1, 8) + i * 1200 + 600, "0", after));
    }
    Tracker(folder, records);
    const TReportTab tab = OnOffReport(vehicle, choices, source);
    int on = 0;
    for (int i = 0; i < tab.Main.DataRowCount(); ++i) {
      const QStringList row = MainRow(tab, i);
      if (row[21] != "1") continue;
      ++on;
      EXPECT_EQ(row[6].toStdString(), c.fuel) << i;
      EXPECT_EQ(row[7].toStdString(), c.cost) << i;
    }
    EXPECT_EQ(on, c.periods);
    EXPECT_EQ(tab.Summary[10][1].toStdString(), c.fuelTotal);
    EXPECT_EQ(tab.Summary[11][1].toStdString(), c.costTotal);
  }
}

TEST_F(ReportsTest, OutputOneIsReportedUnderTheOffName) {
  choices.ReportIndex = 8;  // PX740: output 1
  Tracker(folderA, {Rec(At(1, 9), "0", "0", Px740("1")), Rec(At(1, 10), "0", "0", Px740("1"))});
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  ASSERT_EQ(tab.Main.DataRowCount(), 1);
  EXPECT_EQ(MainRow(tab, 0)[1], "gprs_labels/output1 common_labels/_off");
  EXPECT_EQ(MainRow(tab, 0)[4], "3600");
  EXPECT_EQ(tab.Summary[4][1], "0 H 0 M 0 S");
  EXPECT_EQ(tab.Summary[6][1], "0");
}

TEST_F(ReportsTest, InvalidZrRecordsTakeNoPart) {
  choices.TypePosition = 0;
  vehicle.vtype = "1";
  choices.ToPicker = EncodeDateTime(2026, 3, 3);
  choices.Split = "d";
  auto zr = [](const char *signal) { return QStringLiteral("%1,1,3,60,9,25,0,0,0,0,0,0,0,0,0,0,0,0").arg(signal); };
  // Day 1: running, an invalid parked record, running again: one on-period. Day 2: invalid only.
  Tracker(folderA,
          {Rec(At(1, 9), "30", "0", zr("1")), Rec(At(1, 9, 30), "0", "5", zr("0")), Rec(At(1, 10), "30", "10", zr("1")),
           Rec(At(2, 9), "0", "10", zr("0"))},
          "1");
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  ASSERT_EQ(tab.Main.DataRowCount(), 1);
  EXPECT_EQ(MainRow(tab, 0)[4], "3600");
  EXPECT_EQ(SummaryColumn(tab, 2)[8], "0");
  EXPECT_EQ(SummaryColumn(tab, 2)[0], "0 H 0 M 0 S");
}

TEST_F(ReportsTest, NoRecordsGiveZeroSummaryAndTitleRowOnly) {
  source.DataFolders.clear();
  const TReportTab tab = OnOffReport(vehicle, choices, source);
  EXPECT_EQ(tab.Main.Rows.RowCount(), 0);
  EXPECT_EQ(tab.Main.Title(1), "gprs_labels/State");
  EXPECT_EQ(SummaryColumn(tab, 1),
            (QStringList{"0 H 0 M 0 S", "0", "0", "0 H 0 M 0 S", "0", "0", "0 H 0 M 0 S", "0", "0", "0", "0"}));
}

TEST_F(ReportsTest, HistoricalConcatenatesDataFoldersAndPages) {
  Tracker(folderA, {Rec(At(1, 9), "0", "0"), Rec(At(1, 10), "0", "0")});
  Tracker(folderB, {Rec(At(1, 11), "0", "0"), Rec(At(5, 11), "0", "0")});
  source.DataFolders = {folderA.path(), folderB.path()};
  choices.PageSize = 2;
  TTrackingSearch criteria;
  TReportTab tab = HistoricalReport(vehicle, choices, source, criteria);
  ASSERT_EQ(tab.Records->DataRowCount(), 3);  // the 5th is outside the span
  EXPECT_EQ(tab.Records->Rows.Cell(1, 2), QString::number(At(1, 11)));
  EXPECT_TRUE(tab.HasPager);
  EXPECT_EQ(tab.ToPage, 2);
  EXPECT_EQ(tab.Info[0][1], "0");
  EXPECT_EQ(tab.Info[3][1], "V1");
  EXPECT_EQ(tab.Info[6][1], "3");
  EXPECT_EQ(criteria.id, "u1");

  choices.TimeAndDateSearch = false;  // every stored record, whatever the pickers say
  tab = HistoricalReport(vehicle, choices, source, criteria);
  EXPECT_EQ(tab.Records->DataRowCount(), 4);
  EXPECT_EQ(tab.Info[1][1], "01/03/2026");

  choices.AlarmsOnly = true;
  choices.AlarmOnlyIndex = 1;  // signal "0": none
  tab = HistoricalReport(vehicle, choices, source, criteria);
  EXPECT_EQ(tab.Records->DataRowCount(), 0);
  EXPECT_FALSE(tab.HasPager);
}

TEST_F(ReportsTest, ProgressCountsRecordsAcrossFoldersAndSegmentsAndCancels) {
  std::vector<TStoredRecord> a, b;
  for (int i = 0; i < 5000; ++i) a.push_back(Rec(At(1, 0) + i * 10, i % 7 ? "20" : "0", "0"));
  for (int i = 0; i < 5000; ++i) b.push_back(Rec(At(1, 1) + i * 10, "0", "0"));
  Tracker(folderA, a);
  Tracker(folderB, b);
  source.DataFolders = {folderA.path(), folderB.path()};
  std::vector<int64_t> calls;
  source.Progress = [&](int64_t rows) {
    calls.push_back(rows);
    return true;
  };
  TTrackingSearch criteria;
  HistoricalReport(vehicle, choices, source, criteria);
  // Folder A: 4096; folder B continues from A's 5000 records: 5000 + 4096.
  EXPECT_EQ(calls, (std::vector<int64_t>{4096, 9096}));
  calls.clear();
  choices.Split = "d";
  choices.ToPicker = EncodeDateTime(2026, 3, 3);
  OnOffReport(vehicle, choices, source);
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
  source.Progress = [](int64_t) { return false; };
  EXPECT_THROW(HistoricalReport(vehicle, choices, source, criteria), ELoadCancelled);
  EXPECT_THROW(OnOffReport(vehicle, choices, source), ELoadCancelled);
}

TEST_F(ReportsTest, SearchLoadsASpanWithTheFixedFilters) {
  Tracker(folderA, {Rec(At(1, 9), "70", "0"), Rec(At(1, 10), "0", "0"), Rec(At(1, 11), "0", "0")});
  choices.AlarmsOnly = true;  // ignored by the on/off searches
  choices.AlarmOnlyIndex = 1;
  TResultGrid grid;
  Search("t1", At(1, 9), At(1, 10), 0, grid, choices, source);
  ASSERT_EQ(grid.DataRowCount(), 2);
  EXPECT_EQ(grid.Rows.Cell(18, 0), "1");  // running
}

}  // namespace
