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

}  // namespace

int main(int argc, char **argv) {
  // Text that is not a number reads as 0 here; the run count is then raised to 1, so the medians
  // below have at least one value.
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  bench::WritePx740Records(account + "/trk_t1", n, Start, Interval);
  std::printf("records: %d, runs: %d, load average before: %s\n", n, runs, qPrintable(bench::LoadAverage()));

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  TReportChoices choices;
  choices.TypePosition = 1;
  choices.FromPicker = UnixSecondsToDateTime(Start);
  // The range ends one interval after the last record, so all n fit: 1000000 records span 10000000
  // s. The widening to 64 bits comes before the multiplication, which would overflow an int above
  // 214748364 records.
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(n) * Interval);

  // Wall and CPU seconds of each step.
  struct TTimes {
    std::vector<double> wall, cpu;
  } report, save, load, csv, json;
  // Runs the step once and appends one wall and one processor figure. Processor time covers all
  // threads of the process, so it can exceed the wall time.
  auto timed = [](TTimes &t, auto &&step) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = bench::CpuSeconds();
    step();
    t.wall.push_back(bench::Seconds(start));
    t.cpu.push_back(bench::CpuSeconds() - cpu);
  };
  // The three extras keep the largest value of all runs; grid and fileMB hold the last run's.
  double saveExtra = 0, loadExtra = 0, textExtra = 0, grid = 0, fileMB = 0;
  const QString backup = dir.path() + "/bench.obak", text = dir.path() + "/bench.txt";
  for (int run = 0; run < runs; ++run) {
    TTrackingSearch criteria;
    TReportTab tab;
    timed(report, [&] { tab = HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria); });
    tab.Caption = "V1 | D1";
    grid = tab.Records->Rows.MemoryBytes() / 1048576.0;

    // Taken while the report's table is in memory, so the peak minus this figure is what the save
    // needs on top of it.
    double before = bench::RssMB();
    bench::ResetPeak();
    timed(save, [&] { SaveBackup({&tab}, backup); });
    saveExtra = std::max(saveExtra, bench::PeakMB() - before);
    fileMB = QFile(backup).size() / 1048576.0;

    for (const bool isJson : {false, true}) {
      before = bench::RssMB();
      bench::ResetPeak();
      // Opening and closing the file are timed too, so flushing the last buffered bytes counts.
      // Both formats overwrite the same file.
      timed(isJson ? json : csv, [&] {
        std::FILE *out = std::fopen(qPrintable(text), "wb");
        const TByteSink sink = [out](std::string_view b) { std::fwrite(b.data(), 1, b.size(), out); };
        (isJson ? WriteTabsJson : WriteTabsCsv)({&tab}, TTabTextOptions{}, sink);
        std::fclose(out);
      });
      textExtra = std::max(textExtra, bench::PeakMB() - before);
    }

    tab = TReportTab();  // the report's table freed before the load builds its own
    before = bench::RssMB();
    bench::ResetPeak();
    std::vector<TReportTab> loaded;
    timed(load, [&] { loaded = LoadBackup(backup, source.Lang); });
    const double table = loaded[0].Records->Rows.MemoryBytes() / 1048576.0;
    // The loaded table is part of the result, not overhead, so it is taken off: 100 MB before, a
    // 700 MB peak and a 500 MB table give 100 MB.
    loadExtra = std::max(loadExtra, bench::PeakMB() - before - table);
    if (loaded[0].RecordsCount != n) std::printf("(loaded %d records)\n", loaded[0].RecordsCount);
  }
  const double r = bench::Median(report.wall), rc = bench::Median(report.cpu);
  // plus is how many report times are added before dividing by the report's. With a 2 s report, a
  // 1 s step gives 0.50 x for plus 0 and 1.50 x for plus 1; the seconds printed stay the step's
  // own.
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
