/*
 * Builds a small copy of the service on the test MySQL server, a program folder that points at it,
 * and a driver that takes one synchronisation run from start to end. TFakeService owns the remote
 * side and drops its databases when destroyed. TProgramHome writes the local settings and also
 * sets the global AppSettings, so the service has to exist first and two homes in one process
 * would overwrite each other. RunSync plays the part of the user interface: it answers the
 * session's signals on an event loop and gathers what they report in a TRunLog.
 */
#include "sync/SyncFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <mutex>

#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "storage/TSettingsFile.h"
#include "sync/AccountLookup.h"
#include "storage/TListsLoader.h"
#include "storage/CentralParams.h"

namespace vantrel::test {

// Creates the application object once and never deletes it. QCoreApplication keeps references to
// argc and argv for its whole life, so these are static too. If one exists already, it is used as
// it is.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test_sync";
  static char *argv[] = {name, nullptr};
  static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

namespace {
// The central parameters are enciphered with the same text that is stored in the settings file;
// the two uses must agree or the stored parameters cannot be read back.
const char *const KeyText = "fixture-key-text!";

// Every value follows from column and id alone, so tests can work out what to expect. Record 150
// has time 1700004500, latitude 24.715000, speed 30, direction 150 and mileage 1150.
QString RecordValue(int column, int id) {
  switch (column) {
    case 0: return QString::number(id);
    // Records lie 30 seconds apart; the tests compute a tracker's newest time with this same
    // formula, so both have to change together.
    case 1: return QString::number(1700000000 + id * 30);
    case 2: return QString::number(24.7 + id * 0.0001, 'f', 6);
    case 3: return QString::number(46.6 + id * 0.0001, 'f', 6);
    case 4: return QString::number(id % 120);
    case 5: return QString::number(id % 360);
    case 6: return QString::number(1000 + id);
    case 7: return QStringLiteral("ign=%1;drv='O''Neil' \u0645;").arg(id % 2);  // quotes and non-Latin text
    default: return QStringLiteral("0");
  }
}
}  // namespace

TFakeService::TFakeService() {
  // Process id and a random number together keep fixtures apart, both between processes and within
  // one.
  FSuffix = QStringLiteral("%1x%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
  auto admin = MysqlServer()->Connect();
  for (const QString &db : {CentralDb(), Schemas::CompanyDatabase(CmpDbName())}) {
    admin->InsertData("CREATE DATABASE `" + db + "` CHARACTER SET utf8mb4");
    // Noted only after the creation succeeded; the destructor drops exactly the databases in this
    // list.
    FDatabases << db;
  }
  const auto *s = MysqlServer();
  Central("CREATE TABLE cmps (cmpname VARCHAR(255) PRIMARY KEY, cmphost VARCHAR(20), cmpdbname VARCHAR(64), "
          "cmpactive VARCHAR(2), cmpexpiredate VARCHAR(20))");
  Central("CREATE TABLE dbhosts (dbhostid VARCHAR(20) PRIMARY KEY, dbhostip VARCHAR(64), dbhostuser VARCHAR(64), "
          "dbhostpassword VARCHAR(64))");
  Central("CREATE TABLE httphosts (httphostid INT PRIMARY KEY, httphostip VARCHAR(64), httpport VARCHAR(10), cmdport VARCHAR(10))");
  Central("CREATE TABLE trks (tid INT PRIMARY KEY, tcmp VARCHAR(64), tvehiclereg VARCHAR(64), tdrivername VARCHAR(64), "
          "townername VARCHAR(64), tvehiclemodel VARCHAR(64), tsimno VARCHAR(32), tunit VARCHAR(32), tusers VARCHAR(255), "
          "tcollections TEXT, tsimsr VARCHAR(32), tprovider VARCHAR(32), ttype VARCHAR(4), tunitpassword VARCHAR(32), "
          "timg VARCHAR(64), tdbhost VARCHAR(20), thttphost VARCHAR(20), tcreatedate VARCHAR(20), tdbs VARCHAR(64), "
          "tmileageInit VARCHAR(20), tmileagereset VARCHAR(20), temails VARCHAR(255), tspeedlimit VARCHAR(10), "
          "tmileagelimit VARCHAR(20), ttrackerexpiry VARCHAR(20), tvehicleregexpiry VARCHAR(20), tinputs VARCHAR(8))");
  // The company's host column holds "1", the id of the row added to dbhosts next, which leads back
  // to this same test server.
  Central("INSERT INTO cmps VALUES (?,?,?,?,?)", {CompanyName(), "1", CmpDbName(), "1", ""});
  Central("INSERT INTO dbhosts VALUES (?,?,?,?)", {"1", s->HostWithPort(), s->user, s->password});
  Central("INSERT INTO httphosts VALUES (1,'127.0.0.1','8080','8081'),(2,'127.0.0.2','8090','8091')");
  Company("CREATE TABLE usrs (uid INT PRIMARY KEY, uname VARCHAR(64), upass VARCHAR(64), uemail VARCHAR(64), umain INT, "
          "upriv VARCHAR(2), utimezone VARCHAR(8), ucreatedate VARCHAR(20), uexpiredate VARCHAR(20), uactive VARCHAR(2), "
          "udbs VARCHAR(64))");
  Company("CREATE TABLE gf (gf_id INT AUTO_INCREMENT PRIMARY KEY, gf_name VARCHAR(64), gf_data TEXT, gf_trks TEXT)");
  Company("INSERT INTO gf VALUES (1,'Depot \"A\"','(24.7,46.6),(24.8,46.6),(24.8,46.7)','')");
}

// An exception leaving a destructor would end the test program, so a server that fails during the
// cleanup is passed over. The extra user exists only if AddLockableHost was called.
TFakeService::~TFakeService() {
  try {
    auto admin = MysqlServer()->Connect();
    for (const QString &db : FDatabases) admin->InsertData("DROP DATABASE IF EXISTS `" + db + "`");
    if (!FLockUser.isEmpty()) admin->InsertData("DROP USER IF EXISTS '" + FLockUser + "'@'%'");
  } catch (...) {
  }
}

void TFakeService::Central(const QString &sql, const TParams &params) {
  MysqlServer()->Connect(CentralDb())->InsertData(sql, params);
}

// A null string means the argument was not given and binds nothing; an empty string is bound as a
// value. The count bound must equal the placeholders in the statement.
void TFakeService::Company(const QString &sql, const QString &p0, const QString &p1) {
  TParams params;
  if (!p0.isNull()) params << p0;
  if (!p1.isNull()) params << p1;
  MysqlServer()->Connect(Schemas::CompanyDatabase(CmpDbName()))->InsertData(sql, params);
}

// Adds the user's row and the two tables of their own, for collections and points of interest.
// Both table names derive from the value stored in the udbs column. Only the digest of the
// password is stored.
void TFakeService::AddUser(const TFixtureUser &u) {
  auto db = MysqlServer()->Connect(Schemas::CompanyDatabase(CmpDbName()));
  db->InsertData("INSERT INTO usrs VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                 {u.uid, u.uname, PasswordDigest(u.password), u.uname + "@example.com", u.umain, u.upriv, "3",
                  "01/01/2025", u.expiry, u.active, Udbs(u.uid)});
  const QString udbs = Udbs(u.uid);
  db->InsertData("CREATE TABLE `" + Schemas::RemoteCollTable(udbs) + "` (collid INT PRIMARY KEY, collname VARCHAR(64), colldesc VARCHAR(255))");
  // Collection 1 is the one that AddTracker writes into each tracker's tcollections.
  db->InsertData("INSERT INTO `" + Schemas::RemoteCollTable(udbs) + "` VALUES (1,'North',''),(2,'South','d')");
  db->InsertData("CREATE TABLE `" + Schemas::RemotePoiTable(udbs) +
                 "` (poi_id INT AUTO_INCREMENT PRIMARY KEY, poi_img VARCHAR(64), poi_lat VARCHAR(20), poi_lon VARCHAR(20), "
                 "poi_name VARCHAR(64), poi_desc VARCHAR(255))");
  // The doubled quotes are SQL escaping: the stored name is Station '7', which gives the copying
  // of lists a value with quotes in it.
  db->InsertData("INSERT INTO `" + Schemas::RemotePoiTable(udbs) + "` VALUES (1,'fuel.png','24.7','46.6','Station ''7''','')");
}

void TFakeService::AddStandardUsers() {
  // Both lists are read at i - 1: user 5, for example, becomes "user5" with password "pw5", umain
  // "2" and upriv "3".
  const QStringList main = {"0", "1", "2", "3", "2", "5", "1"};
  const QStringList priv = {"1", "2", "3", "4", "3", "4", "4"};
  for (int i = 1; i <= 7; ++i)
    AddUser({QString::number(i), "user" + QString::number(i), "pw" + QString::number(i), main[i - 1], priv[i - 1], ""});
}

// Lists the tracker in the central database, then gives it a database and record table of its own.
// The dbhost field decides through which dbhosts row it is reached, which is how a test puts
// trackers on the lockable host.
void TFakeService::AddTracker(const TFixtureTracker &t) {
  const QString tdbs = Tdbs(t.tid);
  Central("INSERT INTO trks VALUES (?,?,?,'Driver','Owner','Model','0500',?,?,'[{\"value\":\"1\"}]','sr','p','1','pw',"
          "'car.png',?,'1','2025',?,'0','0','','80','0','','','')",
          {t.tid, CmpDbName(), t.vehicle, t.unit, t.users, t.dbhost, tdbs});
  Central("UPDATE trks SET tunit=? WHERE tid=?", {t.unit, t.tid});
  auto admin = MysqlServer()->Connect();
  admin->InsertData("CREATE DATABASE `" + Schemas::TrackerDatabase(tdbs) + "`");
  FDatabases << Schemas::TrackerDatabase(tdbs);
  MysqlServer()->Connect(Schemas::TrackerDatabase(tdbs))
      ->InsertData("CREATE TABLE `" + Schemas::TrackerTable(tdbs) +
                   "` (gm_id INT PRIMARY KEY, gm_time VARCHAR(20), gm_lat VARCHAR(20), gm_lng VARCHAR(20), "
                   "gm_speed VARCHAR(10), gm_ori VARCHAR(10), gm_mileage VARCHAR(20), gm_data TEXT, gm_lasttime VARCHAR(20))");
  // A tracker with no records still gets its empty table.
  if (t.records > 0) AddRecords(t.tid, 1, t.records);
}

// Adds the ids from and to inclusive; they must be new, since gm_id is the primary key. Ids 1 to
// 1234 go in as 1 to 500, 501 to 1000 and 1001 to 1234.
void TFakeService::AddRecords(const QString &tid, int from, int to) {
  const QString tdbs = Tdbs(tid);
  auto db = MysqlServer()->Connect(Schemas::TrackerDatabase(tdbs));
  // With nine values a row, 500 rows need 4500 placeholders, well below the 65535 MySQL allows in
  // one prepared statement.
  constexpr int Chunk = 500;
  for (int start = from; start <= to; start += Chunk) {
    const int end = std::min(to, start + Chunk - 1);
    QString sql = "INSERT INTO `" + Schemas::TrackerTable(tdbs) + "` VALUES ";
    TParams params;
    for (int id = start; id <= end; ++id) {
      sql += QString(id == start ? "" : ",") + "(?,?,?,?,?,?,?,?,?)";
      for (int c = 0; c < 9; ++c) params << RecordValue(c, id);
    }
    db->InsertData(sql, params);
  }
}

// Registers the same server a second time under a separate login. Locking that login later cuts
// off only the trackers with this dbhostid, while the rest of the service stays reachable.
void TFakeService::AddLockableHost(const QString &dbhostid) {
  FLockUser = "gone" + FSuffix;
  auto admin = MysqlServer()->Connect();
  admin->InsertData("CREATE USER '" + FLockUser + "'@'%' IDENTIFIED BY 'gonepw'");
  // Granted on everything because the tracker databases are created after this call.
  admin->InsertData("GRANT SELECT ON *.* TO '" + FLockUser + "'@'%'");
  Central("INSERT INTO dbhosts VALUES (?,?,?,?)", {dbhostid, MysqlServer()->HostWithPort(), FLockUser, "gonepw"});
}

// Locking only refuses new logins, so open connections have to be killed as well. The lock comes
// first: the other way round, a worker could reconnect between the two steps.
void TFakeService::LockHost() {
  auto admin = MysqlServer()->Connect();
  admin->InsertData("ALTER USER '" + FLockUser + "'@'%' ACCOUNT LOCK");
  for (const QStringList &r :
       admin->ReadAll("SELECT id FROM information_schema.processlist WHERE user=?", {FLockUser}))
    try {
      // A connection may end by itself between the listing and the kill, which the server answers
      // with an error. Catching it per row lets the remaining ones still be killed.
      admin->InsertData("KILL CONNECTION " + QString::number(r[0].toLongLong()));
    } catch (...) {
    }
}

std::vector<QStringList> TFakeService::RemoteRecords(const QString &tid) {
  const QString tdbs = Tdbs(tid);
  return MysqlServer()->Connect(Schemas::TrackerDatabase(tdbs))
      ->ReadAll("SELECT * FROM `" + Schemas::TrackerTable(tdbs) + "` ORDER BY gm_id");
}

void TFakeService::ApplyToAppSettings() const {
  const auto *s = MysqlServer();
  AppSettings.Server = s->HostWithPort();
  AppSettings.Port = 3306;
  AppSettings.Database = CentralDb();
  AppSettings.UserName = s->user;
  AppSettings.Password = s->password;
}

// The central parameters go to two places, the global settings for code in this process and the
// settings file in the program folder.
TProgramHome::TProgramHome(const TFakeService &service) {
  service.ApplyToAppSettings();
  AppSettings.AppPath = Path();
  TSettingsFile settings(TSettingsFile::FileNameIn(Path()));
  settings.SetCentralKeyText(KeyText);
  const auto *s = MysqlServer();
  settings.SetCentralParams(EncipherCentralParams({s->HostWithPort(), service.CentralDb(), s->user, s->password}, KeyText));
  TConfigDatabase config(TConfigDatabase::FileNameIn(Path()));
}

// The folder is created on disk before it is registered. The one added last is where new records
// are written; earlier ones are still read for the resume point.
void TProgramHome::AddDataFolder(int i) {
  QDir().mkpath(DataFolder(i));
  TConfigDatabase config(TConfigDatabase::FileNameIn(Path()));
  config.AddFolder(DataFolder(i));
  AppSettings.AppPath = Path();
}

// Puts an account in place without a sign-in. A data folder must have been added before, as the
// account folder is derived from the list of folders, and the row must exist before it can be made
// active.
void TProgramHome::StoreAccount(const QString &username, const QString &password, const QString &company,
                                const QString &udbs) {
  TConfigDatabase config(TConfigDatabase::FileNameIn(Path()));
  config.Connection().InsertData(
      "Insert into Login_tbl (id, username, password,company,main,priv,db,active)values (null,?,?,?,'','',?,'1')",
      {username, PasswordDigest(password), company, udbs});
  config.SetActive(username);
  const QString path = AccountFolderOf(config.FolderPaths(), udbs);
  AppSettings.Path = path;
  SetupAccountFolder(path, udbs);
}

QString TProgramHome::AccountPath(const QString &udbs) const {
  TConfigDatabase config(TConfigDatabase::FileNameIn(Path()));
  return AccountFolderOf(config.FolderPaths(), udbs);
}

// Names the nine remote columns because gps_Track has one more of its own in front; the rows can
// then be compared with RemoteRecords directly. The cast gives numeric order, where text order
// would put 1000 before 999.
std::vector<QStringList> TProgramHome::LocalRecords(const QString &file) {
  auto db = TConnection::Sqlite(file);
  return db->ReadAll(
      "SELECT gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime FROM gps_Track "
      "ORDER BY CAST(gm_id as integer)");
}

// Blocks until the session reports its end or three minutes have passed. An empty id list
// downloads every tracker known after the lists are loaded. The callback runs on worker threads,
// possibly on several at once, so what it shares must be guarded.
TRunLog RunSync(TSyncSession &session, const TSyncRunSetup &setup, const QStringList &ids,
                std::function<void(TSyncSession &, int, qint64)> onBatch) {
  EnsureApplication();
  TRunLog log;
  std::mutex batchLock;
  auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(setup.AccountPath));
  // Also the receiver of most connections below: signals from workers are queued to this thread,
  // so those handlers fill the log without a lock.
  QEventLoop loop;
  QList<QMetaObject::Connection> conns;
  // The session waits for the lists to be shown before it downloads. The lists are therefore
  // loaded here first, then the ids to download are handed over.
  conns << QObject::connect(&session, &TSyncSession::ListsChanged, &loop, [&](int module) {
    AppSettings.ActiveUser.id = "set";
    AppSettings.ActiveUser.DB = setup.AccountDb;
    ListsNotifier().draw_Lists(static_cast<TModules>(module), info.get(), true);
    QStringList publish = ids;
    if (publish.isEmpty())
      for (const auto &t : TrackersDic.ToArray()) publish << t.first;
    session.SetFinishShowing(true, publish);
  });
  conns << QObject::connect(&session, &TSyncSession::DownloadsBegin, &loop, [&](int limit) { log.Limit = limit; });
  conns << QObject::connect(&session, &TSyncSession::RunningChanged, &loop,
                            [&](int count) { log.MaxRunning = std::max(log.MaxRunning, count); });
  conns << QObject::connect(&session, &TSyncSession::UpdateStatus, &loop,
                            [&](int status, int id) { log.Statuses[id] << status; });
  // Counts the reports and ignores the time they carry; a tracker needing two passes ends with 2.
  conns << QObject::connect(&session, &TSyncSession::LastUpdate, &loop, [&](qint64, int id) { log.LastUpdates[id]++; });
  conns << QObject::connect(&session, &TSyncSession::DownloadFailed, &loop,
                            [&](int id, const QString &m) { log.Failures[id] = m; });
  // Batches are counted on the worker's thread, where a test may act at once.
  conns << QObject::connect(&session, &TSyncSession::RecordsWritten, &session, [&](int id, qint64 rows) {
    {
      std::lock_guard g(batchLock);
      log.Batches[id] << static_cast<int>(rows);
    }
    // Called after the lock is released, so a callback that takes long does not hold up the other
    // workers' counting. The direct connection means a stop requested here is in place before this
    // worker goes on to its next batch.
    if (onBatch) onBatch(session, id, rows);
  }, Qt::DirectConnection);
  conns << QObject::connect(&session, &TSyncSession::AfterSync, &loop, [&](int outcome, const QString &m) {
    log.Outcome = outcome;
    log.Message = m;
    loop.quit();
  });
  // A hang must fail the test, not block the suite.
  QTimer::singleShot(180000, &loop, [&] {
    // Outcome is left at its initial value here. The timer is tied to the loop object and so
    // lapses when this function returns, leaving later runs alone.
    log.Message = "no end of run";
    loop.quit();
  });
  // Started only once everything is connected, so that no early signal is missed.
  EXPECT_TRUE(session.Start(setup, {}));
  loop.exec();
  // Runs after a timeout too. The events still queued by workers are then delivered before the
  // final count is read and the handlers are removed.
  session.StopSyn();
  QCoreApplication::processEvents();
  log.FinalRunning = session.RunningDownloads.Count();
  // The lambdas refer to locals of this function while the session belongs to the caller and lives
  // on; a signal arriving later would otherwise write into a dead log.
  for (const auto &c : conns) QObject::disconnect(c);
  return log;
}

}  // namespace vantrel::test
