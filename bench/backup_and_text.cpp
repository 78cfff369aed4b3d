// Backup save and load of a historical tab, and the command line's CSV and JSON
// writers on the same tab, each next to the historical report's own time in
// the same run (medians of several runs), with the memory each step needs
// beyond the record table.
// Usage: bench_backup_and_text [records [runs]]   records default 1000000, runs default 3.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "BenchRecords.h"
#include "reports/ReportBackup.h"
#include "reports/Reports.h"
#include "reports/TabTextWriters.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int Interval = 10;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds of the process: steadier than wall time while other builds load the machine.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Resident memory now and its peak since the last reset, in MB.
double StatusMB(const char *field) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ')[0].toDouble() / 1024;
  return -1;
}
void ResetPeak() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// One PX740 tracker: runs of driving and parking, events, inputs.
void WriteRecords(const QString &path, int n) {
  bench::TRecordFileWriter file(path);
  double odo = 1000;
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    const bool moving = (i / 40) % 3 != 0;
    const int speed = moving ? 30 + i % 70 : 0;
    odo += speed * Interval / 3600.0;
    v = {std::to_string(i + 1),
         std::to_string(Start + int64_t(i) * Interval),
         "24." + std::to_string(400000 + i % 99991),
         "54." + std::to_string(300000 + i % 77773),
         std::to_string(speed),
         std::to_string(i % 360),
         std::to_string(odo),
         "1," + std::to_string(i % 500 == 0 ? 23 : 35) + ",9,20,0,1,0,0,0," + std::to_string((i / 700) % 2) +
             ",0,0,0,0,0,0,0,1," + (moving ? "1" : std::to_string((i / 13) % 2)) + ",0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  WriteRecords(account + "/trk_t1", n);
  std::printf("records: %d, runs: %d, load average before: %s\n", n, runs, qPrintable(bench::LoadAverage()));

  TReportSource source;
  source.DataFolders = {dir.path()};
  source.AccountDb = "acc";
  source.InfoPath = account + "/info";
  source.Lang = [](QStringView, QStringView key) { return key.toString(); };
  TReportChoices choices;
  choices.TypePosition = 1;
  choices.FromPicker = UnixSecondsToDateTime(Start);
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(n) * Interval);

  // Wall and CPU seconds of each step.
  struct TTimes {
    std::vector<double> wall, cpu;
  } report, save, load, csv, json;
  auto timed = [](TTimes &t, auto &&step) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    step();
    t.wall.push_back(Seconds(start));
    t.cpu.push_back(CpuSeconds() - cpu);
  };
  double saveExtra = 0, loadExtra = 0, textExtra = 0, grid = 0, fileMB = 0;
  const QString backup = dir.path() + "/bench.obak", text = dir.path() + "/bench.txt";
  for (int run = 0; run < runs; ++run) {
    TTrackingSearch criteria;
    TReportTab tab;
    timed(report, [&] { tab = HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria); });
    tab.Caption = "V1 | D1";
    grid = tab.Records->Rows.MemoryBytes() / 1048576.0;

    double before = StatusMB("VmRSS:");
    ResetPeak();
    timed(save, [&] { SaveBackup({&tab}, backup); });
    saveExtra = std::max(saveExtra, StatusMB("VmHWM:") - before);
    fileMB = QFile(backup).size() / 1048576.0;

    for (const bool isJson : {false, true}) {
      before = StatusMB("VmRSS:");
      ResetPeak();
      timed(isJson ? json : csv, [&] {
        std::FILE *out = std::fopen(qPrintable(text), "wb");
        const TByteSink sink = [out](std::string_view b) { std::fwrite(b.data(), 1, b.size(), out); };
        (isJson ? WriteTabsJson : WriteTabsCsv)({&tab}, TTabTextOptions{}, sink);
        std::fclose(out);
      });
      textExtra = std::max(textExtra, StatusMB("VmHWM:") - before);
    }

    tab = TReportTab();  // the report's table freed before the load builds its own
    before = StatusMB("VmRSS:");
    ResetPeak();
    std::vector<TReportTab> loaded;
    timed(load, [&] { loaded = LoadBackup(backup, source.Lang); });
    const double table = loaded[0].Records->Rows.MemoryBytes() / 1048576.0;
    loadExtra = std::max(loadExtra, StatusMB("VmHWM:") - before - table);
    if (loaded[0].RecordsCount != n) std::printf("(loaded %d records)\n", loaded[0].RecordsCount);
  }
  const double r = bench::Median(report.wall), rc = bench::Median(report.cpu);
  auto line = [&](const char *name, const TTimes &t, double plus) {
    std::printf("%-18s %7.3f s (cpu %.3f s)  %.2f x report (cpu %.2f x)\n", name, bench::Median(t.wall), bench::Median(t.cpu),
                (plus * r + bench::Median(t.wall)) / r, (plus * rc + bench::Median(t.cpu)) / rc);
  };
  std::printf("historical report: %7.3f s (cpu %.3f s)  record table %.0f MB\n", r, rc, grid);
  line("backup save:", save, 0);
  line("backup load:", load, 0);
  line("report + csv:", csv, 1);
  line("report + json:", json, 1);
  std::printf("memory beyond the record table: save +%.0f MB, load +%.0f MB, csv/json +%.0f MB; backup file %.0f MB\n",
              saveExtra, loadExtra, textExtra, fileMB);
  std::printf("load average after: %s\n", qPrintable(bench::LoadAverage()));
  return 0;
}
