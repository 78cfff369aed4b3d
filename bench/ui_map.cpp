// The map page under load, in a real web view: a 100 k-point replay track
// drawn (from the call until all its parts are in and the page has shown two
// frames since) and 500
// live vehicles moved in one call (until the page has run it), each with the
// longest time the user-interface thread is away from its event loop (a
// 10 ms timer records the longest gap between ticks). Medians of 3 runs.
// Usage: bench_ui_map [points] [vehicles]   defaults 100000 and 500. Run under
// Xvfb (xvfb-run) or offscreen; as root with QTWEBENGINE_DISABLE_SANDBOX=1.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchStats.h"
#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TMapView.h"
#include "storage/SharedModel.h"

using namespace vantrel;

namespace {

bool RunUntil(const std::function<bool()> &done, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// The longest gap between the ticks of a 10 ms timer while it runs.
struct TProbe {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  TProbe() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
  }
  void Start() {
    longest = 0;
    clock.start();
    last = 0;
    timer.start();
  }
  qint64 Stop() {
    timer.stop();
    return longest;
  }
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  const int points = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int vehicles = argc > 2 ? std::atoi(argv[2]) : 500;
  QTemporaryDir dir;
  AppSettings.AppPath = dir.path() + "/";
  TMapToolsForm form(nullptr, true);
  form.BrowserPanel->setParent(nullptr);
  form.BrowserPanel->resize(1200, 800);
  form.BrowserPanel->show();
  TMapPageHost *host = form.Host();
  if (!RunUntil([host] { return host->IsReady(); }, 120000)) {
    std::printf("the page did not load\n");
    return 1;
  }
  std::printf("load average before: %s\n", qPrintable(bench::LoadAverage()));

  // A winding track around the default centre, moving at varying speeds.
  QString path, speeds;
  path.reserve(points * 26);
  for (int i = 0; i < points; ++i) {
    const double a = i * 0.0007;
    path += QStringLiteral("%1(%2,%3)")
                .arg(i ? "," : "")
                .arg(25.3 + 0.2 * std::sin(a) + i * 1e-7, 0, 'f', 6)
                .arg(51.49 + 0.25 * std::cos(a * 1.3), 0, 'f', 6);
    speeds += QStringLiteral("%1%2").arg(i ? "," : "").arg(i % 50 ? 40 : 0);
  }
  // Painted: the page reports after two animation frames following the call.
  int painted = 0, added = 0;
  QObject::connect(host, &TMapPageHost::ReplayAdded, [&](int index, int count) {
    if (index < 0)
      ++painted;
    else if (count == points)
      ++added;
  });
  TProbe probe;
  // The same probe while nothing is asked of the page: what the machine's load alone costs.
  std::vector<double> idleGap;
  for (int run = 0; run < 3; ++run) {
    probe.Start();
    QElapsedTimer idle;
    idle.start();
    RunUntil([&] { return idle.elapsed() >= 1000; }, 2000);
    idleGap.push_back(probe.Stop());
  }
  std::vector<double> trackMs, trackGap, moveMs, moveGap;
  for (int run = 0; run < 3; ++run) {
    host->RunPageCall("removeTrackingReplay");
    const int before = painted, addedBefore = added;
    QElapsedTimer t;
    probe.Start();
    t.start();
    host->SendTrackingReplay(path, speeds, "#0055FF");
    RunUntil([&] { return added > addedBefore; }, 60000);
    form.View()->page()->runJavaScript(
        "requestAnimationFrame(() => requestAnimationFrame(() => host.replayAdded(-1, 0)));");
    RunUntil([&] { return painted > before; }, 60000);
    trackMs.push_back(t.elapsed());
    trackGap.push_back(probe.Stop());
  }
  for (int run = 0; run < 4; ++run) {
    QJsonArray items;
    for (int v = 0; v < vehicles; ++v) {
      const double a = v * 0.37 + run;
      items.append(QJsonArray{QString("unit%1").arg(v), 25.3 + 0.15 * std::sin(a), 51.49 + 0.2 * std::cos(a),
                              QString("Van %1").arg(v), "icon_car1_driver.png", v % 7 ? "none" : "speedlimit.png",
                              (v * 13 + run * 40) % 360, "0"});
    }
    bool done = false;
    QElapsedTimer t;
    probe.Start();
    t.start();
    host->RunPageCall("get_realtimeTrackers", QJsonArray{QJsonValue(items)});
    form.View()->page()->runJavaScript("liveMarkers.size", [&done](const QVariant &) { done = true; });
    RunUntil([&] { return done; }, 60000);
    if (run > 0) {  // the first run places the markers; later runs move them
      moveMs.push_back(t.elapsed());
      moveGap.push_back(probe.Stop());
    } else {
      probe.Stop();
    }
  }
  std::printf("track of %d points drawn: median %.0f ms (runs %.0f %.0f %.0f), longest UI-thread gap %.0f ms\n", points,
              bench::Median(trackMs), trackMs[0], trackMs[1], trackMs[2], bench::Median(trackGap));
  std::printf(
      "%d live markers moved in one call: median %.0f ms (runs %.0f %.0f %.0f), longest UI-thread gap %.0f ms\n",
      vehicles, bench::Median(moveMs), moveMs[0], moveMs[1], moveMs[2], bench::Median(moveGap));
  std::printf("idle, 1 s: longest UI-thread gap median %.0f ms (runs %.0f %.0f %.0f)\n", bench::Median(idleGap), idleGap[0],
              idleGap[1], idleGap[2]);
  std::printf("load average after: %s\n", qPrintable(bench::LoadAverage()));
  std::printf("console errors: %d\n", host->ConsoleErrors());
  delete form.BrowserPanel;
  return 0;
}
