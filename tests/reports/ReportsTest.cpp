// Historical and on/off reports over small account folders: segments, rows,
// summaries, fuel and cost, validity of ZR records, concatenated data folders.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>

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
TStoredRecord Rec(int64_t t, const char *speed, const char *mileage, const QString &data = Px740()) {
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
  std::vector<TSegment> expected;
};

TEST(ReportSegments, BoundsAndHeaders) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto d = [](int y, int m, int day, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime(y, m, day, h, mi, s);
  };
  const auto u = [&](int y, int m, int day, int h = 0, int mi = 0, int s = 0) {
    return DateTimeToUnixSeconds(d(y, m, day, h, mi, s));
  };
  const TSegCase cases[] = {
      {"to at midnight",
       "d",
       d(2026, 3, 1),
       d(2026, 3, 3),
       {{u(2026, 3, 1), u(2026, 3, 2), "01/03/2026"}, {u(2026, 3, 2), u(2026, 3, 3), "02/03/2026"}}},
      {"one second past",
       "d",
       d(2026, 3, 1),
       d(2026, 3, 3, 0, 0, 1),
       {{u(2026, 3, 1), u(2026, 3, 2), "01/03/2026"},
        {u(2026, 3, 2), u(2026, 3, 3), "02/03/2026"},
        {u(2026, 3, 3), u(2026, 3, 3, 0, 0, 1), "03/03/2026"}}},
      {"within a day", "d", d(2026, 3, 1, 8), d(2026, 3, 1, 12), {{u(2026, 3, 1, 8), u(2026, 3, 1, 12), "01/03/2026"}}},
      {"36 hours",
       "d",
       d(2026, 3, 1, 20),
       d(2026, 3, 3, 8),
       {{u(2026, 3, 1, 20), u(2026, 3, 2), "01/03/2026"}, {u(2026, 3, 2), u(2026, 3, 3, 8), "02/03/2026"}}},
      {"months",
       "m",
       d(2025, 12, 15),
       d(2026, 2, 10),
       {{u(2025, 12, 15), u(2026, 1, 1), "December"},
        {u(2026, 1, 1), u(2026, 2, 1), "January"},
        {u(2026, 2, 1), u(2026, 2, 10), "February"}}},
      {"continuous", "", d(2025, 12, 15), d(2026, 2, 10), {{u(2025, 12, 15), u(2026, 2, 10), ""}}},
  };
  for (const TSegCase &c : cases) {
    const auto got = ReportSegments(c.split, c.from, c.to, 0);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, c.expected[i].from) << c.name << " " << i;
      EXPECT_EQ(got[i].to, c.expected[i].to) << c.name << " " << i;
      EXPECT_EQ(got[i].header, c.expected[i].header) << c.name << " " << i;
    }
  }
  // The span moves by the time zone; inner day bounds do not.
  const auto shifted = ReportSegments("d", d(2026, 3, 1, 20), d(2026, 3, 3, 8), 3600);
  EXPECT_EQ(shifted[0].from, u(2026, 3, 1, 19));
  EXPECT_EQ(shifted[0].to, u(2026, 3, 2));
  EXPECT_EQ(shifted[1].to, u(2026, 3, 3, 7));
  // Month headers are named in the program's locale, whatever the machine's.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReportSegments("m", d(2025, 12, 15), d(2025, 12, 20), 0)[0].header, QStringLiteral("Dezember"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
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
