#pragma once
// The probe every window benchmark runs on the user-interface thread: a 10 ms
// timer whose ticks measure, per named phase, the longest gap between two
// ticks in wall time (the longest event the thread ran, waiting for a core
// included) and the thread's own processor time in that gap, plus the most
// processor time of any gap. Processor time is read on the thread itself at
// each tick (CLOCK_THREAD_CPUTIME_ID), so it is steady while other programs
// load the machine. Goal of every phase: ≤ 16 ms of processor time and
// ≤ 33 ms wall (one frame).
//
// TProbedApplication also names the longest single event each phase delivered
// (receiver class, object name, event type): where to look first; and, for
// the longest and the busiest gap of each phase, the events that ran in it
// with their wall and UI-thread processor time (the three costliest), so a
// gap is told apart as the program's own work, a repaint of a window (the
// web view's host widget's UpdateRequest, type 77) or a wait for a core.
//
// Printed the same way by every bench: one line per run and phase, then the
// medians of the runs with the load average.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "BenchStats.h"

namespace vantrel::bench {

// Times every event it delivers on the user-interface thread (the outermost
// one only, as nested ones are part of it) and keeps the longest since the
// last TakeLongest.
class TProbedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject *receiver, QEvent *event) override {
    // notify serves every thread's events: only the user-interface thread's
    // are timed (the members below are that thread's alone).
    if (FDepth > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    // Named before delivery: the event may delete its receiver (a deferred delete).
    const char *className = receiver->metaObject()->className();
    const QString name = receiver->objectName();
    const int type = int(event->type());
    const qint64 start = FClock.isValid() ? FClock.nsecsElapsed() : (FClock.start(), 0);
    const double cpuStart = ThreadCpuMs();
    bool r;
    {
      // Left as it was however the delivery ends (an exception included).
      struct TDepth {
        int &depth;
        explicit TDepth(int &d) : depth(++d) {}
        ~TDepth() { --depth; }
      } depth(FDepth);
      r = QApplication::notify(receiver, event);
    }
    const double ms = double(FClock.nsecsElapsed() - start) / 1e6, cpu = ThreadCpuMs() - cpuStart;
    const QString what = QStringLiteral("%1 (%2) event %3").arg(QString::fromLatin1(className), name).arg(type);
    if (ms > FLongestMs) {
      FLongestMs = ms;
      FLongest = QStringLiteral("%1 %2 ms").arg(what).arg(ms, 0, 'f', 1);
    }
    TEventCost &cost = FGap[what];
    ++cost.count, cost.wallMs += ms, cost.cpuMs += cpu;
    return r;
  }
  // The longest event since the last call, described; and a new start.
  QString TakeLongest() {
    FLongestMs = 0;
    return std::exchange(FLongest, QString());
  }
  // The events delivered since the last call, the three of most wall time
  // first ("what xcount wall/CPU ms"), then the sum of all of them (what the
  // gap holds beyond it ran outside any event: the loop itself, or a caller
  // of the loop); and a new start.
  QString TakeGap() {
    std::vector<std::pair<QString, TEventCost>> costs(FGap.begin(), FGap.end());
    FGap.clear();
    std::sort(costs.begin(), costs.end(), [](const auto &a, const auto &b) { return a.second.wallMs > b.second.wallMs; });
    const auto text = [](const QString &what, const TEventCost &c) {
      return QStringLiteral("%1 x%2 %3/%4 ms").arg(what).arg(c.count).arg(c.wallMs, 0, 'f', 1).arg(c.cpuMs, 0, 'f', 1);
    };
    QString out;
    TEventCost all;
    for (size_t i = 0; i < costs.size(); ++i) {
      if (i < 3) out += (i ? QStringLiteral("; ") : QString()) + text(costs[i].first, costs[i].second);
      all.count += costs[i].second.count, all.wallMs += costs[i].second.wallMs, all.cpuMs += costs[i].second.cpuMs;
    }
    return costs.empty() ? out : out + QStringLiteral("; ") + text(QStringLiteral("all events"), all);
  }

 private:
  struct TEventCost {
    int count = 0;
    double wallMs = 0, cpuMs = 0;
  };
  int FDepth = 0;
  QElapsedTimer FClock;
  double FLongestMs = 0;
  QString FLongest;
  std::map<QString, TEventCost> FGap;  // events since the last TakeGap
};

// One phase of one run.
struct TPhaseFigures {
  double wallMs = 0;     // longest gap between ticks
  double cpuMs = 0;      // the thread's processor time in that gap
  double busiestMs = 0;  // the most processor time of any gap
  int ticks = 0;
  QString longestEvent;  // from TProbedApplication, when the bench runs one
  QString longestGap, busiestGap;  // the events of those gaps (TProbedApplication::TakeGap)
};

