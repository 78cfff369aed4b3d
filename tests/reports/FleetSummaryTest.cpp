// The fleet summary over the simulator's fleet: every row holds what the
// vehicle's own running/parking, idling and overspeed reports say for the same
// span and filters; the pool, its progress and Cancel; the backup refusal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <optional>

#include "SimFleet.h"
#include "reports/FleetSummary.h"
#include "reports/ReportBackup.h"
#include "storage/Schemas.h"
#include "storage/StorageErrors.h"

using namespace vantrel;

namespace {

// Rounded down to a UTC midnight: 1796000000 % 86400 is 3200, so End is 1795996800. With Days at 2
// the span opens at 1795824000, also a midnight, so a daily split in zone 0 cuts it into two whole
// days.
constexpr int64_t End = 1796000000 - 1796000000 % 86400;
constexpr int Days = 2;

// One seeded fleet serves the whole suite, so a test must leave its files and truth list as it
// found them. The test that needs broken record files builds them in a second folder for that
// reason.
class FleetSummaryTest : public testing::Test {
 protected:
  // Ownership passes from the returned smart pointer to the raw static FFleet, which
  // TearDownTestSuite deletes after the last test. Vehicles 3 and 7 are indexed further down, so
  // the tracker count has to stay at eight or more.
  static void SetUpTestSuite() {
    sim::TSimParams params;
    params.seed = 11;
    params.trackers = 12;
    params.interval = 60;
    params.start = End - Days * 86400;
    FFleet = test::SeedSimFleet(params, End).release();
  }
  static void TearDownTestSuite() { delete FFleet; }

