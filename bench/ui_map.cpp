// The map page under load, in a real web view: 500 live vehicles moved in one
// call (until the page has run it), with the longest time the user-interface
// thread is away from its event loop (a 10 ms timer records the longest gap
// between ticks). Medians of 3 runs. (Replay paths: bench_ui_replay.)
// Usage: bench_ui_map [vehicles]   default 500. Run under Xvfb (xvfb-run) or
// offscreen; as root with QTWEBENGINE_DISABLE_SANDBOX=1.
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
#include "BenchMapWindow.h"
#include "BenchWait.h"
#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TMapView.h"
#include "storage/SharedModel.h"

using namespace vantrel;

namespace {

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
  const int vehicles = argc > 1 ? std::atoi(argv[1]) : 500;
  QTemporaryDir dir;
  AppSettings.AppPath = dir.path() + "/";
  TMapToolsForm form(nullptr, true);
  if (!bench::ShowMapWindow(form)) return 1;
  TMapPageHost *host = form.Host();
  std::printf("load average before: %s\n", qPrintable(bench::LoadAverage()));

  TProbe probe;
  // The same probe while nothing is asked of the page: what the machine's load alone costs.
  std::vector<double> idleGap;
  for (int run = 0; run < 3; ++run) {
    probe.Start();
    QElapsedTimer idle;
    idle.start();
    bench::RunUntil([&] { return idle.elapsed() >= 1000; }, 2000);
    idleGap.push_back(probe.Stop());
  }
  std::vector<double> moveMs, moveGap;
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
    bench::RunUntil([&] { return done; }, 60000);
    if (run > 0) {  // the first run places the markers; later runs move them
      moveMs.push_back(t.elapsed());
      moveGap.push_back(probe.Stop());
    } else {
      probe.Stop();
    }
  }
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
