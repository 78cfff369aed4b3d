// Reports cost in proportion to the span asked for: a one-year record database
// of one tracker, the historical report of one day next to the whole year, and
// the track query over the whole year with and without the time index (the
// plan the query had before the index existed), raw sqlite3, same run.
// Usage: bench_report_span [records [runs]]   records default 1000000, runs default 3.
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchStats.h"
#include "reports/Reports.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "BenchRecords.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int64_t Year = 365 * 86400;

void WriteYear(const QString &path, int n) {
  bench::TRecordFileWriter file(path);
  const int64_t step = Year / n;
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    const int speed = (i / 40) % 3 ? 30 + i % 70 : 0;
    v = {std::to_string(i + 1),         std::to_string(Start + i * step), "24.4" + std::to_string(i % 997),
         "54.3" + std::to_string(i % 991), std::to_string(speed),         std::to_string(i % 360),
         std::to_string(1000 + i / 10),  "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

// The track query over [from, to] as the loader runs it, every column read as text.
double RawQuery(const QString &path, bool indexed, int64_t from, int64_t to) {
  QString sql = TrackQuerySql(false, true);
  if (!indexed) sql.replace("from gps_Track ", "from gps_Track NOT INDEXED ");
  const auto start = std::chrono::steady_clock::now();
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, "V", -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 2, "D", -1, SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 3, from);
  sqlite3_bind_int64(stmt, 4, to);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return bench::Seconds(start);
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  const QString file = account + "/trk_t1";
  auto start = std::chrono::steady_clock::now();
  WriteYear(file, n);
  std::printf("records: %d over one year written in %.2f s\n", n, bench::Seconds(start));

  TReportSource source = bench::OneTrackerSource(dir.path(), account);
  auto report = [&](int64_t from, int64_t to, int &rows) {
    TReportChoices choices;
    choices.TypePosition = 1;
    choices.FromPicker = UnixSecondsToDateTime(from);
    choices.ToPicker = UnixSecondsToDateTime(to);
    TTrackingSearch criteria;
    const auto t0 = std::chrono::steady_clock::now();
    const TReportTab tab = HistoricalReport({"t1", "u1", "V1", "D1", "5"}, choices, source, criteria);
    rows = tab.Records->DataRowCount();
    return bench::Seconds(t0);
  };
  // The first read of the stored file creates its time index.
  int rows = 0;
  start = std::chrono::steady_clock::now();
  report(Start, Start + 60, rows);
  std::printf("first read (creates the time index): %.3f s\n", bench::Seconds(start));

  const int64_t dayFrom = Start + 180 * 86400, dayTo = dayFrom + 86400 - 1;
  std::vector<double> day, year, rawBefore, rawAfter;
  int dayRows = 0, yearRows = 0;
  for (int r = 0; r < runs; ++r) {
    day.push_back(report(dayFrom, dayTo, dayRows));
    year.push_back(report(Start, Start + Year, yearRows));
    rawBefore.push_back(RawQuery(file, false, Start, Start + Year));
    rawAfter.push_back(RawQuery(file, true, Start, Start + Year));
  }
  const double d = bench::Median(day), y = bench::Median(year), b = bench::Median(rawBefore), a = bench::Median(rawAfter);
  std::printf("one-day report:   %8.4f s  %d rows\n", d, dayRows);
  std::printf("whole-year report:%8.4f s  %d rows\n", y, yearRows);
  std::printf("one day / whole year: %.2f %%\n", 100 * d / y);
  std::printf("whole-year query, full scan and sort (before): %.3f s; through the index: %.3f s (%.2f x)\n", b, a,
              a / b);
  std::printf("medians of %d runs\n", runs);
  return 0;
}
