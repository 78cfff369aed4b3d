// Record rows written through TRowInserter against a plain sqlite3 prepared
// insert of the same rows into the same table layout, in the same run.
// Usage: bench_row_insert [rows]   (default 300000)
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "storage/TRowInserter.h"

using namespace vantrel;

namespace {

using Row = std::vector<std::string>;

// Each row holds nine text values in the column order of the insert in Raw. Row 13 gets id
// 1000013, a time 130 s after row 0, latitude 24.45393 and longitude 54.37736.
std::vector<Row> MakeRows(int n) {
  std::vector<Row> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    rows.push_back({std::to_string(1000000 + i), std::to_string(1772715899 + i * 10), "24.4539" + std::to_string(i % 10),
                    "54.3773" + std::to_string(i % 7), std::to_string(i % 120), std::to_string(i % 360),
                    std::to_string(100000 + i), "1,2,0,1,0,0,12.5,'x';" + std::to_string(i % 50), "0"});
  return rows;
}

// The clock starts after the table exists and stops before the close, so it covers prepare,
// binding, stepping and commit. Inserter times the same span, which keeps the ratios comparable.
double Raw(const QString &path, const std::vector<Row> &rows) {
  sqlite3 *db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_exec(db, Schemas::CreateGpsTrack.toUtf8().constData(), nullptr, nullptr, nullptr);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into gps_Track (gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime) "
                     "values (?,?,?,?,?,?,?,?,?)",
                     -1, &stmt, nullptr);
  // One transaction holds all rows; otherwise sqlite would commit after each insert and the
  // commits would swamp the cost being measured.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const Row &r : rows) {
    // Parameters count from 1, values from 0. SQLITE_STATIC makes sqlite keep the pointer without
    // copying, which works because rows outlives the statement.
    for (int i = 0; i < 9; ++i) sqlite3_bind_text(stmt, i + 1, r[i].data(), static_cast<int>(r[i].size()), SQLITE_STATIC);
    sqlite3_step(stmt);
    // A stepped statement must be reset before new values can be bound to it.
    sqlite3_reset(stmt);
  }
  sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
  sqlite3_finalize(stmt);
  const double s = bench::Seconds(start);
  sqlite3_close(db);
  return s;
}

double Inserter(const QString &path, const std::vector<Row> &rows, bool textPath) {
  auto db = TConnection::Sqlite(path);
  db->InsertData(Schemas::CreateGpsTrack);
  const auto start = std::chrono::steady_clock::now();
  TRowInserter insert = TRowInserter::GpsTrack(*db);
  db->InsertData("BEGIN");
  std::vector<std::string_view> views(9);
  QStringList values;
  for (const Row &r : rows) {
    if (textPath) {
      // The views point into the row's own strings, so no text is copied here.
      for (int i = 0; i < 9; ++i) views[i] = r[i];
      insert.InsertText(views);
    } else {
      values.clear();
      // The conversion to QString is inside the timed span, so this path's figure includes it.
      for (const std::string &v : r) values << QString::fromStdString(v);
      insert.Insert(values);
    }
  }
  db->InsertData("END");
  // The time is taken before db is destroyed, so closing stays out of it, as in Raw.
  return bench::Seconds(start);
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 300000;
  const std::vector<Row> rows = MakeRows(n);
  QTemporaryDir dir;
  // Each run fills its own file, so none inserts into a table that already has rows.
  const double raw = Raw(dir.filePath("raw"), rows);
  const double text = Inserter(dir.filePath("text"), rows, true);
  const double strings = Inserter(dir.filePath("strings"), rows, false);
  std::printf("rows %d\n", n);
  std::printf("raw sqlite3 prepared insert   %8.0f rows/s\n", n / raw);
  // The row count cancels out of the rate ratio, leaving raw / text: 0.5 s raw against 0.625 s
  // gives 0.80 x.
  std::printf("TRowInserter::InsertText      %8.0f rows/s  (%.2f x raw)\n", n / text, raw / text);
  std::printf("TRowInserter::Insert (QString)%8.0f rows/s  (%.2f x raw)\n", n / strings, raw / strings);
  return 0;
}
