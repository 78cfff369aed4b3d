// Live tracking of many vehicles through the real map window: the simulator's
// live-data host (on a thread of its own) answers for N trackers, the polling
// worker asks every 10 s, and each answer is drawn into the tracking grid and
// onto the page. Per round (every vehicle drawn once): the round's time from
// its first request to its last vehicle drawn, the user-interface thread's processor time
// during it, and the UI-thread probe's figures of each round and of clearing (BenchProbe.h).
// Usage: bench_ui_live_tracking [trackers] [rounds]   defaults 500 and 3. Run
// under Xvfb (xvfb-run) or offscreen; as root with QTWEBENGINE_DISABLE_SANDBOX=1.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchMapWindow.h"
#include "BenchProbe.h"
#include "BenchStats.h"
#include "BenchWait.h"
#include "SimHttp.h"
#include "map/TLiveTracking.h"
#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "options/TAPPlanguages.h"

using namespace vantrel;

namespace {

// The map window, counting the units written into its grid.
class TCountingMap : public bench::TPassingMap {
 public:
  using TPassingMap::TPassingMap;
  int WriteTrackingRow(int row, const TTrackingCells &cells) override {
    Units.insert(cells[4]);
    if (Units.size() == Wanted) LastDrawn = Clock->elapsed();
    return TPassingMap::WriteTrackingRow(row, cells);
  }

  QSet<QString> Units;  // drawn in the current round
  qsizetype Wanted = 0;
  const QElapsedTimer *Clock = nullptr;
  qint64 LastDrawn = 0;  // on Clock, when the round's last vehicle was drawn
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  bench::TProbedApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 500;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir dir;
  AppSettings.AppPath = dir.path() + "/";
  TMapToolsForm form(nullptr, true);
  if (!bench::ShowMapWindow(form)) return 1;

  // The live-data host of a world with the trackers asked for, on its own thread.
  sim::TSimParams params;
  params.trackers = count;
  params.start = QDateTime::currentSecsSinceEpoch() - 86400;
  params.dateBase = params.start;
  sim::TServeOptions options;
  options.world = sim::TSimWorld::Build(params);
  QThread serverThread;
  std::atomic<int> port{0};
  sim::TSimHttpServer *server = nullptr;
  QObject::connect(&serverThread, &QThread::started, [&] {
    server = new sim::TSimHttpServer(options);
    server->Start();
    port = server->Port();
  });
  serverThread.start();
  bench::RunUntil([&] { return port > 0; }, 10000);
  QHash<QString, TTrackerObj> trackers;
  QStringList ids;
  for (const sim::TTrackerSpec &t : options.world.trackers) {
    if (ids.size() == count) break;
    TTrackerObj obj;
    obj.id = t.tid, obj.UnitID = t.unit, obj.ttype = t.ttype, obj.httphost = "h1", obj.VehicleReg = t.vehiclereg;
    obj.drivername = t.driver, obj.img = t.img, obj.SpeedLimit = t.speedlimit;
    trackers.insert(t.tid, obj);
    ids << t.tid;
  }
  TrackersDic.Assign(std::move(trackers));
  HostsDic.Assign(QHash<QString, THostObj>{{"h1", THostObj{"h1", "127.0.0.1", QString::number(port)}}});
  std::printf("%lld trackers; load average before: %s\n", static_cast<long long>(ids.size()), qPrintable(bench::LoadAverage()));

  TCountingMap map(form);
  map.Wanted = ids.size();
  TLiveTracking live(map, CurrentLanguageTexts());
  for (const QString &id : ids) live.Check(id);
  QElapsedTimer clock;
  map.Clock = &clock;
  bench::TUiProbe probe(QStringLiteral("live tracking %1 units").arg(ids.size()));
  std::vector<double> roundMs, cpuMs;
  live.Play();
  for (int r = 0; r <= rounds; ++r) {  // round 0 warms up (page pictures, first rows)
    map.Units.clear();
    clock.start();
    // The round starts with its first live request (the host counts them).
    const int requestsBefore = server->LiveRequests();
    qint64 firstRequest = -1;
    const double cpuBefore = bench::ThreadCpuMs();
    probe.Phase(r == 0 ? "first round" : "round");
    if (!bench::RunUntil(
            [&] {
              if (firstRequest < 0 && server->LiveRequests() > requestsBefore) firstRequest = clock.elapsed();
              return map.Units.size() >= ids.size();
            },
            60000, 5)) {
      std::printf("round %d: only %lld of %lld vehicles drawn\n", r, static_cast<long long>(map.Units.size()),
                  static_cast<long long>(ids.size()));
      return 1;
    }
    probe.Stop();
    const qint64 ms = map.LastDrawn - std::max<qint64>(firstRequest, 0);
    const double cpu = bench::ThreadCpuMs() - cpuBefore;
    std::printf("round %d: %lld ms, UI thread processor time %.0f ms (load %s)\n", r, static_cast<long long>(ms), cpu,
                qPrintable(bench::LoadAverage()));
    if (r == 0) continue;
    roundMs.push_back(ms);
    cpuMs.push_back(cpu);
  }
  live.Stop();
  // What the waiting costs by itself once tracking has stopped: the probe,
  // this loop's checks and the idle page, for as long as a round lasts (it is
  // part of every round's figure).
  {
    const double before = bench::ThreadCpuMs();
    probe.Phase("idle after stopping");
    bench::RunUntil([] { return false; }, 10000);
    probe.Stop();
    std::printf("idle for 10 s after stopping: UI thread processor time %.0f ms\n", bench::ThreadCpuMs() - before);
  }
  // Clear empties the grid of its 500 rows and the map of its markers.
  probe.Phase("clearing");
  live.Clear();
  bench::RunUntil([] { return false; }, 300, 5);
  probe.Stop();
  std::printf("median of %d rounds: round %.0f ms (budget 2000), UI thread processor time %.0f ms per round "
              "(budget 200)\n",
              rounds, bench::Median(roundMs), bench::Median(cpuMs));
  probe.Summary();
  QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
  return 0;
}
