/*
 * Creates, extends and drops a simulated tracking service on a MySQL server: a central directory,
 * one database per company and one per tracker. Seed() builds a world from its parameters, writes
 * the tables, lets several threads fill the record tables and stores the parameters last.
 * LoadWorld() rebuilds the same world from those stored parameters, which lets Append() continue
 * each tracker's record stream where its table ends. Record rows pass from the stream through a
 * batching writer, while the expected results are computed from the same records.
 */
#include "SimDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "storage/Schemas.h"

namespace vantrel::sim {

namespace {

constexpr int BatchRows = 1000;      // 9000 placeholders, well under the server's limit
// With full batches a transaction holds at most 50 * 1000 = 50000 rows.
constexpr int BatchesPerCommit = 50;

// Identifiers can't be bound as statement parameters, so each name is checked before it is put in
// backquotes and joined into SQL.
QString Q(const QString &name) { return '`' + ValidIdentifier(name, "database object") + '`'; }
QString Q2(const QString &db, const QString &table) { return Q(db) + '.' + Q(table); }

void Say(const TProgress &p, const QString &text) {
  if (p) p(text);
}

// Makes one "?" per column, so the values given to Execute() must follow the order of the column
// list. Table has to arrive quoted, for example from Q2().
QString Insert(const QString &table, const QStringList &columns) {
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(','));
}

void CreateDatabase(TConnection &db, const QString &name) {
  db.InsertData(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(Q(name)));
}

// Batches of rows into one tracker's record table, each batch one multi-row
// prepared statement; commits every few batches.
class TRecordWriter {
 public:
  // Keeps a reference to the connection, which has to outlive the writer and its prepared
  // statement. The row buffer gets its full size at once and is reused for each batch.
  TRecordWriter(TConnection &db, const QString &tdbs)
      : FDb(db), FTable(Q2(Schemas::TrackerDatabase(tdbs), Schemas::TrackerTable(tdbs))) {
    FRows.resize(BatchRows);
    FValues.reserve(BatchRows * 9);
  }
  ~TRecordWriter() = default;
  // Call before the first Add(). Record tables are created earlier, because CREATE TABLE would
  // commit an open transaction in MySQL.
  void Begin() { FDb.InsertData(QStringLiteral("START TRANSACTION")); }
  // Copies the columns, so the caller may reuse its record. Flushing at the full count keeps
  // FCount a valid index for the next row.
  void Add(const TRecord &r) {
    FRows[size_t(FCount++)] = r.columns;
    if (FCount == BatchRows) Flush();
  }
  // Has to be called after the last Add(): the destructor writes nothing, so the rows of the
  // unfinished batch and the open transaction would be lost. With no rows at all it just commits.
  void Finish() {
    if (FCount > 0) Flush();
    FDb.InsertData(QStringLiteral("COMMIT"));
  }

