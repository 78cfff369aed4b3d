// On/off reports over the simulator's records, compared with what it says
// really happened (its ground truth), for every state each model reports.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "SimFleet.h"
#include "reports/Reports.h"

using namespace vantrel;

namespace {

// Rounded down to a UTC midnight: 1796000000 leaves a remainder of 3200, which gives 1795996800.
// The simulated span is therefore made of whole UTC days.
constexpr int64_t End = 1796000000 - 1796000000 % 86400;
constexpr int Days = 2;

// The report kind of a ground-truth state.
std::optional<TReportKind> KindOfState(int bit) {
  // The argument is a bit position while the simulator's constants are masks, hence the shift.
  switch (1u << bit) {
    case sim::stRunning:
      return TReportKind::running;
    case sim::stIdling:
      return TReportKind::idling;
    case sim::stOverspeed:
      return TReportKind::overspeed;
    case sim::stInput1:
      return TReportKind::input1;
    case sim::stInput2:
      return TReportKind::input2;
    case sim::stInput3:
      return TReportKind::input3;
    case sim::stInput4:
      return TReportKind::input4;
    case sim::stOutput1:
      return TReportKind::output1;
    case sim::stExtPowerOff:
      return TReportKind::power;
    default:
      return std::nullopt;  // GPS loss has no report of its own
  }
}

// Returns a pointer into truth, or null when the name is absent, so it must not outlive the truth.
// With duplicate names the first one wins.
const sim::TStateTruth *StateOf(const sim::TTrackerTruth &truth, const std::string &name) {
  for (const sim::TStateTruth &s : truth.states)
    if (s.name == name) return &s;
  return nullptr;
}

// Periods count from first to last record time, so one that starts and ends on the same record
// adds nothing.
int64_t OnSeconds(const sim::TStateTruth &state) {
  int64_t total = 0;
  for (const sim::TPeriod &p : state.periods) total += p.end - p.start;
  return total;
}

// The fleet is seeded once and shared by the tests of this suite, so they must only read it. The
// other three pointers lead into FFleet and become invalid together with it; deleting it also
// removes the temporary folder.
class SimulatedTruth : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim::TSimParams params;
    // A fixed seed makes the same fleet on each run, so the minimum counts checked in the tests
    // stay meaningful.
    params.seed = 5;
    params.trackers = 12;
    params.interval = 60;
    params.start = End - Days * 86400;
    FFleet = test::SeedSimFleet(params, End).release();
    FWorld = &FFleet->world;
    FDir = &FFleet->dir;
    FTruth = &FFleet->truth;
  }
  static void TearDownTestSuite() { delete FFleet; }
  static inline test::TSimFleet *FFleet = nullptr;
  static inline sim::TSimWorld *FWorld = nullptr;
  static inline QTemporaryDir *FDir = nullptr;
  static inline std::vector<sim::TTrackerTruth> *FTruth = nullptr;
};

// Calls check(truth, state, choices) for every state report of every tracker that compares directly.
template <typename Check>
void EachStateReport(const std::vector<sim::TTrackerTruth> &truths, int &zrCompared, Check &&check) {
  for (const sim::TTrackerTruth &truth : truths) {
    const sim::TTrackerSpec &t = *truth.tracker;
    // ZR reports leave out records without a valid fix, which the truth counts: only ZR trackers that
    // never lost the fix compare directly.
    if (t.model == TTrackerModel::ZR && !StateOf(truth, "gpsloss")->periods.empty()) continue;
    if (t.model == TTrackerModel::ZR) ++zrCompared;
    // A state is compared only if the model reports it, it has a report kind and the model's list
    // contains that kind. The rest are skipped silently, which is why callers check how many
    // comparisons were made.
    const uint32_t reported = sim::ReportedStates(t.model);
    for (int bit = 0; bit < sim::StateCount; ++bit) {
      const auto kind = KindOfState(bit);
      if (!kind || !(reported & (1u << bit))) continue;
      const int index = ReportIndexOf(t.model, *kind);
      if (index < 0) continue;
      SCOPED_TRACE(t.unit.toStdString() + " " + sim::StateName(bit));
      const sim::TStateTruth *state = StateOf(truth, sim::StateName(bit));
      // A failure here leaves EachStateReport altogether, so the remaining trackers are not
      // compared either.
      ASSERT_TRUE(state);
      // A fresh object for each report: check receives it by reference and fills in zone, pickers
      // and split without affecting the next one.
      TReportChoices choices;
      choices.TypePosition = static_cast<int>(t.model);
      choices.ReportIndex = index;
      check(truth, *state, choices);
    }
  }
}

