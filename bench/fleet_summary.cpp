// The fleet summary against the three single reports it stands for. A fleet of
// PX740 trackers with one record every 30 s: the summary on one worker against
// the running/parking, idling and overspeed reports of every vehicle run one
// after another (one core each), the summary's speed-up on two workers, and the
// peak resident memory of each step; medians of the runs with the load average.
// Usage: bench_fleet_summary [vehicles [days [runs [split]]]]   defaults 100 30 3 continues
//        (split: continues or daily)
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "BenchRecords.h"
#include "BenchStats.h"
#include "reports/FleetSummary.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int Interval = 30;

struct TStep {
  std::vector<double> wall, cpu, peak;
  void Print(const char *name) const {
    std::printf("%-28s median %8.3f s wall, %8.3f s cpu, peak %6.0f MB  (runs:", name, bench::Median(wall),
                bench::Median(cpu), bench::Median(peak));
    for (double w : wall) std::printf(" %.3f", w);
    std::printf(")\n");
  }
};

template <typename F>
void Measure(TStep &step, F &&f) {
  bench::ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const double cpu = bench::CpuSeconds();
  f();
  step.wall.push_back(bench::Seconds(start));
  step.cpu.push_back(bench::CpuSeconds() - cpu);
  step.peak.push_back(bench::PeakMB());
}

}  // namespace

int main(int argc, char **argv) {
  const int vehicles = argc > 1 ? std::atoi(argv[1]) : 100;
  const int days = argc > 2 ? std::atoi(argv[2]) : 30;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  const bool daily = argc > 4 && std::string(argv[4]) == "daily";
  const int perVehicle = days * 86400 / Interval;

  QTemporaryDir dir;
  const QString account = dir.path() + "/acc";
  QDir().mkpath(account);
  const auto info = TConnection::Sqlite(account + "/info");
  info->Connect(true);
  info->InsertData(Schemas::CreateTrks);
  std::vector<TVehicleRec> fleet;
  auto start = std::chrono::steady_clock::now();
  for (int k = 1; k <= vehicles; ++k) {
    const QString n = QString::number(k), tid = "t" + n, db = "trk_t" + n;
    info->InsertData(QStringLiteral("insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
                                    "values (?,?,?,?,'5',?,'80','0','','')"),
                     {tid, "u" + n, "V" + n, "D" + n, db});
    // Each vehicle's day shifted a little: its periods do not line up with the others'.
    bench::WritePx740Records(account + "/" + db, perVehicle, Start + k * 7, Interval);
    fleet.push_back({tid, "u" + n, "V" + n, "D" + n, "5"});
  }
  std::printf("fleet: %d vehicles x %d days, %lld records written in %.1f s\n", vehicles, days,
              static_cast<long long>(vehicles) * perVehicle, bench::Seconds(start));
  std::printf("load average before: %s\n", bench::LoadAverage().toLatin1().constData());

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  TReportChoices choices;
  choices.TypePosition = static_cast<int>(TTrackerModel::PX740);
  choices.Split = daily ? "d" : "";
  choices.FromPicker = UnixSecondsToDateTime(Start);
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(days) * 86400 + 3600);

  TStep singles, one, two;
  int64_t periods = 0;
  std::map<std::thread::id, double> lastMs;  // a worker's thread time after its last vehicle
  std::vector<double> splits;                // total worker time / the busiest worker's: the speed-up the work allows
  for (int r = 0; r < runs; ++r) {
    Measure(singles, [&] {
      for (const TVehicleRec &v : fleet)
        for (TReportKind kind : {TReportKind::running, TReportKind::idling, TReportKind::overspeed}) {
          TReportChoices c = choices;
          c.ReportIndex = ReportIndexOf(TTrackerModel::PX740, kind);
          periods += OnOffReport(v, c, source).Main.DataRowCount();
        }
    });
    TFleetRun run;
    run.Threads = 1;
    int rows = 0;
    Measure(one, [&] { rows = FleetSummary(fleet, choices, source, run).Main.DataRowCount(); });
    run.Threads = 2;
    // Each worker's processor time, read on its own thread after every vehicle it sums up
    // (the calling thread works too: its time counts from here).
    const std::thread::id caller = std::this_thread::get_id();
    const double callerStart = bench::ThreadCpuMs();
    run.Progress = [&](int, int) { lastMs[std::this_thread::get_id()] = bench::ThreadCpuMs(); };
    lastMs.clear();
    Measure(two, [&] { rows = FleetSummary(fleet, choices, source, run).Main.DataRowCount(); });
    double total = 0, longest = 0;
    for (const auto &[id, end] : lastMs) {
      const double ms = end - (id == caller ? callerStart : 0);
      total += ms;
      longest = std::max(longest, ms);
    }
    splits.push_back(longest > 0 ? total / longest : 0);
    std::printf("run %d: singles %.3f s, fleet on one worker %.3f s, on two %.3f s (%d rows); load %s\n", r + 1,
                singles.wall.back(), one.wall.back(), two.wall.back(), rows,
                bench::LoadAverage().toLatin1().constData());
  }
  std::printf("(%lld periods listed by the single reports)\n", static_cast<long long>(periods));
  singles.Print("three single reports:");
  one.Print("fleet summary, 1 worker:");
  two.Print("fleet summary, 2 workers:");
  const double s = bench::Median(singles.wall), a = bench::Median(one.wall), b = bench::Median(two.wall);
  std::printf("fleet / singles (one core):  %.2f x wall, %.2f x cpu   (budget <= 0.7)\n", a / s,
              bench::Median(one.cpu) / bench::Median(singles.cpu));
  std::printf("speed-up on two workers:     %.2f x wall            (budget >= 1.7)\n", a / b);
  std::printf(
      "work split over two workers:  %.2f x (total worker cpu / busiest worker's: the speed-up\n"
      "                             two otherwise idle cores would show)\n",
      bench::Median(splits));
  std::printf("peak memory, 2 workers:      %.0f MB                  (budget <= 200)\n", bench::Median(two.peak));
  std::printf("load average after: %s (a shared machine: other work lowers the speed-up)\n",
              bench::LoadAverage().toLatin1().constData());
  return 0;
}