 private:
  // The nine marks per row have to match both the column list and the array size of a buffered
  // row. Two rows give "VALUES (?,...),(?,...)".
  std::unique_ptr<TPreparedStatement> Statement(int rows) {
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(FTable, Schemas::GpsTrackColumns.join(','));
    for (int i = 0; i < rows; ++i) sql += i ? QStringLiteral(",(?,?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?,?)");
    return FDb.Prepare(sql);
  }
  // Sends the buffered rows as one statement. FValues holds views into the strings of FRows, so
  // those must stay unchanged until ExecuteText() returns.
  void Flush() {
    FValues.clear();
    for (int i = 0; i < FCount; ++i)
      for (const std::string &v : FRows[size_t(i)]) FValues.emplace_back(v);
    if (FCount == BatchRows) {
      // Prepared at the first full batch and then reused; a tracker with fewer than 1000 records
      // does without it.
      if (!FFull) FFull = Statement(BatchRows);
      FFull->ExecuteText(FValues);
    } else {
      // The rest has its own row count and comes once per writer, so its statement is not kept.
      // For 2300 records, two full batches are followed by one of 300 rows.
      Statement(FCount)->ExecuteText(FValues);
    }
    FCount = 0;
    // A new transaction is opened at once, so that Finish() has one to commit even if no row
    // follows.
    if (++FBatches % BatchesPerCommit == 0) {
      FDb.InsertData(QStringLiteral("COMMIT"));
      Begin();
    }
  }
  TConnection &FDb;
  QString FTable;
  std::vector<std::array<std::string, 9>> FRows;
  std::vector<std::string_view> FValues;
  std::unique_ptr<TPreparedStatement> FFull;
  int FCount = 0;
  int FBatches = 0;
};

// Creates the directory's tables and fills them from the world. The parameter table stays empty
// here; StoreParams() fills it once the records are in place.
void CreateCentral(TConnection &db, const TSimWorld &w) {
  const QString c = w.CentralDatabase();
  CreateDatabase(db, c);
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (cmpid INT AUTO_INCREMENT PRIMARY KEY, cmpname VARCHAR(100) NOT NULL, cmphost VARCHAR(20), "
      "cmpdbname VARCHAR(64), cmpactive VARCHAR(1), cmpexpiredate VARCHAR(10), UNIQUE(cmpname))").arg(Q2(c, "cmps")));
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (dbhostid VARCHAR(20) PRIMARY KEY, dbhostip VARCHAR(100), dbhostuser VARCHAR(64), "
      "dbhostpassword VARCHAR(128))").arg(Q2(c, "dbhosts")));
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (httphostid VARCHAR(20) PRIMARY KEY, httphostip VARCHAR(100), httpport VARCHAR(10), "
      "cmdport VARCHAR(10))").arg(Q2(c, "httphosts")));
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (tid INT PRIMARY KEY, tcmp VARCHAR(64), tvehiclereg VARCHAR(64), tdrivername VARCHAR(100), "
      "townername VARCHAR(100), tvehiclemodel VARCHAR(64), tsimno VARCHAR(32), tsimsr VARCHAR(32), tunit VARCHAR(32), "
      "tusers VARCHAR(255), tcollections TEXT, tprovider VARCHAR(64), ttype VARCHAR(4), tunitpassword VARCHAR(32), "
      "timg VARCHAR(64), tdbhost VARCHAR(20), thttphost VARCHAR(20), tcreatedate VARCHAR(10), tdbs VARCHAR(64), "
      "tmileageInit VARCHAR(20), tmileagereset VARCHAR(20), temails VARCHAR(255), tspeedlimit VARCHAR(10), "
      "tmileagelimit VARCHAR(20), ttrackerexpiry VARCHAR(10), tvehicleregexpiry VARCHAR(10), tinputs VARCHAR(10), "
      "UNIQUE(tunit), KEY(tcmp))").arg(Q2(c, "trks")));
  // One row per name; the primary key is what lets REPLACE overwrite a stored value.
  db.InsertData(QStringLiteral("CREATE TABLE %1 (name VARCHAR(32) PRIMARY KEY, value TEXT)").arg(Q2(c, "sim_params")));

  auto cmps = db.Prepare(Insert(Q2(c, "cmps"), {"cmpname", "cmphost", "cmpdbname", "cmpactive", "cmpexpiredate"}));
  for (const TCompany &co : w.companies) cmps->Execute({co.cmpname, co.cmphost, co.cmpdbname, co.cmpactive, co.cmpexpiredate});
  // Two host rows on the same server: trackers are spread over both.
  auto hosts = db.Prepare(Insert(Q2(c, "dbhosts"), {"dbhostid", "dbhostip", "dbhostuser", "dbhostpassword"}));
  for (const char *id : {"1", "2"}) hosts->Execute({QString::fromLatin1(id), w.params.dbHost, w.params.dbUser, w.params.dbPassword});
  // The command port is the live port plus one; SetLivePort() keeps the same relation.
  db.InsertData(Insert(Q2(c, "httphosts"), {"httphostid", "httphostip", "httpport", "cmdport"}),
                {QStringLiteral("1"), QStringLiteral("127.0.0.1"), QString::number(w.params.livePort),
                 QString::number(w.params.livePort + 1)});
  auto trks = db.Prepare(Insert(
      Q2(c, "trks"),
      {"tid", "tcmp", "tvehiclereg", "tdrivername", "townername", "tvehiclemodel", "tsimno", "tsimsr", "tunit", "tusers",
       "tcollections", "tprovider", "ttype", "tunitpassword", "timg", "tdbhost", "thttphost", "tcreatedate", "tdbs",
       "tmileageInit", "tmileagereset", "temails", "tspeedlimit", "tmileagelimit", "ttrackerexpiry", "tvehicleregexpiry",
       "tinputs"}));
  // A tracker names its company by the company's database name, found through the index in its
  // spec. The values stand in the order of the column list above.
  for (const TTrackerSpec &t : w.trackers)
    trks->Execute({t.tid.toInt(), w.companies[size_t(t.company)].cmpdbname, t.vehiclereg, t.driver, t.owner, t.vehiclemodel,
                   t.simno, t.simsr, t.unit, t.tusers, t.tcollections, t.provider, t.ttype, t.unitpassword, t.img, t.dbhost,
                   t.httphost, t.createdate, t.tdbs, t.mileageInit, t.mileageReset, t.emails, t.speedlimit, t.mileagelimit,
                   t.trkexpiry, t.regexpiry, t.inputs});
}

