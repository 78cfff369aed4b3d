// The map page under load, in a real web view: 500 live vehicles moved in one
// call (until the page has run it), each followed by a second in which the
// page paints and then idles, with the UI-thread probe's figures
// (BenchProbe.h). Medians of 3 runs. (Replay paths and the 100 k-point track:
// bench_ui_replay.)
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

#include "BenchMapWindow.h"
#include "BenchProbe.h"
#include "BenchStats.h"
#include "BenchWait.h"
#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TMapView.h"
#include "storage/SharedModel.h"

using namespace vantrel;

int main(int argc, char **argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  bench::TProbedApplication app(argc, argv);
  const int vehicles = argc > 1 ? std::atoi(argv[1]) : 500;
  QTemporaryDir dir;
  AppSettings.AppPath = dir.path() + "/";
  TMapToolsForm form(nullptr, true);
  if (!bench::ShowMapWindow(form)) return 1;
  TMapPageHost *host = form.Host();
  std::printf("load average before: %s\n", qPrintable(bench::LoadAverage()));

  bench::TUiProbe probe(QStringLiteral("map %1 live markers").arg(vehicles));
  std::vector<double> moveMs;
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
    // The first run places the markers; later runs move them.
    probe.Phase(run > 0 ? "moving" : "placing");
    t.start();
    host->RunPageCall("get_realtimeTrackers", QJsonArray{QJsonValue(items)});
    form.View()->page()->runJavaScript("liveMarkers.size", [&done](const QVariant &) { done = true; });
    bench::RunUntil([&] { return done; }, 60000);
    if (run > 0) moveMs.push_back(t.elapsed());
    // The second after the call: the page paints what it did, then nothing is
    // asked of it (what the machine's load alone costs).
    probe.Phase("the second after");
    bench::RunUntil([] { return false; }, 1000);
    probe.Stop();
  }
  std::printf("%d live markers moved in one call: median %.0f ms (runs %.0f %.0f %.0f)\n", vehicles,
              bench::Median(moveMs), moveMs[0], moveMs[1], moveMs[2]);
  probe.Summary();
  std::printf("load average after: %s\n", qPrintable(bench::LoadAverage()));
  std::printf("console errors: %d\n", host->ConsoleErrors());
  delete form.BrowserPanel;
  return 0;
}
