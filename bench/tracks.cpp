// Tracks of a historical tab of many records: the GPX writer next to the csv
// writer of the same tab (same run, both into a file), and the KML writer for
// information, each with the peak memory it adds to the record table. Each
// step runs several times; medians are reported with the load average.
// Usage: bench_tracks [records [runs]]   records default 1000000, runs default 3.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchRecords.h"
#include "BenchStats.h"
#include "reports/Reports.h"
#include "reports/TabTextWriters.h"
#include "reports/TrackExport.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int Interval = 10;

struct TStep {
  std::vector<double> wall, cpu, extra;
  double mb = 0;
};

// Runs write(sink) into a file and adds its times, the peak memory it added and the file's size.
void Timed(TStep &step, const QString &path, const std::function<void(const TByteSink &)> &write) {
  const double before = bench::RssMB();
  bench::ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const double cpu = bench::CpuSeconds();
  std::FILE *out = std::fopen(qPrintable(path), "wb");
  write([out](std::string_view b) { std::fwrite(b.data(), 1, b.size(), out); });
  std::fclose(out);
  step.wall.push_back(bench::Seconds(start));
  step.cpu.push_back(bench::CpuSeconds() - cpu);
  step.extra.push_back(bench::PeakMB() - before);
  step.mb = static_cast<double>(QFile(path).size()) / 1048576.0;
  QFile::remove(path);
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  bench::WritePx740Records(account + "/trk_t1", n, Start, Interval);
  std::printf("records: %d, runs: %d, load average before: %s\n", n, runs, qPrintable(bench::LoadAverage()));

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  TReportChoices choices;
  choices.TypePosition = static_cast<int>(TTrackerModel::PX740);
  choices.FromPicker = UnixSecondsToDateTime(Start);
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(n) * Interval);
  TTrackingSearch criteria;
  TReportTab tab = HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria);
  tab.Caption = "V1 | D1";
  std::printf("record table: %d records, %.0f MB\n", tab.Records->DataRowCount(),
              static_cast<double>(tab.Records->Rows.MemoryBytes()) / 1048576.0);

  TStep csv, gpx, kml;
  TTrackCounts counts;
  const QString path = dir.filePath("bench.out");
  for (int run = 0; run < runs; ++run) {
    Timed(csv, path, [&](const TByteSink &sink) { WriteTabsCsv({&tab}, TTabTextOptions{}, sink); });
    Timed(gpx, path, [&](const TByteSink &sink) { counts = WriteTracks(TTrackFormat::Gpx, {{&tab}}, {}, sink); });
    Timed(kml, path, [&](const TByteSink &sink) { WriteTracks(TTrackFormat::Kml, {{&tab}}, {}, sink); });
    std::printf("  run %d: csv cpu %.3f s, gpx cpu %.3f s (%.2f x), kml cpu %.3f s, load %s\n", run + 1,
                csv.cpu.back(), gpx.cpu.back(), gpx.cpu.back() / csv.cpu.back(), kml.cpu.back(),
                qPrintable(bench::LoadAverage()));
  }
  std::vector<double> ratio, wallRatio;
  for (size_t k = 0; k < csv.cpu.size(); ++k) {
    ratio.push_back(gpx.cpu[k] / csv.cpu[k]);
    wallRatio.push_back(gpx.wall[k] / csv.wall[k]);
  }
  auto line = [](const char *name, const TStep &s) {
    std::printf("%-4s %7.3f s (cpu %.3f s), file %.0f MB, peak memory +%.1f MB\n", name, bench::Median(s.wall),
                bench::Median(s.cpu), s.mb, bench::Median(s.extra));
  };
  line("csv:", csv);
  line("gpx:", gpx);
  line("kml:", kml);
  std::printf("gpx points %lld, left out %lld\n", static_cast<long long>(counts.Written),
              static_cast<long long>(counts.LeftOut));
  std::printf("gpx / csv: median cpu ratio %.2f x, wall ratio %.2f x (budget 1.3)\n", bench::Median(ratio),
              bench::Median(wallRatio));
  std::printf("load average after: %s\n", qPrintable(bench::LoadAverage()));
  return 0;
}
