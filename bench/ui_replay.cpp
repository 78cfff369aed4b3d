// Tracking replay through the real map window: a vehicle of N records is
// replayed (OK) and its path timed from OK until the page says every point is
// in; then it plays at 100 ms a step for a few seconds and is cleared. Reported
// per size, as the median of the runs: the path's time on screen, the longest
// and median tick (slider step to grid row written, on the user-interface
// thread), and the UI-thread probe's figures of the phases drawing, playing and
// clearing (BenchProbe.h).
// Usage: bench_ui_replay [points ...]   default 100000 1000000, 3 runs each.
// Run under Xvfb (xvfb-run) or offscreen; as root with QTWEBENGINE_DISABLE_SANDBOX=1.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchMapWindow.h"
#include "BenchProbe.h"
#include "BenchStats.h"
#include "BenchWait.h"
#include "map/TMapPageHost.h"
#include "map/TTrackingReplay.h"
#include "map/forms/TMapToolsForm.h"
#include "options/TAPPlanguages.h"

using namespace vantrel;

namespace {

// A ZR vehicle of n records wandering about the map's centre, moving and standing by turns.
TReplaySource Vehicle(int n) {
  auto s = std::make_shared<TTrackingReplyObject>();
  s->id = "U1", s->VehicleReg = "Van 1", s->Driver = "Driver 1", s->TrType = "1", s->SpeedLimit = "80";
  s->Image = "car1";
  s->Defs = BuildColumnDefs(TTrackerModel::ZR, CurrentLanguageTexts());
  auto grid = std::make_shared<TResultGrid>(s->Defs.ColCount());
  QRandomGenerator random(7);
  double lat = 25.28, lng = 51.52;
  QStringList cells(s->Defs.ColCount());
  for (int i = 0; i < n; ++i) {
    const bool moving = (i / 50) % 3 != 0;
    if (moving) {
      lat = std::clamp(lat + (random.generateDouble() - 0.5) * 0.0004, 25.1, 25.5);
      lng = std::clamp(lng + (random.generateDouble() - 0.5) * 0.0004, 51.3, 51.7);
    }
    cells[s->Defs.Col(TField::time)] = QString::number(1700000000 + i * 10);
    cells[s->Defs.Col(TField::lat)] = QString::number(lat, 'f', 6);
    cells[s->Defs.Col(TField::lng)] = QString::number(lng, 'f', 6);
    cells[s->Defs.Col(TField::speed)] = moving ? QStringLiteral("42") : QStringLiteral("0");
    cells[s->Defs.Col(TField::direction)] = QString::number(i % 360);
    grid->Rows.AddRow(cells);
  }
  s->data = grid;
  return s;
}

// The map window, timing each tick: from the slider's step to its grid row written.
class TTimingMap : public bench::TPassingMap {
 public:
  using TPassingMap::TPassingMap;
  int WriteTrackingRow(int row, const TTrackingCells &cells) override {
    const int written = TPassingMap::WriteTrackingRow(row, cells);
    if (Tick.isValid()) TickMs.push_back(double(Tick.nsecsElapsed()) / 1e6), Tick.invalidate();
    return written;
  }

  QElapsedTimer Tick;  // started by a tick, read when its row is written
  std::vector<double> TickMs;
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  bench::TProbedApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  constexpr int Runs = 3;
  QTemporaryDir dir;
  AppSettings.AppPath = dir.path() + "/";
  TMapToolsForm form(nullptr, true);
  if (!bench::ShowMapWindow(form, 5)) return 1;
  // The longest hand-over of one statement to the web view (the path goes in many).
  double longestScript = 0;
  size_t scripts = 0;
  {
    auto run = form.Host()->RunScript;
    form.Host()->RunScript = [run, &longestScript, &scripts](const QString &script) {
      QElapsedTimer t;
      t.start();
      run(script);
      longestScript = std::max(longestScript, double(t.nsecsElapsed()) / 1e6);
      ++scripts;
    };
  }
  TTimingMap map(form);
  TTrackingReplay replay(map, CurrentLanguageTexts());
  QObject::connect(&replay, &TTrackingReplay::PositionChanged, [&] { map.Tick.start(); });
  int added = -1;
  QObject::connect(form.Host(), &TMapPageHost::ReplayAdded, [&](int, int points) { added = points; });
  for (const int n : sizes) {
    const TReplaySource vehicle = Vehicle(n);
    bench::TUiProbe probe(QStringLiteral("replay %1 points").arg(n));
    std::vector<double> screenMs, tickMax, tickMedian, buildMs;
    for (int run = 0; run < Runs; ++run) {
      replay.Load({vehicle});
      replay.SetSpeed(3);
      added = -1;
      map.TickMs.clear();
      longestScript = 0, scripts = 0;
      probe.Phase("drawing");
      QElapsedTimer onScreen;
      onScreen.start();
      // Called here, not from an event: its time shows in the gap but in no event of the probe's list.
      const double buildCpu = bench::ThreadCpuMs();
      replay.Build({0}, [] { return QRgb(0xD02020); });
      buildMs.push_back(bench::ThreadCpuMs() - buildCpu);
      if (!bench::RunUntil([&] { return added >= 0; }, 120000, 5)) {
        std::printf("%d points: the page never said the path is in\n", n);
        return 1;
      }
      screenMs.push_back(double(onScreen.elapsed()));
      replay.SetSpeed(0);
      probe.Phase("playing");
      replay.PlayAll();
      bench::RunUntil([] { return false; }, 3000, 5);
      probe.Phase("clearing");
      replay.Clear();
      bench::RunUntil([] { return false; }, 300, 5);  // the page lets the path go
      probe.Stop();
      tickMax.push_back(map.TickMs.empty() ? 0 : *std::max_element(map.TickMs.begin(), map.TickMs.end()));
      tickMedian.push_back(bench::Median(map.TickMs));
      std::printf(
          "  run %d: %d points drawn (%d in the page) in %.0f ms; %zu ticks, longest %.2f ms; %zu statements, "
          "the longest handed over in %.1f ms; Build itself %.1f ms UI-thread CPU\n",
          run + 1, n, added, screenMs.back(), map.TickMs.size(), tickMax.back(), scripts, longestScript, buildMs.back());
    }
    std::printf("%d points: on screen %.0f ms (budget 2000), tick longest %.2f ms (median %.2f ms), medians of %d; "
                "RSS %.0f MB; load average %s\n",
                n, bench::Median(screenMs), bench::Median(tickMax), bench::Median(tickMedian), Runs, bench::RssMB(),
                qPrintable(bench::LoadAverage()));
    probe.Summary();
  }
  return 0;
}