  // Built in the order of the truth list, so Vehicles()[i] and FFleet->truth[i] are the same
  // vehicle. The unreadable-records test depends on this when it picks a file through truth and
  // expects the failure under vehicles.
  static std::vector<TVehicleRec> Vehicles() {
    std::vector<TVehicleRec> v;
    for (const sim::TTrackerTruth &t : FFleet->truth) v.push_back(FFleet->Vehicle(*t.tracker));
    return v;
  }
  // The zone is in seconds and the pickers hold wall-clock time, so a segment's Unix bound is the
  // picker value less the zone: with 4 * 3600 the span opens at 1795824000 - 14400 = 1795809600.
  static TReportChoices Choices(int zone, const QString &split, const QString &minMinutes) {
    TReportChoices c;
    c.TimeZone = zone;
    c.Split = split;
    c.MinMinutes = minMinutes;
    c.UsedFuelLKM = 0.13;
    c.LiterPrice = 2.5;
    // The same wall-clock span in every zone: a zone moves the cut through the records.
    c.FromPicker = UnixSecondsToDateTime(End - Days * 86400);
    c.ToPicker = UnixSecondsToDateTime(End);
    return c;
  }
  // The choices come by value because the type and report index are overwritten for this one
  // vehicle. The model is dereferenced directly, so vtype must be a known type, and a caller has
  // to rule out a kind the model lacks beforehand, as is done for idling.
  static TReportTab Single(const TVehicleRec &v, TReportChoices c, TReportKind kind) {
    const TTrackerModel model = *ModelOfTType(v.vtype);
    c.TypePosition = static_cast<int>(model);
    c.ReportIndex = ReportIndexOf(model, kind);
    return OnOffReport(v, c, FFleet->Source());
  }
  static inline test::TSimFleet *FFleet = nullptr;
};

// Copies the data rows out through DataRow, which maps a data index to its row in the grid. The
// result no longer needs the tab, so it can be taken from a temporary and compared with ==.
std::vector<QStringList> MainRows(const TReportTab &tab) {
  std::vector<QStringList> rows;
  for (int i = 0; i < tab.Main.DataRowCount(); ++i) rows.push_back(tab.Main.Rows.Row(tab.Main.DataRow(i)));
  return rows;
}

// Each fleet row against the vehicle's three reports, segment by segment.
TEST_F(FleetSummaryTest, EveryRowHoldsTheSummariesOfTheVehiclesOwnReports) {
  struct TCase {
    int zone;
    const char *split, *minMinutes;
  };
  // The cases cross both zones with an unsplit and a daily span at no minimum, then add a
  // five-minute minimum to the zoned daily split, so short periods are filtered the same way on
  // both sides.
  const TCase cases[] = {{0, "", "0"}, {0, "d", "0"}, {4 * 3600, "", "0"}, {4 * 3600, "d", "0"}, {4 * 3600, "d", "5"}};
  const std::vector<TVehicleRec> vehicles = Vehicles();
  const TReportSource source = FFleet->Source();
  for (const TCase &k : cases) {
    SCOPED_TRACE(std::string("zone ") + std::to_string(k.zone) + " split '" + k.split + "' min " + k.minMinutes);
    const TReportChoices choices = Choices(k.zone, k.split, k.minMinutes);
    const std::vector<TSegment> segments =
        ReportSegments(choices.Split, choices.FromPicker, choices.ToPicker, choices.TimeZone);
    // An empty split text has '\0' as its first character and means one segment; "d" gives one per
    // day.
    ASSERT_EQ(segments.size(), k.split[0] ? size_t(Days) : size_t(1));
    TFleetRun run;
    run.Threads = 2;
    const TReportTab tab = FleetSummary(vehicles, choices, source, run);
    const std::vector<QStringList> rows = MainRows(tab);
    // Rows run vehicle by vehicle with the segments inside, then one totals row: 12 vehicles over
    // two days make 12 * 2 + 1 = 25. The check must stop the test on a mismatch, because rows is
    // indexed by v * segments.size() + s below.
    ASSERT_EQ(rows.size(), vehicles.size() * segments.size() + 1);
    int64_t overspeeds = 0, idling = 0, withoutIdling = 0, running = 0;
    for (size_t v = 0; v < vehicles.size(); ++v) {
      const TVehicleRec &vehicle = vehicles[v];
      SCOPED_TRACE(vehicle.tunit.toStdString());
      // Inside this loop run is the vehicle's running report and hides the TFleetRun of the same
      // name.
      const TReportTab run = Single(vehicle, choices, TReportKind::running);
      const TReportTab over = Single(vehicle, choices, TReportKind::overspeed);
      // A negative index means that the model has no such report, so Single must not be called for
      // it.
      const bool idles = ReportIndexOf(*ModelOfTType(vehicle.vtype), TReportKind::idling) >= 0;
      const std::optional<TReportTab> idle =
          idles ? std::optional(Single(vehicle, choices, TReportKind::idling)) : std::nullopt;
      for (size_t s = 0; s < segments.size(); ++s) {
        SCOPED_TRACE("segment " + std::to_string(s));
        const QStringList &row = rows[v * segments.size() + s];
        // Column 0 of a report summary is not a segment, so segment s is found in column s + 1.
        const int i = static_cast<int>(s) + 1;
        EXPECT_EQ(row[fcRowKind], "1");
        EXPECT_EQ(row[fcVehicle], vehicle.reg);
        EXPECT_EQ(row[fcDriver], vehicle.Driver);
        EXPECT_EQ(row[fcUnit], vehicle.tunit);
        EXPECT_EQ(row[fcDay], run.Summary[0][i]);
        // The fleet row keeps durations as plain seconds while the report summary has them as
        // text, so the text is converted back first: "1 H 2 M 5 S" becomes 3725.
        EXPECT_EQ(row[fcRunning].toLongLong(), HMSToSeconds(run.Summary[1][i]));
        EXPECT_EQ(row[fcDistance], run.Summary[2][i]);
        EXPECT_EQ(row[fcParking].toLongLong(), HMSToSeconds(run.Summary[4][i]));
        EXPECT_EQ(row[fcFuel], run.Summary[10][i]);
        EXPECT_EQ(row[fcCost], run.Summary[11][i]);
        EXPECT_EQ(row[fcOverspeedCount], over.Summary[3][i]);
        EXPECT_EQ(row[fcOverspeedTime].toLongLong(), HMSToSeconds(over.Summary[1][i]));
        if (idle)
          EXPECT_EQ(row[fcIdling].toLongLong(), HMSToSeconds(idle->Summary[1][i]));
        else
          EXPECT_EQ(row[fcIdling], "") << "a kind the type does not report stays empty";

        // Records, first start, last stop and the highest speed of the segment alone.
        TResultGrid grid;
        // Search needs the type position of this vehicle, which the shared choices do not carry,
        // hence the copy. Its bounds are the Unix seconds of the segment, already shifted by the
        // zone.
        TReportChoices c = choices;
        c.TypePosition = static_cast<int>(*ModelOfTType(vehicle.vtype));
        Search(vehicle.id, segments[s].from, segments[s].to, k.zone, grid, c, source);
        EXPECT_EQ(row[fcRecords].toInt(), grid.DataRowCount());
        // Runs the segment as an unsplit report of its own, keeping the minimum minutes, so its
        // period rows cannot mix with those of a neighbouring day.
        TReportChoices alone = choices;
        alone.Split.clear();
        // Pickers expect wall-clock time, so the zone is added back to the Unix bound: 1795809600
        // + 14400 = 1795824000.
        alone.FromPicker = UnixSecondsToDateTime(segments[s].from + k.zone);
        alone.ToPicker = UnixSecondsToDateTime(segments[s].to + k.zone);
        const std::vector<QStringList> periods = MainRows(Single(vehicle, alone, TReportKind::running));
        QString firstStart, lastStop, maxSpeed;
        for (const QStringList &p : periods) {
          // Rows with "1" in column 21 set the start and stop. The first one fixes the start and
          // later ones keep replacing the stop, which relies on the rows being in time order.
          if (p[21] == "1") {
            if (firstStart.isEmpty()) firstStart = p[2];
            lastStop = p[3];
          }
          // The speed is taken over all period rows, running or not. It is compared as a number,
          // since as text "9" would beat "80", but the original text is kept for the equality
          // check.
          if (maxSpeed.isEmpty() || p[10].toDouble() > maxSpeed.toDouble()) maxSpeed = p[10];
        }
        EXPECT_EQ(row[fcFirstStart], firstStart);
        EXPECT_EQ(row[fcLastStop], lastStop);
        EXPECT_EQ(row[fcMaxSpeed], maxSpeed);

        overspeeds += row[fcOverspeedCount].toLongLong();
        // An empty idling cell converts to 0, so types without that report add nothing here.
        idling += row[fcIdling].toLongLong();
        withoutIdling += idle ? 0 : 1;
        running += row[fcRunning].toLongLong();
      }
    }
    // The fleet must hold something of every kind for the comparison to tell anything.
    EXPECT_GT(overspeeds, 0);
    EXPECT_GT(idling, 0);
    // Proves that the branch expecting an empty idling cell was really taken.
    EXPECT_GT(withoutIdling, 0);
    EXPECT_GT(running, 0);

    // The totals row: sums, the earliest start, the latest stop.
    const QStringList &totals = rows.back();
    EXPECT_EQ(totals[fcRowKind], "2");
    EXPECT_EQ(totals[0], "");
    int64_t records = 0, runningSum = 0, parking = 0;
    QString first;
    // Stops one short of the end to keep the totals row out of its own sums.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
      records += rows[r][fcRecords].toLongLong();
      runningSum += rows[r][fcRunning].toLongLong();
      parking += rows[r][fcParking].toLongLong();
      // Starts are Unix seconds as text. Those of this span all have ten digits, so comparing the
      // text gives the same order as comparing the numbers. Rows without a start are skipped, or
      // an empty text would count as the earliest.
      if (!rows[r][fcFirstStart].isEmpty() && (first.isEmpty() || rows[r][fcFirstStart] < first))
        first = rows[r][fcFirstStart];
    }
    EXPECT_EQ(totals[fcRecords].toLongLong(), records);
    EXPECT_EQ(totals[fcRunning].toLongLong(), runningSum);
    EXPECT_EQ(totals[fcParking].toLongLong(), parking);
    EXPECT_EQ(totals[fcFirstStart], first);
  }
}

