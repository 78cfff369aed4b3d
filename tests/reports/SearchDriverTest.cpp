// The search driver on its worker thread: one tab per tracker equal to the
// report run directly, progress per tracker, cancel mid-report without a
// partial tab, and no second search while one runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "reports/TSearchDriver.h"
#include "support/RecordFiles.h"

using namespace vantrel;
using vantrel::test::TStoredRecord;

namespace {

// Qt allows one application object per process and keeps using argc and argv for as long as it
// lives, so they are static and an existing instance is reused. The event loop in RunSearch
// depends on it.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test_reports";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

int64_t At(int hour, int minute = 0) {
  return DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, hour, minute));
}

// A PX740 record (event code 35) at t.
TStoredRecord Rec(int64_t t, int speed) {
  TStoredRecord r;
  r.time = t;
  r.speed = QString::number(speed);
  r.mileage = QString::number(t % 1000);
  r.data = QStringLiteral("1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  return r;
}

class SearchDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(folder.isValid());
    const QString account = test::WriteAccountFolder(folder.path(), "acc1",
                                                     {{"t1", "u1", "V1", "D1", "5", "trk_t1", "100", "0", "", ""},
                                                      {"t2", "u2", "V2", "D2", "5", "trk_t2", "100", "0", "", ""},
                                                      {"t3", "u3", "V3", "D3", "5", "trk_t3", "100", "0", "", ""}});
    for (int k = 1; k <= 3; ++k) {
      std::vector<TStoredRecord> records;
      // The second tracker holds enough records for several progress checks.
      const int n = k == 2 ? 20000 : 30 * k;
      // Records are two seconds apart and the speed switches between 0 and 40 every ten records.
      // The second tracker's 20000 records span about 40000 seconds, a little over 11 hours from
      // midnight, so they stay inside the one-day picker range set below.
      for (int i = 0; i < n; ++i) records.push_back(Rec(At(0) + i * 2, (i / 10) % 2 ? 40 : 0));
      test::WriteRecords(account + "/trk_t" + QString::number(k), records);
    }
    source.AccountDb = "acc1";
    source.DataFolders = {folder.path()};
    source.InfoPath = account + "/info";
    // Texts come back as "section/key", which keeps the reports independent of any language file.
    source.Lang = [](QStringView s, QStringView k) { return s.toString() + "/" + k.toString(); };
    // Same trackers in the same order as the account rows; a tab's position is an index into this
    // list.
    vehicles = {{"t1", "u1", "V1", "D1", "5"}, {"t2", "u2", "V2", "D2", "5"}, {"t3", "u3", "V3", "D3", "5"}};
    choices.TypePosition = 1;
    choices.FromPicker = EncodeDateTime(2026, 3, 1);
    choices.ToPicker = EncodeDateTime(2026, 3, 2);
  }

  // Runs a search to its end; the tabs in arrival order.
  void RunSearch() {
    QEventLoop loop;
    // The loop is the context object of the three connections. Signals from the worker are
    // therefore delivered on the test's thread while exec() runs, and the connections end with the
    // loop, so a second RunSearch does not record its results twice. They are made before Start so
    // that no signal is missed.
    QObject::connect(&driver, &TSearchDriver::TabReady, &loop,
                     [&](int position, TReportTabPtr tab) { tabs.emplace_back(position, tab); });
    QObject::connect(&driver, &TSearchDriver::Progress, &loop,
                     [&](int done, int count) { progress.emplace_back(done, count); });
    QObject::connect(&driver, &TSearchDriver::Finished, &loop, [&](bool c, const QString &e) {
      cancelled = c;
      error = e;
      loop.quit();
    });
    ASSERT_TRUE(driver.Start(vehicles, choices, source));
    EXPECT_TRUE(driver.Running());
    EXPECT_FALSE(driver.Start(vehicles, choices, source));  // no second search meanwhile
    // Keeps a search that never finishes from hanging the test. Finished has then not run, so on a
    // first run error still reads "not finished" and the caller's check fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(driver.Running());
  }

  QTemporaryDir folder;
  TReportSource source;
  TReportChoices choices;
  std::vector<TVehicleRec> vehicles;
  // Members are destroyed in reverse order, so the driver goes before the vehicles, the source and
  // the temporary folder it reads from.
  TSearchDriver driver;
  std::vector<std::pair<int, TReportTabPtr>> tabs;
  std::vector<std::pair<int, int>> progress;
  bool cancelled = false;
  QString error = "not finished";
};

}  // namespace

TEST_F(SearchDriverTest, OneTabPerTrackerEqualToTheDirectReport) {
  for (const int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    choices.ReportIndex = kind;
    // RunSearch appends to these lists, so a test that searches more than once must empty them in
    // between.
    tabs.clear();
    progress.clear();
    RunSearch();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(error, "");
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(tabs[k].first, k);
      const TReportTab &got = *tabs[k].second;
      const auto direct = RunReport(vehicles[k], choices, source);
      ASSERT_TRUE(direct);
      EXPECT_EQ(got.Caption, vehicles[k].reg + " | " + vehicles[k].Driver);
      EXPECT_EQ(got.Info, direct->Info);
      EXPECT_EQ(got.Summary, direct->Summary);
      // Kind 0 puts its rows in the separate Records grid, kind 1 in Main.
      const TResultGrid &g = kind == 0 ? *got.Records : got.Main, &d = kind == 0 ? *direct->Records : direct->Main;
      ASSERT_EQ(g.DataRowCount(), d.DataRowCount());
      // Without this, two empty grids would also count as equal.
      EXPECT_GT(g.DataRowCount(), 0);
      for (int r = 0; r < g.DataRowCount(); ++r) ASSERT_EQ(g.Rows.Row(g.DataRow(r)), d.Rows.Row(d.DataRow(r))) << r;
    }
  }
}

TEST_F(SearchDriverTest, CancelMidReportLeavesNoPartialTab) {
  // Cancel while the second tracker's records are being read.
  int checks = 0;
  source.Progress = [&](int64_t) {
    // The callback keeps returning true, so only Cancel() can be what stops the search. The first
    // tracker's 30 records cause no progress check, which puts the first call inside the second
    // tracker.
    if (++checks == 1) driver.Cancel();
    return true;
  };
  RunSearch();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(error, "");
  ASSERT_EQ(tabs.size(), 1u);  // the first tracker's complete tab only
  EXPECT_EQ(tabs[0].first, 0);
  // The interrupted tracker is not counted as done.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}}));
  // The driver is usable again.
  tabs.clear();
  progress.clear();
  source.Progress = {};
  RunSearch();
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(tabs.size(), 3u);
}

TEST_F(SearchDriverTest, KindBeyondTheTypesListGivesNoTab) {
  choices.ReportIndex = 99;
  RunSearch();
  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(tabs.empty());
  // A tracker that yields no tab still advances the progress.
  EXPECT_EQ(progress.size(), 3u);
}