// Creates one company's database with its users and geofences. Collections and places get separate
// tables for each user, named after the user's udbs, which therefore has to differ between users
// of one company.
void CreateCompany(TConnection &db, const TCompany &co) {
  const QString d = Schemas::CompanyDatabase(co.cmpdbname);
  CreateDatabase(db, d);
  // Read by position: the column order is part of the contract.
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (uid INT PRIMARY KEY, uname VARCHAR(64) NOT NULL, upassword CHAR(32), uemail VARCHAR(100), "
      "umain VARCHAR(11), upriv VARCHAR(2), utimezone VARCHAR(6), ucreatedate VARCHAR(10), uexpiredate VARCHAR(10), "
      "uactive VARCHAR(1), udbs VARCHAR(64), UNIQUE(uname))").arg(Q2(d, "usrs")));
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (gf_id INT AUTO_INCREMENT PRIMARY KEY, gf_name VARCHAR(100), gf_data TEXT, gf_trks TEXT)")
                    .arg(Q2(d, "gf")));
  auto usrs = db.Prepare(Insert(Q2(d, "usrs"), {"uid", "uname", "upassword", "uemail", "umain", "upriv", "utimezone",
                                                 "ucreatedate", "uexpiredate", "uactive", "udbs"}));
  for (const TUser &u : co.users) {
    usrs->Execute({u.uid, u.uname, u.password, u.email, QString::number(u.umain), QString::number(u.upriv), u.timezone,
                   u.createdate, u.expiredate, u.active, u.udbs});
    const QString coll = Q2(d, Schemas::RemoteCollTable(u.udbs)), poi = Q2(d, Schemas::RemotePoiTable(u.udbs));
    db.InsertData(QStringLiteral("CREATE TABLE %1 (collid INT PRIMARY KEY, collname VARCHAR(100), colldesc VARCHAR(255))").arg(coll));
    db.InsertData(QStringLiteral(
        "CREATE TABLE %1 (poi_id INT AUTO_INCREMENT PRIMARY KEY, poi_img VARCHAR(64), poi_lat VARCHAR(20), "
        "poi_lon VARCHAR(20), poi_name VARCHAR(100), poi_desc VARCHAR(255))").arg(poi));
    auto colls = db.Prepare(Insert(coll, {"collid", "collname", "colldesc"}));
    for (const TCollection &c : u.collections) colls->Execute({c.collid, c.name, c.desc});
    auto pois = db.Prepare(Insert(poi, {"poi_img", "poi_lat", "poi_lon", "poi_name", "poi_desc"}));
    for (const TPoi &p : u.pois) pois->Execute({p.img, p.lat, p.lon, p.name, p.desc});
  }
  auto gf = db.Prepare(Insert(Q2(d, "gf"), {"gf_id", "gf_name", "gf_data", "gf_trks"}));
  for (const TGeofence &g : co.geofences) gf->Execute({g.id, g.name, g.DataText(), g.trks});
}

// Needs a database that does not exist yet, since neither statement has IF NOT EXISTS; Seed()
// drops the old world first.
void CreateRecordTable(TConnection &db, const QString &tdbs) {
  CreateDatabase(db, Schemas::TrackerDatabase(tdbs));
  // gm_id first and the primary key: downloads read ranges of it.
  db.InsertData(QStringLiteral(
      "CREATE TABLE %1 (gm_id BIGINT UNSIGNED NOT NULL PRIMARY KEY, gm_time INT UNSIGNED NOT NULL, "
      "gm_lat DECIMAL(10,6), gm_lng DECIMAL(10,6), gm_speed SMALLINT, gm_ori SMALLINT, gm_mileage DECIMAL(12,3), "
      "gm_data VARCHAR(255), gm_lasttime INT UNSIGNED NOT NULL DEFAULT 0)")
                    .arg(Q2(Schemas::TrackerDatabase(tdbs), Schemas::TrackerTable(tdbs))));
}

