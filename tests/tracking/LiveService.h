#pragma once
// A simulated tracking service for the live tests: its trackers fill the
// shared dictionaries and its live-data host answers on loopback.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "SimHttp.h"
#include "storage/SharedModel.h"

namespace vantrel {


inline QCoreApplication *App() {
  static int argc = 1;
  static char name[] = "test_tracking";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return QCoreApplication::instance();
}

// A simulated service whose trackers fill the shared dictionaries, their live host on loopback.
struct TLiveService {
  explicit TLiveService(int trackers, std::map<QString, sim::TLiveFault> faults = {}) {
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
inline bool WaitFor(const std::function<bool()> &done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

}  // namespace vantrel
