// Tracking replay through the real map window: a vehicle of N records is
// replayed (OK) and its path timed from OK until the page says every point is
// in; then it plays at 100 ms a step for a few seconds. Reported per size, as
// the median of the runs: the path's time on screen, the longest and median
// tick (slider step to grid row written, on the user-interface thread), and a
// 10 ms probe timer's longest gap over the whole run (the longest event the
// thread ran; on 2 cores shared with the web engine this includes waiting for
// a core).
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

#include "BenchStats.h"
#include "BenchMapWindow.h"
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
  QApplication app(argc, argv);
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
  // The probe: the longest gap between its ticks.
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  int phase = 0;  // 0 drawing, 1 playing, 2 clearing
  qint64 phaseLongest[3] = {};
  QTimer probe;
  probe.setInterval(10);
  double lastCpu = 0, busiest = 0;  // the thread's processor time in its busiest gap
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    const double cpu = bench::ThreadCpuMs();
    longest = std::max(longest, now - last);
    phaseLongest[phase] = std::max(phaseLongest[phase], now - last);
    busiest = std::max(busiest, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  });
  probe.start();

  for (const int n : sizes) {
    const TReplaySource vehicle = Vehicle(n);
    std::vector<double> screenMs, tickMax, tickMedian, longestMs;
    for (int run = 0; run < Runs; ++run) {
      replay.Load({vehicle});
      replay.SetSpeed(3);
      added = -1;
      map.TickMs.clear();
      clock.start();
      last = longest = 0;
      lastCpu = bench::ThreadCpuMs(), busiest = 0;
      longestScript = 0, scripts = 0;
      phase = 0;
      std::fill(std::begin(phaseLongest), std::end(phaseLongest), 0);
      QElapsedTimer onScreen;
      onScreen.start();
      replay.Build({0}, [] { return QRgb(0xD02020); });
      if (!bench::RunUntil([&] { return added >= 0; }, 120000, 5)) {
        std::printf("%d points: the page never said the path is in\n", n);
        return 1;
      }
      screenMs.push_back(double(onScreen.elapsed()));
      replay.SetSpeed(0);
      phase = 1;
      replay.PlayAll();
      bench::RunUntil([] { return false; }, 3000, 5);
      phase = 2;
      replay.Clear();
      bench::RunUntil([] { return false; }, 300, 5);  // the page lets the path go
      longestMs.push_back(double(longest));
      tickMax.push_back(map.TickMs.empty() ? 0 : *std::max_element(map.TickMs.begin(), map.TickMs.end()));
      tickMedian.push_back(bench::Median(map.TickMs));
      std::printf(
          "  run %d: %d points drawn (%d in the page) in %.0f ms; %zu ticks, longest %.2f ms; longest event %lld ms "
          "(drawing %lld, playing %lld, clearing %lld); busiest gap %.0f ms of processor time; %zu statements, "
          "the longest handed over in %.1f ms\n",
          run + 1, n, added, screenMs.back(), map.TickMs.size(), tickMax.back(), static_cast<long long>(longest),
          static_cast<long long>(phaseLongest[0]), static_cast<long long>(phaseLongest[1]),
          static_cast<long long>(phaseLongest[2]), busiest, scripts, longestScript);
    }
    std::printf(
        "%d points: on screen %.0f ms, tick longest %.2f ms (median %.2f ms), longest event %.0f ms "
        "(medians of %d); RSS %.0f MB; load average %s\n",
        n, bench::Median(screenMs), bench::Median(tickMax), bench::Median(tickMedian), bench::Median(longestMs), Runs,
        bench::RssMB(), qPrintable(bench::LoadAverage()));
  }
  return 0;
}