// Stores what LoadWorld() needs to build the same world again, plus the time up to which records
// exist. User and password are not among the values. REPLACE makes a repeated call overwrite the
// earlier values.
void StoreParams(TConnection &db, const TSimWorld &w, int64_t end) {
  const QString sql = QStringLiteral("REPLACE INTO %1 (name, value) VALUES (?, ?)").arg(Q2(w.CentralDatabase(), "sim_params"));
  auto st = db.Prepare(sql);
  const std::map<QString, QString> values = {
      {"seed", QString::number(w.params.seed)},       {"trackers", QString::number(w.params.trackers)},
      {"interval", QString::number(w.params.interval)}, {"start", QString::number(w.params.start)},
      {"datebase", QString::number(w.params.dateBase)}, {"end", QString::number(end)},
      {"livePort", QString::number(w.params.livePort)}, {"dbhost", w.params.dbHost}};
  for (const auto &[k, v] : values) st->Execute({k, v});
}

// Connects without choosing a database and names the table in full, because the prefix decides
// which database is read.
std::map<QString, QString> ReadParams(const TServer &server, const QString &prefix) {
  auto db = server.Connect();
  std::map<QString, QString> values;
  for (const QStringList &row :
       db->ReadAll(QStringLiteral("SELECT name, value FROM %1").arg(Q2(prefix + QStringLiteral("_central"), "sim_params"))))
    values[row.value(0)] = row.value(1);
  // Seed() stores the parameters last, so an empty table also means a seeding that broke off; it
  // is not taken for a usable world.
  if (values.empty()) throw EDatabaseError(QStringLiteral("No simulated service under the prefix \"%1\"").arg(prefix));
  return values;
}

// Letters and digits only: with "_" one prefix could be the start of another's
// database names ("demo" and "demo_x"), and dropping one would drop both.
void CheckPrefix(const QString &prefix) {
  ValidIdentifier(prefix, "prefix");
  if (prefix.contains('_')) throw EInvalidName(QStringLiteral("The prefix \"%1\" may hold letters and digits only").arg(prefix));
}

// Rounds down to a multiple of the interval: with 30 seconds, 1000 becomes 1000 - 10 = 990. An
// interval below 1 counts as 1, which avoids a division by zero.
int64_t AlignedNow(int interval) {
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  return now - now % std::max(1, interval);
}

}  // namespace

// Opens a new connection at each call and gives it to the caller, so each thread of Seed() can
// have its own.
std::unique_ptr<TConnection> TServer::Connect(const QString &database) const {
  auto c = std::make_unique<TConnection>(host, port, database, user, password, TConnectionProtocol::cpMysql);
  c->Connect(true);
  return c;
}

// Drops the central database and the company and tracker databases of one prefix. For "demo" these
// are demo_central, cmp_demo_... and trk_demo_...; finding none is no error.
void DropWorld(const TServer &server, const QString &prefix) {
  CheckPrefix(prefix);
  auto db = server.Connect();
  QString p = prefix;
  p.replace('_', QStringLiteral("\\_"));
  // In LIKE a plain "_" matches any character, so the fixed underscores are escaped. Otherwise
  // databases that merely look similar would be dropped too.
  const auto rows = db->ReadAll(
      QStringLiteral("SELECT schema_name FROM information_schema.schemata WHERE schema_name = ? OR schema_name LIKE ? "
                     "OR schema_name LIKE ?"),
      {prefix + QStringLiteral("_central"), QStringLiteral("cmp\\_") + p + QStringLiteral("\\_%"),
       QStringLiteral("trk\\_") + p + QStringLiteral("\\_%")});
  for (const QStringList &row : rows) db->InsertData(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Q(row.value(0))));
}

