// End to end: the simulated service seeded by vantrel-sim, its demo account
// signed in and synchronised by vantrel-cli, then new records appended and
// synchronised again.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "storage/Schemas.h"
#include "sync/SyncFixture.h"

namespace vantrel::test {
namespace {

// RunTool fills all three members from the finished process; the -1 is left only in a value that
// was never assigned a run.
struct TTool {
  int code = -1;
  QString out, err;
};

// Runs one tool to its end and hands back exit code and both output streams. The database password
// goes through the environment, so the argument lists built by the test name only host, port, user
// and prefix.
TTool RunTool(const QString &program, const QStringList &args, const QByteArray &input = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VANTREL_SIM_PASSWORD", MysqlServer()->password);
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.write(input);
  // The tool sees end of input once the written bytes are through; without this, one that reads
  // standard input to its end would wait until the timeout.
  p.closeWriteChannel();
  p.waitForFinished(600000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(SimulatorSyncTest, DemoAccountSynchronisesCompletelyAndIncrementally) {
  REQUIRE_MYSQL();
  EnsureApplication();
  const QString bin = QCoreApplication::applicationDirPath() + "/../";
  if (!QFileInfo::exists(bin + "vantrel-sim") || !QFileInfo::exists(bin + "vantrel-cli"))
    GTEST_SKIP() << "vantrel-sim or vantrel-cli not built";
  const auto *s = MysqlServer();
  // The process id keeps the databases of test processes running at the same time on one server
  // apart. The same prefix has to reach seed, key, append and drop, which is why it sits in the
  // shared server arguments.
  const QString prefix = QStringLiteral("e2e%1").arg(QCoreApplication::applicationPid());
  const QStringList server = {"--host", s->host, "--port", QString::number(s->port), "--user", s->user, "--prefix", prefix};
  // Two hours back leaves room for the later append: it runs until end + 3600, which is still an
  // hour in the past.
  const int64_t end = QDateTime::currentSecsSinceEpoch() - 7200;
  TTool seed = RunTool(bin + "vantrel-sim", QStringList{"seed", "--trackers", "3", "--days", "2", "--interval", "120", "--end",
                                                    QString::number(end)} + server);
  ASSERT_EQ(seed.code, 0) << seed.err.toStdString();
  // A failed ASSERT returns from the test at once, so the seeded databases are dropped by a
  // destructor rather than by a last statement.
  struct Dropper {
    QString bin;
    QStringList server;
    ~Dropper() { RunTool(bin + "vantrel-sim", QStringList{"drop"} + server); }
  } dropper{bin, server};
  // The seed's printed output is the only place the test learns the demo credentials from, so a
  // change to that wording breaks the match.
  const QRegularExpressionMatch demo =
      QRegularExpression("demo account: company \"(.*)\", user \"(.*)\", password \"(.*)\"").match(seed.out);
  ASSERT_TRUE(demo.hasMatch()) << seed.out.toStdString();

  QTemporaryDir home;
  const QStringList h = {"--home", home.path()};
  ASSERT_EQ(RunTool(bin + "vantrel-sim", QStringList{"key", "--program-folder", home.path()} + server).code, 0);
  ASSERT_EQ(RunTool(bin + "vantrel-cli", h + QStringList{"folder", "add", home.filePath("data")}).code, 0);
  // The password is given as "-" on the command line and is written to the tool's standard input
  // instead, ended by a newline.
  TTool r = RunTool(bin + "vantrel-cli",
                h + QStringList{"account", "add", "--company", demo.captured(1), "--user", demo.captured(2), "--password", "-"},
                demo.captured(3).toUtf8() + "\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();

  // Compares row counts per tracker, remote against local, not the rows themselves. A failed
  // ASSERT in here leaves only the lambda; the test body goes on after the call.
  auto expectComplete = [&] {
    const TTool list = RunTool(bin + "vantrel-cli", h + QStringList{"trackers", "--format", "json"});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    const QJsonArray trackers = QJsonDocument::fromJson(list.out.toUtf8()).array();
    ASSERT_FALSE(trackers.isEmpty());
    for (const QJsonValue &t : trackers) {
      const QString db = t.toObject()["db"].toString();
      const QString remote = s->Connect(Schemas::TrackerDatabase(db))
                                 ->ReadDataArray("SELECT count(*), max(gm_time) FROM " + Schemas::TrackerTable(db), 1)
                                 .value(0);
      const QString folder = home.filePath("data");
      const QStringList accountFolders = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
      // One account was added to one data folder, so exactly one folder may exist; the path below
      // relies on that when it takes the first entry.
      ASSERT_EQ(accountFolders.size(), 1);
      const QString file = Schemas::RecordDatabasePath(folder + "/" + accountFolders[0], db);
      EXPECT_EQ(TConnection::Sqlite(file)->ReadDataArray("SELECT count(*) FROM gps_Track", 1).value(0), remote) << db.toStdString();
    }
  };
  r = RunTool(bin + "vantrel-cli", h + QStringList{"sync", "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  expectComplete();

  ASSERT_EQ(RunTool(bin + "vantrel-sim", QStringList{"append", "--until", QString::number(end + 3600)} + server).code, 0);
  r = RunTool(bin + "vantrel-cli", h + QStringList{"sync"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The leading space matters: a count such as 30 or 120 also ends in "0 records written" but has
  // no space before its last zero.
  EXPECT_FALSE(r.out.contains(" 0 records written")) << r.out.toStdString();
  expectComplete();
}

}  // namespace
}  // namespace vantrel::test