// One worker or two: the same rows in the vehicles' order; progress counts every vehicle once.
TEST_F(FleetSummaryTest, TheRowsDoNotDependOnTheWorkersAndProgressCountsVehicles) {
  const std::vector<TVehicleRec> vehicles = Vehicles();
  const TReportChoices choices = Choices(4 * 3600, "d", "0");
  std::vector<int> seen;
  TFleetRun two;
  two.Threads = 2;
  // The vector has no lock, so this relies on progress calls never overlapping even with two
  // workers. The exact comparison below also needs the counts to arrive in rising order, 1 to the
  // fleet size.
  two.Progress = [&](int done, int count) {
    EXPECT_EQ(count, static_cast<int>(vehicles.size()));
    seen.push_back(done);
  };
  TFleetRun one;
  one.Threads = 1;
  const TReportTab a = FleetSummary(vehicles, choices, FFleet->Source(), one);
  const TReportTab b = FleetSummary(vehicles, choices, FFleet->Source(), two);
  EXPECT_EQ(MainRows(a), MainRows(b));
  std::vector<int> expected(vehicles.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(seen, expected);
}

TEST_F(FleetSummaryTest, CancelStopsTheRunAndAnUnknownTypeFailsIt) {
  const std::vector<TVehicleRec> vehicles = Vehicles();
  // Atomic because the callback sets it while workers may be reading it.
  std::atomic<bool> cancel{false};
  int reported = 0;
  TFleetRun run;
  run.Threads = 2;
  run.Cancel = &cancel;
  run.Progress = [&](int, int) {
    ++reported;
    cancel = true;
  };
  EXPECT_THROW(FleetSummary(vehicles, Choices(0, "", "0"), FFleet->Source(), run), ELoadCancelled);
  // The bound is the fleet size and not one, which leaves room for a vehicle already in work when
  // the flag was set.
  EXPECT_LT(reported, static_cast<int>(vehicles.size()));

  // Works on a copy, and catches the exception by hand because the message must name the vehicle's
  // id.
  std::vector<TVehicleRec> odd = vehicles;
  odd[3].vtype = "99";
  try {
    FleetSummary(odd, Choices(0, "", "0"), FFleet->Source());
    ADD_FAILURE() << "an unknown tracker type was summed up";
  } catch (const std::invalid_argument &e) {
    EXPECT_NE(std::string(e.what()).find(odd[3].id.toStdString()), std::string::npos) << e.what();
  }
}

// A record file that is not a database, and one whose pages are damaged, in a
// second data folder: their vehicles are left out and named with the file and
// the fault; every other vehicle's row is what a run without them gives.
TEST_F(FleetSummaryTest, AVehicleWhoseRecordsCannotBeReadIsLeftOutAndTheOthersGoOn) {
  const std::vector<TVehicleRec> vehicles = Vehicles();
  const TReportChoices choices = Choices(0, "d", "0");
  QTemporaryDir second;
  const QString account = Schemas::AccountFolder(second.path(), "acc");
  ASSERT_TRUE(QDir().mkpath(account));
  ASSERT_TRUE(QFile::copy(Schemas::InfoDatabasePath(Schemas::AccountFolder(FFleet->dir.path(), "acc")),
                          Schemas::InfoDatabasePath(account)));
  struct TCase {
    size_t vehicle;
    TStorageFault fault;
  };
  // In ascending vehicle order, since failures[k] is matched with cases[k] below.
  const TCase cases[] = {{3, TStorageFault::sfNotADatabase}, {7, TStorageFault::sfDamaged}};
  for (const TCase &c : cases) {
    // The file is closed when f leaves the loop body, so its content is on disk before the summary
    // opens it.
    const QString file = Schemas::RecordDatabasePath(account, FFleet->truth[c.vehicle].tracker->tdbs);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (c.fault == TStorageFault::sfDamaged) {
      // A sound first page (the schema), every page after it overwritten.
      QFile sound(Schemas::RecordDatabasePath(Schemas::AccountFolder(FFleet->dir.path(), "acc"),
                                              FFleet->truth[c.vehicle].tracker->tdbs));
      ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
      const QByteArray bytes = sound.readAll();
      // Makes sure that several pages follow the first, so there is something to overwrite and the
      // length below stays positive.
      ASSERT_GT(bytes.size(), 3 * 4096);
      f.write(bytes.left(4096) + QByteArray(bytes.size() - 4096, '\x5a'));
    } else {
      // Has no valid database start at all, unlike the damaged file, so the fault is found at a
      // different stage and reported as a different kind.
      f.write(QByteArray(8192, 'x'));
    }
  }
  // A local copy gets the extra folder, so FFleet->Source() still gives the plain source for the
  // comparison run. The first folder still holds readable records for both vehicles: one bad file
  // in either folder is enough to leave a vehicle out.
  TReportSource source = FFleet->Source();
  source.DataFolders << second.path();
  std::vector<int> seen;
  TFleetRun run;
  run.Threads = 2;
  run.Progress = [&](int done, int) { seen.push_back(done); };
  // Passing this list makes the summary collect storage faults instead of throwing the first.
  std::vector<TFleetFailure> failures;
  const std::vector<QStringList> rows = MainRows(FleetSummary(vehicles, choices, source, run, &failures));

  ASSERT_EQ(failures.size(), std::size(cases));
  std::vector<TVehicleRec> good;
  for (size_t v = 0; v < vehicles.size(); ++v)
    if (v != cases[0].vehicle && v != cases[1].vehicle) good.push_back(vehicles[v]);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const TVehicleRec &v = vehicles[cases[k].vehicle];
    EXPECT_EQ(failures[k].Vehicle.id, v.id);
    const QString file = Schemas::RecordDatabasePath(account, FFleet->truth[cases[k].vehicle].tracker->tdbs);
    EXPECT_EQ(failures[k].Reason, StorageFaultMessage(cases[k].fault, file));
    for (const QStringList &row : rows) EXPECT_NE(row[fcVehicle], v.reg);
  }
  EXPECT_EQ(seen.size(), vehicles.size()) << "every vehicle, failed or not, is counted";
  // MainRows includes the totals row, so this also proves that the left-out vehicles add nothing
  // to the sums.
  EXPECT_EQ(rows, MainRows(FleetSummary(good, choices, FFleet->Source())));
  EXPECT_TRUE(FleetFailuresText(failures, {}).contains(vehicles[cases[1].vehicle].reg + ": " + failures[1].Reason));

  // Without a list for them, the first fault ends the run.
  EXPECT_THROW(FleetSummary(vehicles, choices, source, run), EStorageError);
}

