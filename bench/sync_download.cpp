// Record download throughput: the download workers (one at a time, then
// several at once) against the raw rate of the same rows in the same run -
// a MariaDB read streamed with the C API and a plain sqlite3 prepared insert.
// Needs a MariaDB: VANTREL_TEST_MYSQL_HOST/PORT/USER/PASSWORD (./test's
// private server, or scripts/mariadb-server.sh start DIR and source DIR/env).
// Usage: bench_sync_download [trackers] [rows per tracker] [rounds]   (default 4 60000 3)
// Also times a run that finds nothing new (as every scheduled run after the
// first) and the damage check of every record file a repair makes, against it.
// Prints each round's figures and the median ratios with the load average:
// figures taken while other work loads the machine understate the ratios.
#include <mysql.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <string>

#include "BenchStats.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "sync/TSyncOneThread.h"
#include "sync/TSyncSession.h"

using namespace vantrel;

namespace {

struct TServerEnv {
  QString host, user, password;
  int port = 0;
  QString HostWithPort() const { return host + ":" + QString::number(port); }
};

QString Tdbs(int i) { return QStringLiteral("bench%1").arg(i); }

void Seed(const TServerEnv &s, const QString &central, int trackers, int rows) {
  TConnection admin(s.HostWithPort(), 0, {}, s.user, s.password, TConnectionProtocol::cpMysql);
  admin.InsertData("DROP DATABASE IF EXISTS `" + central + "`");
  admin.InsertData("CREATE DATABASE `" + central + "`");
  TConnection c(s.HostWithPort(), 0, central, s.user, s.password, TConnectionProtocol::cpMysql);
  c.InsertData("CREATE TABLE dbhosts (dbhostid VARCHAR(20) PRIMARY KEY, dbhostip VARCHAR(64), dbhostuser VARCHAR(64), "
               "dbhostpassword VARCHAR(64))");
  c.InsertData("INSERT INTO dbhosts VALUES ('1',?,?,?)", {s.HostWithPort(), s.user, s.password});
  for (int t = 0; t < trackers; ++t) {
    const QString db = Schemas::TrackerDatabase(Tdbs(t)), table = Schemas::TrackerTable(Tdbs(t));
    admin.InsertData("DROP DATABASE IF EXISTS `" + db + "`");
    admin.InsertData("CREATE DATABASE `" + db + "`");
    TConnection r(s.HostWithPort(), 0, db, s.user, s.password, TConnectionProtocol::cpMysql);
    r.InsertData("CREATE TABLE `" + table + "` (gm_id INT PRIMARY KEY, gm_time VARCHAR(20), gm_lat VARCHAR(20), "
                 "gm_lng VARCHAR(20), gm_speed VARCHAR(10), gm_ori VARCHAR(10), gm_mileage VARCHAR(20), gm_data TEXT, "
                 "gm_lasttime VARCHAR(20))");
    for (int start = 1; start <= rows; start += 1000) {
      QString sql = "INSERT INTO `" + table + "` VALUES ";
      for (int id = start; id < start + 1000 && id <= rows; ++id)
        sql += QStringLiteral("%1(%2,'%3','24.4539%4','54.3773%5','%6','%7','%8','1,2,0,1,0,0,12.5,%9;','0')")
                   .arg(id == start ? "" : ",").arg(id).arg(1772715899 + id * 10).arg(id % 10).arg(id % 7)
                   .arg(id % 120).arg(id % 360).arg(100000 + id).arg(id % 50);
      r.InsertData(sql);  // generated numbers only
    }
  }
}

void Drop(const TServerEnv &s, const QString &central, int trackers) {
  TConnection admin(s.HostWithPort(), 0, {}, s.user, s.password, TConnectionProtocol::cpMysql);
  admin.InsertData("DROP DATABASE IF EXISTS `" + central + "`");
  for (int t = 0; t < trackers; ++t) admin.InsertData("DROP DATABASE IF EXISTS `" + Schemas::TrackerDatabase(Tdbs(t)) + "`");
}

// The raw rate: stream every row, insert it with one prepared statement, one
// transaction per table. With recordIndex the table also has the index every
// record database keeps (for information: the budget is against the plain table).
int64_t Raw(const TServerEnv &s, const QString &folder, int trackers, bool recordIndex = false) {
  int64_t total = 0;
  for (int t = 0; t < trackers; ++t) {
    MYSQL *m = mysql_init(nullptr);
    mysql_real_connect(m, s.host.toUtf8().constData(), s.user.toUtf8().constData(), s.password.toUtf8().constData(),
                       Schemas::TrackerDatabase(Tdbs(t)).toUtf8().constData(), s.port, nullptr, 0);
    sqlite3 *db = nullptr;
    sqlite3_open((folder + "/raw" + QString::number(t)).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, Schemas::CreateGpsTrack.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (recordIndex) sqlite3_exec(db, Schemas::CreateGmIndex.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into gps_Track (gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime) "
                       "values (?,?,?,?,?,?,?,?,?)",
                       -1, &stmt, nullptr);
    const QByteArray sql = ("SELECT * FROM `" + Schemas::TrackerTable(Tdbs(t)) + "` ORDER BY gm_id").toUtf8();
    mysql_real_query(m, sql.constData(), sql.size());
    MYSQL_RES *res = mysql_use_result(m);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      unsigned long *len = mysql_fetch_lengths(res);
      for (int i = 0; i < 9; ++i) sqlite3_bind_text(stmt, i + 1, row[i], static_cast<int>(len[i]), SQLITE_STATIC);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
      ++total;
    }
    sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
    mysql_free_result(res);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    mysql_close(m);
  }
  return total;
}

// The download workers over every tracker, at most limit at once. A repair
// run checks every record file and downloads only into damaged ones.
void Workers(const QString &central, const QString &accountFolder, int trackers, int limit, bool repairOnly = false) {
  TSyncSession session;
  TSyncRunSetup setup;
  setup.RepairOnly = repairOnly;
  setup.Central = TCentralLogin::FromAppSettings();
  setup.Central.Database = central;
  setup.AccountDb = "acct";
  setup.DataFolders = {QFileInfo(accountFolder).absolutePath()};
  setup.AccountPath = accountFolder;
  std::vector<std::unique_ptr<TSyncOneThread>> workers;
  const auto never = [] { return false; };
  for (int t = 0; t < trackers; ++t) {
    auto w = std::make_unique<TSyncOneThread>(&session, setup, QString::number(t + 1));
    session.AddRunningWhenFree(w.get(), limit, never);
    w->Start();
    workers.push_back(std::move(w));
  }
  session.WaitRunningEmpty(never);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The 1, 5 and 15 minute load averages.
QString LoadAverage() {
  QFile f("/proc/loadavg");
  if (!f.open(QIODevice::ReadOnly)) return "unknown";
  return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int trackers = argc > 1 ? std::atoi(argv[1]) : 4;
  const int rows = argc > 2 ? std::atoi(argv[2]) : 60000;
  const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
  TServerEnv s{qEnvironmentVariable("VANTREL_TEST_MYSQL_HOST"), qEnvironmentVariable("VANTREL_TEST_MYSQL_USER"),
               qEnvironmentVariable("VANTREL_TEST_MYSQL_PASSWORD"), qEnvironmentVariableIntValue("VANTREL_TEST_MYSQL_PORT")};
  if (s.host.isEmpty()) {
    std::fputs("set VANTREL_TEST_MYSQL_HOST/PORT/USER/PASSWORD (a MariaDB to write bench databases to)\n", stderr);
    return 1;
  }
  const QString central = "bench_central";
  std::printf("seeding %d trackers x %d rows...\n", trackers, rows);
  Seed(s, central, trackers, rows);
  AppSettings.Server = s.HostWithPort();
  AppSettings.UserName = s.user;
  AppSettings.Password = s.password;
  AppSettings.Database = central;
  QHash<QString, TTrackerObj> dic;
  for (int t = 0; t < trackers; ++t) {
    TTrackerObj o;
    o.id = QString::number(t + 1);
    o.UnitID = "U" + o.id;
    o.DB = Tdbs(t);
    o.dbhost = "1";
    dic.insert(o.id, o);
  }
  TrackersDic.Assign(dic);
  const double total = double(trackers) * rows;
  QTemporaryDir dir;
  auto timed = [&](const char *what, auto &&body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double sec = bench::Seconds(start);
    std::printf("  %-28s %8.2f s %10.0f records/s\n", what, sec, total / sec);
    return total / sec;
  };
  int round = 0;
  auto run = [&](const QString &name, int limit) {
    const QString folder = dir.filePath(name + QString::number(round) + "/acct");
    QDir().mkpath(folder);
    TConnection::Sqlite(Schemas::InfoDatabasePath(folder))->InsertData(Schemas::CreateUpdatetrks);
    Workers(central, folder, trackers, limit);
  };
  // Each round measures the raw rate and the workers back to back, so a
  // ratio compares figures taken under the same load.
  std::vector<double> ones, threes, checks;
  for (round = 1; round <= rounds; ++round) {
    std::printf("round %d (load average %s)\n", round, qPrintable(LoadAverage()));
    const QString rawFolder = dir.filePath("raw" + QString::number(round));
    QDir().mkpath(rawFolder);
    const double raw = timed("raw (read + prepared insert)", [&] { Raw(s, rawFolder, trackers); });
    const QString indexedFolder = dir.filePath("indexed" + QString::number(round));
    QDir().mkpath(indexedFolder);
    timed("raw, with the record index", [&] { Raw(s, indexedFolder, trackers, true); });
    ones.push_back(timed("download, 1 worker", [&] { run("one", 1); }) / raw);
    threes.push_back(timed("download, 3 workers", [&] { run("three", 3); }) / raw);
    std::printf("  ratios: 1 worker %.2f, 3 workers %.2f\n", ones.back(), threes.back());
    // The folder the 3 workers filled is up to date now. A run that finds
    // nothing new writes nothing, so the check made before writing never
    // runs in it; a repair checks every file.
    const QString upToDate = dir.filePath("three" + QString::number(round) + "/acct");
    const auto seconds = [&](const char *what, auto &&body) {
      const auto start = std::chrono::steady_clock::now();
      body();
      const double sec = bench::Seconds(start);
      std::printf("  %-28s %8.3f s\n", what, sec);
      return sec;
    };
    const double nothingNew = seconds("nothing new, 3 workers", [&] { Workers(central, upToDate, trackers, 3); });
    const double checked = seconds("check of every file (repair)", [&] { Workers(central, upToDate, trackers, 3, true); });
    checks.push_back((nothingNew + checked) / nothingNew);
  }
  std::printf("median of %d rounds (load average now %s):\n", rounds, qPrintable(LoadAverage()));
  std::printf("ratio 1 worker / raw  = %.2f (budget >= 0.80)\n", Median(ones));
  std::printf("ratio 3 workers / raw = %.2f (budget >= 0.95)\n", Median(threes));
  std::printf("nothing new with every file checked / nothing new = %.2f (the sync checks only files it writes: "
              "a run that finds nothing new checks none; budget <= 1.20)\n",
              Median(checks));
  Drop(s, central, trackers);
  return 0;
}
