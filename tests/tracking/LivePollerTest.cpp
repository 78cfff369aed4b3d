// Live polling against the simulator's live-data host, with faults on some units.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <map>

#include "SimHttp.h"
#include "map/LiveBatches.h"
#include "map/TLivePoller.h"
#include "storage/SharedModel.h"

namespace vantrel {
namespace {

using sim::TLiveFault;

QCoreApplication *App() {
  static int argc = 1;
  static char name[] = "test_tracking";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return QCoreApplication::instance();
}

// A simulated service whose trackers fill the shared dictionaries, their live host on loopback.
struct TLiveService {
  explicit TLiveService(int trackers, std::map<QString, TLiveFault> faults = {}) {
    App();
    sim::TSimParams p;
    p.trackers = trackers;
    p.start = 1700000000;
    p.dateBase = p.start;
    sim::TServeOptions o;
    o.world = sim::TSimWorld::Build(p);
    o.liveFaults = std::move(faults);
    world = o.world;
    server = std::make_unique<sim::TSimHttpServer>(o);
    server->Start();
    QHash<QString, TTrackerObj> dic;
    for (const sim::TTrackerSpec &t : world.trackers) {
      TTrackerObj obj{};
      obj.id = t.tid, obj.UnitID = t.unit, obj.ttype = t.ttype, obj.httphost = "h1", obj.VehicleReg = t.vehiclereg;
      dic.insert(t.tid, obj);
    }
    TrackersDic.Assign(std::move(dic));
    HostsDic.Assign(QHash<QString, THostObj>{{"h1", THostObj{"h1", "127.0.0.1", QString::number(server->Port())}}});
  }
  const sim::TTrackerSpec &Tracker(int i) const { return world.trackers[size_t(i)]; }
  sim::TSimWorld world;
  std::unique_ptr<sim::TSimHttpServer> server;
};

// Runs the event loop until done() or the time is up.
bool WaitFor(const std::function<bool()> &done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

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
  options.once = true;
  options.timeoutMs = 1500;
  TLivePoller poller(options);
  std::map<QString, TLiveResult> results;
  bool finished = false;
  QObject::connect(&poller, &TLivePoller::ResultsReady, [&] {
    for (TLiveResult &r : poller.TakeResults()) results[TrackersDic.Value(r.id).UnitID] = std::move(r);
  });
  QObject::connect(&poller, &TLivePoller::RoundsFinished, [&] { finished = true; });
  poller.SetBatches(batches.Batches());
  poller.Start();
  ASSERT_TRUE(WaitFor([&] { return finished; }, 10000));
  for (TLiveResult &r : poller.TakeResults()) results[TrackersDic.Value(r.id).UnitID] = std::move(r);
  ASSERT_EQ(results.size(), faulty.world.trackers.size());
  for (const auto &[unit, r] : results) {
    const bool faultyUnit = unit == hung || unit == broken || unit == empty || unit == garbage;
    EXPECT_EQ(bool(r.answer), !faultyUnit) << unit.toStdString() << " " << r.error.toStdString();
    if (r.answer) EXPECT_EQ(r.answer->json["tunit"].toString(), unit);  // the tracker's members were added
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

// A batch added while polling runs gets its first round at once, not at the next 10 s tick.
TEST(LivePoller, ANewBatchIsPolledAtOnce) {
  TLiveService service(43);
  TLiveBatches batches;
  for (int i = 0; i < 42; ++i) batches.Add(service.Tracker(i).tid);
  ASSERT_EQ(batches.Batches().size(), 2u);
  TLivePoller poller;
  QSet<QString> answered;
  QObject::connect(&poller, &TLivePoller::ResultsReady, [&] {
    for (const TLiveResult &r : poller.TakeResults())
      if (r.answer) answered.insert(r.id);
  });
  poller.SetBatches(batches.Batches());
  poller.Start();
  ASSERT_TRUE(WaitFor([&] { return answered.size() == 42; }, 10000));
  batches.Add(service.Tracker(42).tid);
  ASSERT_EQ(batches.Batches().size(), 3u);
  poller.SetBatches(batches.Batches());
  EXPECT_TRUE(WaitFor([&] { return answered.contains(service.Tracker(42).tid); }, 3000));
  poller.Stop();
}

}  // namespace
}  // namespace vantrel