// Shown texts: local times of the zone, durations in hours, minutes and seconds.
TEST(FleetDisplay, TimesAndDurationsShowAsTheReportsShowThem) {
  const int64_t t = DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, 8, 0));
  struct TCase {
    int col;
    QString raw;
    int zone;
    QString shown;
  };
  // The column decides the form: 3725 in a duration column shows as 1 H 2 M 5 S, but stays 3725 as
  // a record count. The zone moves times only, so 08:00 becomes 12:00 with four hours added while
  // a distance is unchanged. An empty cell stays empty and does not turn into a zero duration.
  const TCase cases[] = {{fcFirstStart, QString::number(t), 0, "01/03/2026 08:00:00 AM"},
                         {fcLastStop, QString::number(t), 4 * 3600, "01/03/2026 12:00:00 PM"},
                         {fcRunning, "3725", 0, "1 H 2 M 5 S"},
                         {fcOverspeedTime, "59", 0, "0 H 0 M 59 S"},
                         {fcIdling, "", 0, ""},
                         {fcDistance, "12.5", 4 * 3600, "12.5"},
                         {fcRecords, "3725", 0, "3725"}};
  for (const TCase &c : cases) EXPECT_EQ(FleetDisplayText(c.col, c.raw, c.zone), c.shown) << c.col;
}

TEST_F(FleetSummaryTest, ABackupSaveRefusesTheFleetTabAndWritesNothing) {
  const TReportTab tab = FleetSummary(Vehicles(), Choices(0, "", "0"), FFleet->Source());
  EXPECT_FALSE(BackupHolds(tab));
  const QString path = FFleet->dir.filePath("fleet.obak");
  try {
    SaveBackup({&tab}, path);
    ADD_FAILURE() << "the fleet tab was saved";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("cannot hold the fleet summary"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  // The refusal speaks the user's language.
  const TLangText lang = [](QStringView section, QStringView key) {
    // Returns the looked-up names themselves, so the exception text shows which entry was asked
    // for.
    return section.toString() + QStringLiteral("/") + key.toString();
  };
  try {
    SaveBackup({&tab}, path, {}, lang);
    ADD_FAILURE() << "the fleet tab was saved";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "messages_labels/fleetnobackup");
  }
}

}  // namespace
