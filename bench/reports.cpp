// The historical report and the running/parking report (daily split) over one
// tracker's records, next to a raw sqlite3 scan of the same rows by the same
// statement, in the same run, with the peak resident memory of each step.
// Usage: bench_reports [records [steps]]   records default 1000000; steps: any of raw, historical,
// daily, whole joined by "," (default all; ratios need their reference step).
#include "reports/Reports.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "BenchStats.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "BenchRecords.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int Interval = 10;

// The statement the loader runs, every column read as text.
double RawScan(const QString &path, int64_t from, int64_t to, int64_t &rows) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, TrackQuerySql(false, true).toUtf8().constData(), -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, "V", -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, "D", -1, SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 3, from);
  sqlite3_bind_int64(stmt, 4, to);
  size_t bytes = 0;
  rows = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      sqlite3_column_text(stmt, c);
      bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
    }
    ++rows;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (bytes == 0) std::puts("(no bytes read)");
  return bench::Seconds(start);
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const QStringList steps = QString(argc > 2 ? argv[2] : "raw,historical,daily,whole").split(',');
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  auto start = std::chrono::steady_clock::now();
  bench::WritePx740Records(account + "/trk_t1", n, Start, Interval);
  std::printf("records: %d written in %.2f s\n", n, bench::Seconds(start));

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  TReportChoices choices;
  choices.TypePosition = 1;
  choices.FromPicker = UnixSecondsToDateTime(Start);
  choices.ToPicker = UnixSecondsToDateTime(Start + int64_t(n) * Interval);
  const int64_t from = Start, to = Start + int64_t(n) * Interval;

  bench::ResetPeak();
  int64_t rows = 0;
  double cpu = bench::CpuSeconds();
  double raw = 1, rawCpu = 1;
  if (steps.contains("raw")) {
    raw = RawScan(account + "/trk_t1", from, to, rows);
    rawCpu = bench::CpuSeconds() - cpu;
    const double rawPeak = bench::PeakMB();
    std::printf("raw sqlite3 scan:      %8.3f s (cpu %.3f s)  %lld rows  peak %.0f MB\n", raw, rawCpu,
                static_cast<long long>(rows), rawPeak);
  }

  bench::ResetPeak();
  start = std::chrono::steady_clock::now();
  cpu = bench::CpuSeconds();
  TTrackingSearch criteria;
  double historical = 1, historicalCpu = 1;
  if (steps.contains("historical")) {
    const TReportTab tab = HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria);
    historical = bench::Seconds(start);
    historicalCpu = bench::CpuSeconds() - cpu;
    std::printf(
        "historical report:     %8.3f s (cpu %.3f s)  %d rows  peak %.0f MB  (%.2f x raw, cpu %.2f x; grid %.0f MB)\n",
        historical, historicalCpu, tab.Records->DataRowCount(), bench::PeakMB(), historical / raw, historicalCpu / rawCpu,
        tab.Records->Rows.MemoryBytes() / 1048576.0);
  }

  bench::ResetPeak();
  choices.ReportIndex = 1;
  choices.Split = "d";
  start = std::chrono::steady_clock::now();
  cpu = bench::CpuSeconds();
  if (steps.contains("daily")) {
    const TReportTab tab = OnOffReport({"t1", "u1", "V1", "D1", "5"}, choices, source);
    const double onoff = bench::Seconds(start), onoffCpu = bench::CpuSeconds() - cpu;
    std::printf(
        "running/parking daily: %8.3f s (cpu %.3f s)  %d rows, %lld days  peak %.0f MB  (%.2f x historical, cpu %.2f "
        "x)\n",
        onoff, onoffCpu, tab.Main.DataRowCount(), static_cast<long long>(tab.Summary[0].size() - 1), bench::PeakMB(),
        onoff / historical, onoffCpu / historicalCpu);
  }
  // One segment over the whole span: the largest record grid and period table an on/off report holds.
  bench::ResetPeak();
  choices.Split = "";
  start = std::chrono::steady_clock::now();
  cpu = bench::CpuSeconds();
  if (steps.contains("whole")) {
    const TReportTab tab = OnOffReport({"t1", "u1", "V1", "D1", "5"}, choices, source);
    std::printf("running/parking whole: %8.3f s (cpu %.3f s)  %d rows  peak %.0f MB\n", bench::Seconds(start),
                bench::CpuSeconds() - cpu, tab.Main.DataRowCount(), bench::PeakMB());
  }
  return 0;
}