class TUiProbe {
 public:
  // name: printed before every line ("replay 100000", "search", ...).
  explicit TUiProbe(QString name) : FName(std::move(name)) {
    FTimer.setInterval(10);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
  }

  // Ends the phase under way (if any) and starts the named one; the probe
  // runs from the first phase until Stop.
  void Phase(const QString &phase) {
    if (!FPhase.isEmpty()) Close();
    FPhase = phase;
    FNow = TPhaseFigures{};
    if (auto *app = dynamic_cast<TProbedApplication *>(qApp)) app->TakeLongest();
    FLastWall.start();
    FLastCpu = ThreadCpuMs();
    Gap();  // what ran before the phase is not its own
    if (!FTimer.isActive()) FTimer.start();
  }
  // Ends the phase under way and the run: its lines are printed and kept for Summary.
  void Stop() {
    if (FPhase.isEmpty()) return;
    Close();
    FTimer.stop();
    FPhase.clear();
  }
  // The medians of every run of each phase, with the load average.
  void Summary() const {
    const QString load = LoadAverage();
    for (const QString &phase : FOrder) {
      const std::vector<TPhaseFigures> &runs = FRuns.at(phase);
      std::vector<double> wall, cpu, busiest;
      QString each;
      for (const TPhaseFigures &f : runs) {
        wall.push_back(f.wallMs), cpu.push_back(f.cpuMs), busiest.push_back(f.busiestMs);
        each += QStringLiteral(" %1/%2").arg(f.wallMs, 0, 'f', 0).arg(f.cpuMs, 0, 'f', 0);
      }
      const double w = Median(wall), c = Median(cpu), b = Median(busiest);
      std::printf("probe %s | %s: median of %zu: longest event %.1f ms wall, %.1f ms UI-thread CPU; busiest %.1f ms CPU "
                  "(runs wall/CPU:%s) %s; load %s\n",
                  qPrintable(FName), qPrintable(phase), runs.size(), w, c, b, qPrintable(each),
                  w <= 33 && std::max(c, b) <= 16 ? "within a frame" : "ABOVE a frame", qPrintable(load));
    }
    std::fflush(stdout);
  }
  const std::map<QString, std::vector<TPhaseFigures>> &Runs() const { return FRuns; }

 private:
  void Tick() {
    const double wall = double(FLastWall.nsecsElapsed()) / 1e6, cpu = ThreadCpuMs();
    FLastWall.start();
    Account(wall, cpu - FLastCpu);
    FLastCpu = cpu;
    ++FNow.ticks;
  }
  void Account(double wall, double cpu) {
    const QString events = Gap();
    if (wall > FNow.wallMs) FNow.wallMs = wall, FNow.cpuMs = cpu, FNow.longestGap = events;
    if (cpu > FNow.busiestMs) FNow.busiestMs = cpu, FNow.busiestGap = events;
  }
  static QString Gap() {
    auto *app = dynamic_cast<TProbedApplication *>(qApp);
    return app ? app->TakeGap() : QString();
  }
  // The stretch since the last tick belongs to the phase that ends.
  void Close() {
    Account(double(FLastWall.nsecsElapsed()) / 1e6, ThreadCpuMs() - FLastCpu);
    if (auto *app = dynamic_cast<TProbedApplication *>(qApp)) FNow.longestEvent = app->TakeLongest();
    if (!FRuns.count(FPhase)) FOrder.push_back(FPhase);
    FRuns[FPhase].push_back(FNow);
    std::printf("probe %s | %s | run %d: longest event %.1f ms wall, %.1f ms UI-thread CPU; busiest %.1f ms CPU; "
                "%d ticks%s%s\n",
                qPrintable(FName), qPrintable(FPhase), int(FRuns[FPhase].size()), FNow.wallMs, FNow.cpuMs, FNow.busiestMs, FNow.ticks,
                FNow.longestEvent.isEmpty() ? "" : "; longest single event: ", qPrintable(FNow.longestEvent));
    if (!FNow.longestGap.isEmpty()) std::printf("    longest gap's events (wall/CPU): %s\n", qPrintable(FNow.longestGap));
    if (!FNow.busiestGap.isEmpty()) std::printf("    busiest gap's events (wall/CPU): %s\n", qPrintable(FNow.busiestGap));
    std::fflush(stdout);
  }

  QString FName, FPhase;
  QTimer FTimer;
  QElapsedTimer FLastWall;
  double FLastCpu = 0;
  TPhaseFigures FNow;
  std::vector<QString> FOrder;
  std::map<QString, std::vector<TPhaseFigures>> FRuns;
};

}  // namespace vantrel::bench
