// Seeding a real MariaDB: the remote objects the program reads, by name and by
// column position, the records against the ground truth, determinism and the
// incremental append.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "SimDatabase.h"
#include "records/Geofences.h"
#include "storage/Schemas.h"
#include "support/TestSupport.h"

namespace vantrel::sim {
namespace {

// Seeds simulated worlds into a MySQL server and checks what plain SQL reads back. The suite seeds
// one world with the prefix tag "a" and keeps its TSeedResult; four tests only read that world.
// The determinism and append tests seed further worlds under other tags and drop them through a
// local guard object. The ground truth goes to a temporary file during the first seeding, so
// durations recomputed from rows can be compared with it. End is 1796000000 cut to a whole minute,
// 1795999980, a multiple of the 60 second interval.
constexpr int64_t End = 1796000000 - 1796000000 % 60;

// Needs a running server: the pointer is dereferenced unchecked. The suite set-up tests it first,
// and tear-down gets here only when a seed result exists.
TServer TestServer() {
  const test::TMysqlServer *s = test::MysqlServer();
  TServer server;
  server.host = s->host;
  server.port = s->port;
  server.user = s->user;
  server.password = s->password;
  return server;
}

// The process id keeps test runs that share a server out of each other's databases, and the tag
// separates the worlds of one run: process 4711 with tag a gives sim4711a. The result is letters
// and digits only, since other characters are refused in a prefix.
QString Prefix(const char *tag) { return QStringLiteral("sim%1%2").arg(QCoreApplication::applicationPid()).arg(tag); }

TSeedOptions Options(const QString &prefix, uint64_t seed = 11) {
  TSeedOptions o;
  o.server = TestServer();
  o.params.seed = seed;
  o.params.trackers = 12;
  o.params.interval = 60;
  o.params.prefix = prefix;
  o.days = 3;
  o.end = End;
  return o;
}

// Statics hold the one seeded world for the whole suite, so a test must not change it; anything
// that writes belongs in a world with its own prefix.
class SimSeed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a server both statics stay null; tear-down then has nothing to drop, and deleting
    // null pointers does nothing.
    if (!test::MysqlServer()) return;
    FDir = new QTemporaryDir;
    TSeedOptions o = Options(Prefix("a"));
    o.truthPath = FDir->filePath("truth.json");
    FResult = new TSeedResult(Seed(o));
  }
  static void TearDownTestSuite() {
    // The drop comes before the delete because the prefix is read from the result.
    if (FResult) DropWorld(TestServer(), FResult->world.params.prefix);
    delete FResult;
    delete FDir;
    FResult = nullptr;
    FDir = nullptr;
  }
  void SetUp() override {
    REQUIRE_MYSQL();
    ASSERT_TRUE(FResult);
    db = TestServer().Connect();
  }
  const TSimWorld &World() const { return FResult->world; }
  const TCompany &Main() const { return World().companies[0]; }
  static inline TSeedResult *FResult = nullptr;
  static inline QTemporaryDir *FDir = nullptr;
  std::unique_ptr<TConnection> db;
};

TEST_F(SimSeed, UserRowsHaveElevenColumnsInTheBindingOrder) {
  // With SELECT * the table's own column order comes back, so an added, removed or moved column
  // fails the checks below.
  auto q = db->SetupQuery("SELECT * FROM " + Schemas::CompanyDatabase(Main().cmpdbname) + ".usrs WHERE uname = ?",
                          {QString::fromUtf8(DemoUser)});
  q->Open();
  ASSERT_FALSE(q->Eof());
  // The empty entry at index 2 leaves that column's name unchecked; its content is compared below
  // with the MD5 digest of the demo password in lower-case hex.
  const QStringList names = {"uid", "uname", "", "uemail", "umain", "upriv", "utimezone", "ucreatedate", "uexpiredate", "uactive", "udbs"};
  ASSERT_EQ(q->FieldCount(), 11);
  for (int i = 0; i < 11; ++i)
    if (!names[i].isEmpty()) {
      EXPECT_EQ(q->FieldName(i), names[i]) << i;
    }
  EXPECT_EQ(q->Field(1), DemoUser);
  EXPECT_EQ(q->Field(2), QCryptographicHash::hash(QByteArray(DemoPassword), QCryptographicHash::Md5).toHex());
  EXPECT_EQ(q->Field(5), "1");
  EXPECT_EQ(q->Field(9), "1");
  EXPECT_EQ(q->Field(10), Main().users[0].udbs);
}