TReportSource SimSource(const QString &folder) {
  TReportSource source;
  source.DataFolders = {folder};
  source.AccountDb = "acc";
  return source;
}

// The simulated span in the pickers of a zone: the same periods whatever the zone.
TEST_F(SimulatedTruth, OnPeriodsMatchTheSimulatedStates) {
  const TReportSource source = SimSource(FDir->path());
  for (const int zone : {0, -5 * 3600}) {
    SCOPED_TRACE("zone " + std::to_string(zone));
    int compared = 0, zrCompared = 0;
    size_t periods = 0;
    EachStateReport(
        *FTruth, zrCompared,
        [&](const sim::TTrackerTruth &truth, const sim::TStateTruth &state, TReportChoices &choices) {
          const sim::TTrackerSpec &t = *truth.tracker;
          choices.TimeZone = zone;
          // Pickers hold local time, so the zone is added to the record time and the report has to
          // take it off again. With -18000 a record at 12:00 UTC is picked as 07:00, yet the
          // periods below must still come back in unshifted record seconds.
          choices.FromPicker = UnixSecondsToDateTime(truth.firstTime + zone);
          choices.ToPicker = UnixSecondsToDateTime(truth.lastTime + zone);
          const TReportTab tab = OnOffReport({t.tid, t.unit, t.vehiclereg, t.driver, t.ttype}, choices, source);
          std::vector<QStringList> on;
          for (int i = 0; i < tab.Main.DataRowCount(); ++i) {
            const QStringList row = tab.Main.Rows.Row(tab.Main.DataRow(i));
            // Column 21 tells on rows from off rows. Columns 2 and 3 hold the period's start and
            // end in Unix seconds, and column 5 its distance in kilometres.
            if (row[21] == "1") on.push_back(row);
          }
          // Protects the indexing below. A failure leaves only this lambda, so the other reports
          // are still compared, but this one is not counted.
          ASSERT_EQ(on.size(), state.periods.size());
          periods += on.size();
          for (size_t i = 0; i < on.size(); ++i) {
            EXPECT_EQ(on[i][2].toLongLong(), state.periods[i].start) << i;
            EXPECT_EQ(on[i][3].toLongLong(), state.periods[i].end) << i;
            EXPECT_NEAR(on[i][5].toDouble(), state.periods[i].distanceKm, 0.0006) << i;
          }
          // Without a split the summary has a single total, which must equal the sum of the true
          // periods.
          EXPECT_EQ(HMSToSeconds(tab.Summary[1][1]), OnSeconds(state));
          ++compared;
        });
    // Guards against a test that passes because nearly everything was skipped.
    EXPECT_GT(compared, 20);
    EXPECT_GT(zrCompared, 0) << "no ZR tracker kept its fix in the simulated days";
    EXPECT_GT(periods, 200u) << "the simulated days hold too few periods to tell anything";
  }
}

