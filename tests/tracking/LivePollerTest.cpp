// Live polling against the simulator's live-data host, with faults on some units.
#include <gtest/gtest.h>

#include "LiveService.h"
#include "map/LiveBatches.h"
#include "map/TLivePoller.h"

namespace vantrel {
namespace {

using sim::TLiveFault;

TEST(LivePoller, FaultyUnitsFailAloneAndTheOthersAnswer) {
  TLiveService service(12);
  const QString hung = service.Tracker(0).unit, broken = service.Tracker(1).unit, empty = service.Tracker(2).unit,
                garbage = service.Tracker(3).unit;
  service.server.reset();  // faults are options of the server: start it again with them
  TLiveService faulty(12, {{hung, TLiveFault::Delay}, {broken, TLiveFault::Status500},
                           {empty, TLiveFault::Empty}, {garbage, TLiveFault::Garbage}});
  TLiveBatches batches;
  for (const auto &t : faulty.world.trackers) batches.Add(t.tid);
  TLivePollerOptions options;
  options.once = true;  // the default timeout, well below the hung host's delay and far above a busy machine's answers
  TLivePoller poller(options);
  // Each answer comes with its grid row, built on the worker with the context given.
  const int context = poller.SetRowContext(
      {{{"g1", "Everywhere", "(-90,-180),(-90,180),(90,180),(90,-180)"}},
       [](QStringView section, QStringView key) { return section.toString() + '/' + key.toString(); }});
  std::map<QString, TLiveResult> results;
  bool finished = false;
  QObject::connect(&poller, &TLivePoller::ResultsReady, [&] {
    for (TLiveResult &r : poller.TakeResults()) results[TrackersDic.Value(r.id).UnitID] = std::move(r);
  });
  QObject::connect(&poller, &TLivePoller::RoundsFinished, [&] { finished = true; });
  poller.SetBatches(batches.Batches());
  poller.Start();
  ASSERT_TRUE(WaitFor([&] { return finished; }, 25000));
  for (TLiveResult &r : poller.TakeResults()) results[TrackersDic.Value(r.id).UnitID] = std::move(r);
  ASSERT_EQ(results.size(), faulty.world.trackers.size());
  for (const auto &[unit, r] : results) {
    const bool faultyUnit = unit == hung || unit == broken || unit == empty || unit == garbage;
    EXPECT_EQ(bool(r.answer), !faultyUnit) << unit.toStdString() << " " << r.error.toStdString();
    EXPECT_EQ(bool(r.row), bool(r.answer)) << unit.toStdString();
    if (r.answer) {
      EXPECT_EQ(r.answer->json["tunit"].toString(), unit);  // the tracker's members were added
    }
    if (r.row) {
      EXPECT_EQ(r.rowContext, context);
      EXPECT_EQ(r.row->cells[4], unit);
      EXPECT_EQ(r.row->cells[26], "Everywhere");
    }
  }
  EXPECT_TRUE(results[broken].error.contains("500"));
  EXPECT_TRUE(results[hung].error.contains("no answer"));
}

TEST(LivePoller, StopsAtOnceWhileAHostHangs) {
  TLiveService probe(3);
  const QString hung = probe.Tracker(0).unit;
  probe.server.reset();
  TLiveService service(3, {{hung, TLiveFault::Delay}});
  TLivePoller poller;  // default timeout: the hung request is still in flight when Stop comes
  poller.SetBatches({QStringList{service.Tracker(0).tid}});
  poller.Start();
  WaitFor([] { return false; }, 300);
  ASSERT_TRUE(poller.Running());
  poller.Stop();
  EXPECT_FALSE(poller.Running());  // joined, not left running
  EXPECT_TRUE(poller.TakeResults().empty());
}

// A batch added while polling runs gets its first round at once, not at the
// next round of the others (a minute away here, so a slow machine cannot blur the two).
TEST(LivePoller, ANewBatchIsPolledAtOnce) {
  TLiveService service(43);
  TLiveBatches batches;
  for (int i = 0; i < 42; ++i) batches.Add(service.Tracker(i).tid);
  ASSERT_EQ(batches.Batches().size(), 2u);
  TLivePollerOptions options;
  options.intervalMs = 60000;
  TLivePoller poller(options);
  QSet<QString> answered;
  QObject::connect(&poller, &TLivePoller::ResultsReady, [&] {
    for (const TLiveResult &r : poller.TakeResults())
      if (r.answer) answered.insert(r.id);
  });
  poller.SetBatches(batches.Batches());
  poller.Start();
  ASSERT_TRUE(WaitFor([&] { return answered.size() == 42; }, 20000));
  batches.Add(service.Tracker(42).tid);
  ASSERT_EQ(batches.Batches().size(), 3u);
  poller.SetBatches(batches.Batches());
  EXPECT_TRUE(WaitFor([&] { return answered.contains(service.Tracker(42).tid); }, 20000));
  poller.Stop();
}

}  // namespace
}  // namespace vantrel