TEST_F(SimSeed, RecordTablesHaveNineColumnsWithGmIdAsPrimaryKey) {
  for (const TTrackerSpec &t : World().trackers) {
    const QString db_ = Schemas::TrackerDatabase(t.tdbs), table = Schemas::TrackerTable(t.tdbs);
    auto q = db->SetupQuery("SELECT * FROM `" + db_ + "`.`" + table + "` WHERE gm_id > ? LIMIT 5", {0});
    q->Open();
    ASSERT_FALSE(q->Eof());
    ASSERT_EQ(q->FieldCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(q->FieldName(i), Schemas::GpsTrackColumns[i]);
    EXPECT_EQ(q->Field(0), "1");
    // GROUP_CONCAT joins the columns of the key, so a composite key would come back as a list such
    // as gm_id,gm_time and fail the comparison.
    const QStringList key = db->ReadDataArray(
        "SELECT GROUP_CONCAT(column_name) FROM information_schema.key_column_usage WHERE table_schema = ? AND "
        "table_name = ? AND constraint_name = 'PRIMARY'", 1, {db_, table});
    EXPECT_EQ(key.value(0), "gm_id");
  }
}

// The statements of sign-in and synchronisation find what they need.
TEST_F(SimSeed, SignInAndSynchronisationQueriesAnswer) {
  const QString central = World().CentralDatabase();
  const QStringList cmp = db->ReadDataArray(
      "select `cmphost`,`cmpdbname`,`cmpactive`,`cmpexpiredate` from `" + central + "`.`cmps` where `cmpname`=?", 4,
      {QString::fromUtf8(DemoCompany)});
  ASSERT_EQ(cmp.size(), 4);
  EXPECT_EQ(cmp[1], Main().cmpdbname);
  EXPECT_EQ(cmp[2], "1");
  const QStringList host = db->ReadDataArray(
      "SELECT `dbhostip`,`dbhostuser`,`dbhostpassword` FROM `" + central + "`.dbhosts where dbhostid=?", 3, {cmp[0]});
  ASSERT_EQ(host.size(), 3);
  EXPECT_EQ(host[0], TestServer().HostWithPort());
  EXPECT_EQ(db->ReadAll("SELECT `httphostid`, `httphostip`,`httpport`,`cmdport` FROM `" + central + "`.`httphosts` order by httphostid").size(), 1u);
  // A company that has expired and one that is inactive are listed too.
  EXPECT_EQ(db->ReadAll("SELECT cmpname FROM `" + central + "`.cmps").size(), World().companies.size());

  // The order of this list matters: tcollections is the ninth column, read below as row[8].
  const QString trackerQuery =
      "SELECT tid, `tvehiclereg`, `tdrivername`, `townername`,`tvehiclemodel`,`tsimno`, `tunit`,`tusers`,`tcollections`, "
      "`tsimno`,`tsimsr`, `tprovider`, `ttype`,`tunitpassword`,`timg`,`tdbhost`,`thttphost`,`tcreatedate`,`tdbs`,"
      "`tmileageInit`,`tmileagereset`,`temails`,`tspeedlimit`,`tmileagelimit`,`ttrackerexpiry`,`tvehicleregexpiry`,"
      "`tinputs`  FROM `" + central + "`.`trks` where `tcmp`=?";
  const auto all = db->ReadAll(trackerQuery, {Main().cmpdbname});
  EXPECT_EQ(int(all.size()), World().params.trackers);
  // FIND_IN_SET matches whole entries of a comma-separated list: 4 is found in 1,4 but not in 14.
  // The id 4 must select some trackers but not all of them.
  const auto limited = db->ReadAll(trackerQuery + " and FIND_IN_SET(?,`tusers`)>0", {Main().cmpdbname, QStringLiteral("4")});
  EXPECT_GT(limited.size(), 0u);
  EXPECT_LT(limited.size(), all.size());

  // Collections named in tcollections exist in the master user's collection table.
  const QString company = Schemas::CompanyDatabase(Main().cmpdbname);
  const QString udbs = Main().users[0].udbs;
  QSet<QString> collids;
  for (const QStringList &r : db->ReadAll("SELECT `collid`, `collname`,`colldesc` FROM `" + company + "`.`" +
                                          Schemas::RemoteCollTable(udbs) + "` order by collid"))
    collids.insert(r[0]);
  for (const QStringList &row : all) {
    // Each entry is an object whose value member lists collection ids, so "3,5" stands for two of
    // them. Text that is not a JSON array parses to an empty one, which the assertion catches.
    const QJsonArray entries = QJsonDocument::fromJson(row[8].toUtf8()).array();
    ASSERT_FALSE(entries.isEmpty()) << row[8].toStdString();
    for (const QJsonValue &e : entries)
      for (const QString &id : e.toObject().value("value").toString().split(','))
        EXPECT_TRUE(collids.contains(id)) << id.toStdString();
  }
  EXPECT_FALSE(db->ReadAll("SELECT poi_id, poi_img, poi_lat, poi_lon, poi_name,poi_desc FROM `" + company + "`.`" +
                           Schemas::RemotePoiTable(udbs) + "`").empty());
  const auto fences = db->ReadAll("SELECT gf_id,gf_name, gf_data FROM `" + company + "`.gf");
  ASSERT_FALSE(fences.empty());
  for (const QStringList &f : fences) EXPECT_GE(ParseGeofencePoints(f[2]).size(), 3u) << f[2].toStdString();
}

// The stored rows, read back from the server, give the durations and distances the ground truth lists.
TEST_F(SimSeed, StoredRecordsAddUpToTheGroundTruth) {
  QFile f(FDir->filePath("truth.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonArray trackers = QJsonDocument::fromJson(f.readAll()).object().value("trackers").toArray();
  ASSERT_EQ(trackers.size(), int(World().trackers.size()));
  for (const QJsonValue &v : trackers) {
    const QJsonObject t = v.toObject();
    const QString tdbs = t["db"].toString();
    const int limit = t["speedlimit"].toInt();
    // Ordering by gm_id is required: the accumulation below looks at changes from one row to the
    // next.
    auto q = db->SetupQuery("SELECT gm_id, gm_time, gm_speed, gm_mileage FROM `" + Schemas::TrackerDatabase(tdbs) + "`.`" +
                            Schemas::TrackerTable(tdbs) + "` WHERE gm_id > ? ORDER BY gm_id", {0});
    q->Open();
    // on, start and odo describe the period now open; seconds, count and km are totals of closed
    // periods. The field order matters, because step fills the struct by position.
    struct TAcc {
      bool on = false;
      int64_t start = 0, seconds = 0, count = 0;
      double odo = 0, km = 0;
    } running, overspeed;
    int64_t n = 0, lastTime = 0, lastId = 0;
    double lastOdo = 0;
    // Acts only when the state changes. On at time 100 with odometer 5.0, still on at 160 and off
    // at 220 with 7.5 adds 120 seconds, 2.5 km and one period.
    auto step = [](TAcc &a, bool on, int64_t time, double odo) {
      if (on && !a.on) a = {true, time, a.seconds, a.count, odo, a.km};
      else if (!on && a.on) {
        a.on = false;
        a.seconds += time - a.start;
        a.km += odo - a.odo;
        ++a.count;
      }
    };
    for (; !q->Eof(); q->Next()) {
      ++n;
      lastId = q->Field(0).toLongLong();
      lastTime = q->Field(1).toLongLong();
      lastOdo = q->Field(3).toDouble();
      step(running, q->Field(2).toInt() > 0, lastTime, lastOdo);
      // Strictly above the limit: with a limit of 80, a speed of 80 is not overspeed and 81 is.
      step(overspeed, q->Field(2).toInt() > limit, lastTime, lastOdo);
    }
    // A period still open after the last row is closed at that row's time and odometer; otherwise
    // it would be missing from the totals.
    for (TAcc *a : {&running, &overspeed}) step(*a, false, lastTime, lastOdo);
    SCOPED_TRACE(tdbs.toStdString());
    EXPECT_EQ(n, t["records"].toInteger());
    EXPECT_EQ(lastId, t["lastId"].toInteger());
    EXPECT_EQ(lastTime, t["lastTime"].toInteger());
    EXPECT_LE(lastTime, End);
    const QJsonObject states = t["states"].toObject();
    EXPECT_EQ(running.seconds, states["running"].toObject()["onSeconds"].toInteger());
    EXPECT_EQ(running.count, states["running"].toObject()["count"].toInteger());
    EXPECT_EQ(overspeed.seconds, states["overspeed"].toObject()["onSeconds"].toInteger());
    double km = 0;
    for (const QJsonValue &p : states["running"].toObject()["periods"].toArray()) km += p.toArray()[2].toDouble();
    EXPECT_NEAR(running.km, km, 0.01);
    EXPECT_GT(running.seconds, 0);
  }
}

TEST_F(SimSeed, SameSeedStoresTheSameRecords) {
  const TSeedResult again = Seed(Options(Prefix("b")));
  // The destructor drops the second world even when an assertion returns early.
  struct TDrop {
    QString prefix;
    ~TDrop() { DropWorld(TestServer(), prefix); }
  } drop{again.world.params.prefix};
  ASSERT_EQ(again.records, FResult->records);
  for (size_t i = 0; i < World().trackers.size(); ++i) {
    // CHECKSUM TABLE answers with the table name and the checksum; column 1 is taken because the
    // names differ between the two worlds.
    auto checksum = [&](const QString &tdbs) {
      return db->ReadAll("CHECKSUM TABLE `" + Schemas::TrackerDatabase(tdbs) + "`.`" + Schemas::TrackerTable(tdbs) + "`")[0][1];
    };
    EXPECT_EQ(checksum(World().trackers[i].tdbs), checksum(again.world.trackers[i].tdbs));
  }
}

TEST_F(SimSeed, AppendAddsOnlyTheRecordsOfTheTimePassed) {
  TSeedOptions o = Options(Prefix("c"), 12);
  o.days = 1;
  const TSeedResult seeded = Seed(o);
  struct TDrop {
    QString prefix;
    ~TDrop() { DropWorld(TestServer(), prefix); }
  } drop{o.params.prefix};
  // Returns row count, highest id, latest time and, as SUM adds 1 for each true comparison, the
  // number of rows later than End.
  auto stats = [&](const TTrackerSpec &t) {
    return db->ReadDataArray("SELECT COUNT(*), MAX(gm_id), MAX(gm_time), SUM(gm_time > ?) FROM `" +
                             Schemas::TrackerDatabase(t.tdbs) + "`.`" + Schemas::TrackerTable(t.tdbs) + "`", 4, {qint64(End)});
  };
  std::vector<QStringList> before;
  for (const TTrackerSpec &t : seeded.world.trackers) before.push_back(stats(t));

  const TAppendResult r = Append(TestServer(), o.params.prefix, End + 1800);
  EXPECT_EQ(r.until, End + 1800);
  EXPECT_EQ(StoredEnd(TestServer(), o.params.prefix), End + 1800);
  int64_t added = 0;
  for (size_t i = 0; i < seeded.world.trackers.size(); ++i) {
    const QStringList after = stats(seeded.world.trackers[i]);
    const int64_t n = after[0].toLongLong() - before[i][0].toLongLong();
    EXPECT_EQ(before[i][3], "0");
    EXPECT_EQ(QString::number(n), after[3]) << "every new record is newer than the seed's end";
    // 1800 seconds at one record per 60 seconds make 30 new rows for each tracker, whatever its
    // phase within the interval.
    EXPECT_EQ(n, 1800 / 60);
    // Unique ids that start at 1 have no gaps exactly when the highest equals the row count.
    EXPECT_EQ(after[1], after[0]) << "ids stay contiguous";
    EXPECT_LE(after[2].toLongLong(), End + 1800);
    added += n;
  }
  EXPECT_EQ(r.records, added);
  // Appending up to a time already stored must add nothing, so repeating a call does not duplicate
  // rows.
  EXPECT_EQ(Append(TestServer(), o.params.prefix, End + 1800).records, 0);

  // serve --listen moves the live-data host; the program finds it through httphosts.
  SetLivePort(TestServer(), o.params.prefix, 23456);
  EXPECT_EQ(db->ReadDataArray("SELECT httpport FROM `" + seeded.world.CentralDatabase() + "`.httphosts", 1).value(0), "23456");
  EXPECT_EQ(LoadWorld(TestServer(), o.params.prefix).params.livePort, 23456);
}

}  // namespace
}  // namespace vantrel::sim