// Daily columns: each local day of the zone holds the true periods cut to that
// day's records (a period crossing midnight runs to the day's last record and
// on from the next day's first).
TEST_F(SimulatedTruth, DailyColumnsHoldTheTruthOfTheirLocalDay) {
  const TReportSource source = SimSource(FDir->path());
  const int64_t interval = FWorld->params.interval;
  for (const int zone : {0, 4 * 3600, -5 * 3600}) {
    SCOPED_TRACE("zone " + std::to_string(zone));
    int compared = 0, zrCompared = 0;
    EachStateReport(
        *FTruth, zrCompared,
        [&](const sim::TTrackerTruth &truth, const sim::TStateTruth &state, TReportChoices &choices) {
          const sim::TTrackerSpec &t = *truth.tracker;
          // Whole local days from the first record's to the last record's.
          const auto localDay = [&](int64_t time) {
            const int64_t local = time + zone;
            // The double modulo keeps the remainder in 0..86399 even for a negative time, where a
            // plain % would round up to the following midnight. Example: UTC midnight in zone
            // -18000 is 19:00 local, so 68400 seconds are taken off and the result is the start of
            // the previous UTC date.
            return local - ((local % 86400) + 86400) % 86400;
          };
          // end is the midnight after the last record's local day, so the span is a whole number
          // of days and the division below is exact.
          const int64_t firstDay = localDay(truth.firstTime), end = localDay(truth.lastTime) + 86400;
          choices.TimeZone = zone;
          choices.Split = "d";
          choices.FromPicker = UnixSecondsToDateTime(firstDay);
          choices.ToPicker = UnixSecondsToDateTime(end);
          const TReportTab tab = OnOffReport({t.tid, t.unit, t.vehiclereg, t.driver, t.ttype}, choices, source);
          const int days = static_cast<int>((end - firstDay) / 86400);
          // Column 0 is not a day, so day k is found in column k + 1.
          ASSERT_EQ(tab.Summary[0].size(), days + 1);
          for (int k = 0; k < days; ++k) {
            const int64_t localMidnight = firstDay + k * 86400;
            EXPECT_EQ(tab.Summary[0][k + 1], DateToText(UnixSecondsToDateTime(localMidnight)));
            // The day's first and last records (both bounds are midnights in record time).
            const int64_t a = localMidnight - zone, b = a + 86400;
            // Records lie at firstTime + n * interval; this rounds up to the first one at or after
            // a. With firstTime 30, interval 60 and a = 86400, 86429 / 60 = 1440 gives 86430. On
            // the first day a may lie before firstTime, and max() then holds the result there.
            const int64_t first =
                std::max(truth.firstTime, truth.firstTime + (a - truth.firstTime + interval - 1) / interval * interval);
            // Rounds down to the last record at or before b; with the same numbers and b = 172800
            // that is 172770. A record exactly at midnight closes one day and opens the next, so
            // no time is lost between them. If none falls there, the gap around midnight belongs
            // to neither day.
            const int64_t last =
                std::min(truth.lastTime, truth.firstTime + (b - truth.firstTime) / interval * interval);
            int64_t expected = 0;
            // Adds the part of each period that lies between the two records; max() drops periods
            // outside the day, whose overlap would be negative. With a record at midnight, a
            // period from 23:50 to 00:20 gives 600 seconds to the first day and 1200 to the
            // second.
            for (const sim::TPeriod &p : state.periods)
              expected += std::max<int64_t>(0, std::min(p.end, last) - std::max(p.start, first));
            EXPECT_EQ(HMSToSeconds(tab.Summary[1][k + 1]), expected) << k;
          }
          ++compared;
        });
    EXPECT_GT(compared, 20);
  }
}

// Geofence in/out reports with one geofence selected at a time.
TEST_F(SimulatedTruth, GeofencePeriodsMatchTheSimulatedVisits) {
  TReportSource source;
  source.DataFolders = {FDir->path()};
  source.AccountDb = "acc";
  // Company 0 is the one whose trackers were stored, so its geofences are the ones the truth
  // refers to.
  const auto &fences = FWorld->companies[0].geofences;
  for (const auto &g : fences)
    source.Geofences.insert(QString::number(g.id), TGFObj{QString::number(g.id), g.name, g.DataText()});
  size_t visits = 0;
  for (const sim::TTrackerTruth &truth : *FTruth) {
    const sim::TTrackerSpec &t = *truth.tracker;
    // ZR reports leave out records without a valid fix, so their visits could differ from the
    // truth.
    if (t.model == TTrackerModel::ZR) continue;
    for (const auto &g : fences) {
      SCOPED_TRACE(t.unit.toStdString() + " " + g.name.toStdString());
      TReportChoices choices;
      choices.TypePosition = static_cast<int>(t.model);
      choices.ReportIndex = ReportIndexOf(t.model, TReportKind::geofence);
      choices.FromPicker = UnixSecondsToDateTime(truth.firstTime);
      choices.ToPicker = UnixSecondsToDateTime(truth.lastTime);
      // With a single geofence selected, the on rows can be compared one to one with the truth
      // state of that geofence, which is looked up by name below.
      choices.Geofences = {QString::number(g.id)};
      const TReportTab tab = OnOffReport({t.tid, t.unit, t.vehiclereg, t.driver, t.ttype}, choices, source);
      const sim::TStateTruth *state = StateOf(truth, "geofence:" + g.name.toStdString());
      ASSERT_TRUE(state);
      std::vector<QStringList> in;
      for (int i = 0; i < tab.Main.DataRowCount(); ++i) {
        const QStringList row = tab.Main.Rows.Row(tab.Main.DataRow(i));
        if (row[21] == "1") in.push_back(row);
      }
      ASSERT_EQ(in.size(), state->periods.size());
      for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i][2].toLongLong(), state->periods[i].start) << i;
        EXPECT_EQ(in[i][3].toLongLong(), state->periods[i].end) << i;
        EXPECT_EQ(in[i][8], g.name) << i;  // entered once, at its start
      }
      visits += in.size();
    }
  }
  // A fleet that hardly visits a geofence would match with empty lists on both sides.
  EXPECT_GT(visits, 20u);
}

}  // namespace