// Replaces the world under the prefix with a newly generated one and returns it with its expected
// results. An exception from a worker is passed on after the threads have ended; the database then
// keeps what was already committed, but no stored parameters.
TSeedResult Seed(const TSeedOptions &options) {
  QElapsedTimer timer;
  timer.start();
  TSimParams params = options.params;
  CheckPrefix(params.prefix);
  params.interval = std::max(1, params.interval);
  // Without a given end the records run up to the current time, aligned to the interval.
  const int64_t end = options.end > 0 ? options.end : AlignedNow(params.interval);
  // A day has 86400 seconds: for end 1000000 and 2 days the start is 827200. The multiplication is
  // done in 64 bits, and negative days count as 0.
  params.start = end - int64_t(std::max(0, options.days)) * 86400;
  params.dateBase = end;
  params.dbHost = options.server.HostWithPort();
  params.dbUser = options.server.user;
  params.dbPassword = options.server.password;

  TSeedResult result;
  // Built before the old world is dropped, so a failure here leaves the database as it was.
  result.world = TSimWorld::Build(params);
  const TSimWorld &w = result.world;
  DropWorld(options.server, params.prefix);
  auto db = options.server.Connect();
  CreateCentral(*db, w);
  for (const TCompany &co : w.companies) CreateCompany(*db, co);
  Say(options.progress, QStringLiteral("central directory and %1 companies created").arg(w.companies.size()));

  // Trackers are independent: a few threads each take the next one.
  std::vector<std::optional<TTrackerTruth>> truths(w.trackers.size());
  std::atomic<size_t> next{0};
  std::atomic<int64_t> records{0};
  std::mutex sayLock;
  std::exception_ptr failure;
  // Everything, the connecting included, is inside the try block: an exception leaving a thread
  // function would end the program.
  auto work = [&] {
    try {
      auto conn = options.server.Connect();
      // The atomic increment gives each index to one thread only. A thread ends when it draws an
      // index past the last tracker.
      for (size_t i; (i = next++) < w.trackers.size();) {
        const TTrackerSpec &t = w.trackers[i];
        CreateRecordTable(*conn, t.tdbs);
        TRecordStream stream(w, t);
        TTruthBuilder truth(w, t);
        TRecordWriter writer(*conn, t.tdbs);
        writer.Begin();
        TRecord r;
        int64_t n = 0;
        // Writer and truth get the same record, so the expected results describe exactly the rows
        // that were inserted.
        while (stream.Next(end, r)) {
          writer.Add(r);
          truth.Add(r);
          ++n;
        }
        writer.Finish();
        records += n;
        truths[i] = truth.Finish();
        // Keeps progress calls from different threads from overlapping; the callback itself needs
        // no lock for that.
        const std::lock_guard<std::mutex> lock(sayLock);
        Say(options.progress, QStringLiteral("tracker %1 (%2, %3): %4 records").arg(t.tid, TrackerTypes()[int(t.model)], t.tdbs).arg(n));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(sayLock);
      // Only the first failure is kept, as later ones may just follow from it.
      if (!failure) failure = std::current_exception();
      next = w.trackers.size();  // the others stop after their current tracker
    }
  };
  std::vector<std::thread> threads;
  // The calling thread works too, so 4 jobs start 3 threads, and 1 or fewer start none.
  for (int j = 1; j < std::max(1, options.jobs); ++j) threads.emplace_back(work);
  work();
  // Joined before the failure is looked at: the threads use local variables of this function, and
  // joining makes their results visible here.
  for (std::thread &t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  result.records = records;
  // Without a failure each tracker has been handled, so each optional is filled. The order is that
  // of the trackers, whichever thread finished first.
  for (auto &t : truths) result.truth.push_back(std::move(*t));
  StoreParams(*db, w, end);
  if (!options.truthPath.isEmpty()) WriteGroundTruth(options.truthPath, w, result.truth);
  result.seconds = timer.elapsed() / 1000.0;
  return result;
}

// Generates the world anew from the stored parameters instead of reading the tables, and so
// depends on Build() giving the same world for the same parameters. The database user and password
// are not stored and stay unset in the result.
TSimWorld LoadWorld(const TServer &server, const QString &prefix) {
  const auto v = ReadParams(server, prefix);
  // A missing name gives an empty string, which the number conversions turn into 0; only the
  // interval is then raised to 1.
  auto get = [&](const char *k) {
    const auto it = v.find(QString::fromLatin1(k));
    return it == v.end() ? QString() : it->second;
  };
  TSimParams p;
  p.prefix = prefix;
  p.seed = get("seed").toULongLong();
  p.trackers = get("trackers").toInt();
  p.interval = std::max(1, get("interval").toInt());
  p.start = get("start").toLongLong();
  p.dateBase = get("datebase").toLongLong();
  p.livePort = get("livePort").toInt();
  p.dbHost = get("dbhost");
  return TSimWorld::Build(p);
}

// Gives 0 when no end is stored, which Append() can pass to std::max() like any other time.
int64_t StoredEnd(const TServer &server, const QString &prefix) {
  const auto v = ReadParams(server, prefix);
  const auto it = v.find(QStringLiteral("end"));
  return it == v.end() ? 0 : it->second.toLongLong();
}

// Continues the tables of an existing world up to the given time, or up to the aligned current
// time for 0 or less. Each tracker starts after its own last row, so a run that broke off can
// simply be repeated.
TAppendResult Append(const TServer &server, const QString &prefix, int64_t until, const QString &truthPath,
                     const TProgress &progress) {
  QElapsedTimer timer;
  timer.start();
  const TSimWorld w = LoadWorld(server, prefix);
  const int64_t storedEnd = StoredEnd(server, prefix);
  TAppendResult result;
  result.until = until > 0 ? until : AlignedNow(w.params.interval);
  auto db = server.Connect();
  // Both host rows are updated, as there is no WHERE: the server may now be reached under another
  // address or login than at seeding.
  db->InsertData(QStringLiteral("UPDATE %1 SET dbhostip = ?, dbhostuser = ?, dbhostpassword = ?").arg(Q2(w.CentralDatabase(), "dbhosts")),
                 {server.HostWithPort(), server.user, server.password});
  for (const TTrackerSpec &t : w.trackers) {
    // An empty table gives 0 instead of NULL, so the stream starts at its first record.
    const QStringList last = db->ReadDataArray(
        QStringLiteral("SELECT COALESCE(MAX(gm_id), 0) FROM %1").arg(Q2(Schemas::TrackerDatabase(t.tdbs), Schemas::TrackerTable(t.tdbs))), 1);
    TRecordStream stream(w, t);
    stream.Seek(last.value(0).toLongLong());  // gm_id k + 1 is record k: the next one is k = max gm_id
    TRecordWriter writer(*db, t.tdbs);
    writer.Begin();
    TRecord r;
    int64_t n = 0;
    while (stream.Next(result.until, r)) {
      writer.Add(r);
      ++n;
    }
    writer.Finish();
    result.records += n;
    Say(progress, QStringLiteral("tracker %1: %2 new records").arg(t.tid).arg(n));
  }
  // Never moves the stored end back when the given time lies before it.
  const int64_t end = std::max(result.until, storedEnd);
  StoreParams(*db, w, end);
  // The expected results cover a tracker's whole history, not just the new rows, so they are
  // recomputed from the first record.
  if (!truthPath.isEmpty()) WriteGroundTruth(truthPath, w, ComputeTruth(w, end));
  result.seconds = timer.elapsed() / 1000.0;
  return result;
}

// Changes the port in both places: the directory row that names the live server, and the stored
// parameter from which LoadWorld() fills livePort. Updating one alone would let them disagree.
// Port 8080 gives command port 8081.
void SetLivePort(const TServer &server, const QString &prefix, int port) {
  const TSimWorld w = LoadWorld(server, prefix);
  auto db = server.Connect();
  db->InsertData(QStringLiteral("UPDATE %1 SET httpport = ?, cmdport = ?").arg(Q2(w.CentralDatabase(), "httphosts")),
                 {QString::number(port), QString::number(port + 1)});
  db->InsertData(QStringLiteral("REPLACE INTO %1 (name, value) VALUES ('livePort', ?)").arg(Q2(w.CentralDatabase(), "sim_params")),
                 {QString::number(port)});
}

// Replays each tracker's stream from the start without touching the database. The results come in
// tracker order, as they do from Seed().
std::vector<TTrackerTruth> ComputeTruth(const TSimWorld &world, int64_t until) {
  std::vector<TTrackerTruth> out;
  for (const TTrackerSpec &t : world.trackers) {
    TRecordStream stream(world, t);
    TTruthBuilder truth(world, t);
    TRecord r;
    while (stream.Next(until, r)) truth.Add(r);
    out.push_back(truth.Finish());
  }
  return out;
}

}  // namespace vantrel::sim
