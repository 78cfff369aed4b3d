// The command line's account, folder, sync and trackers commands, and a sync
// killed at random moments that must leave consistent local databases.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "sync/SyncTestBase.h"

namespace vantrel::test {
namespace {

struct TCliRun {
  int code = -1;
  QString out, err;
};

class CliSyncTest : public TSyncTestBase {
 protected:
  void SetUp() override {
    TSyncTestBase::SetUp();
    if (IsSkipped()) return;
    FCli = QCoreApplication::applicationDirPath() + "/../vantrel-cli";
    if (!QFileInfo::exists(FCli)) GTEST_SKIP() << "vantrel-cli not built";
  }
  TCliRun Cli(const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    p.start(FCli, QStringList{"--home", Home->Path()} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  QString AccountPath(const QString &udbs) { return Schemas::AccountFolder(Home->DataFolder(1), udbs); }
  QString FCli;
};

TEST_F(CliSyncTest, AccountsFoldersSyncAndTrackers) {
  Service->AddTracker({"61", "U61", "Zulu", "3", "1", 700});
  Service->AddTracker({"62", "U62", "Yankee, \"Y\"", "3", "1", 20});
  const QString company = Service->CompanyName();
  struct Case {
    const char *what;
    QStringList args;
    QByteArray input;
    int code;
  };
  const Case refused[] = {
      {"wrong password", {"account", "add", "--company", company, "--user", "user3", "--password", "x"}, {}, 2},
      {"name in other case", {"account", "add", "--company", company, "--user", "USER3", "--password", "pw3"}, {}, 2},
      {"no password source", {"account", "add", "--company", company, "--user", "user3"}, {}, 1},
      {"sync without account", {"sync"}, {}, 2},
      {"unknown command", {"accounts"}, {}, 1},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cli(c.args, c.input).code, c.code);
  }
  // The password from standard input, so it never shows in the process list.
  TCliRun r = Cli({"account", "add", "--company", company, "--user", "user3", "--password", "-"}, "pw3\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Cli({"account", "list"});
  EXPECT_EQ(r.out, "user3\t" + company + "\t*\n");
  EXPECT_EQ(Cli({"account", "remove", "user3"}).code, 2);  // a data folder is listed
  r = Cli({"folder", "list"});
  EXPECT_EQ(r.out, Home->DataFolder(1) + "\t*\n");

  r = Cli({"sync", "--tracker", "61", "--tracker", "999"});
  EXPECT_EQ(r.code, 2);  // 999 is not a tracker of the account; 61 is still synchronised
  EXPECT_TRUE(r.err.contains("no such tracker: 999")) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("61 finished")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("1 trackers, 700 records written")) << r.out.toStdString();

  r = Cli({"sync", "--quiet"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  r = Cli({"trackers", "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toObject()["vehicle"].toString(), "Yankee, \"Y\"");
  EXPECT_EQ(list[0].toObject()["lastupdate"].toString(), QString::number(1700000000 + 20 * 30));
  EXPECT_EQ(list[1].toObject()["tid"].toString(), "61");
  r = Cli({"trackers"});
  EXPECT_TRUE(r.out.contains("62,U62,\"Yankee, \"\"Y\"\"\",Driver,1,")) << r.out.toStdString();
}

TEST_F(CliSyncTest, KilledAtRandomMomentsThenRunAgainLeavesExactCopies) {
  const QStringList tids = {"71", "72", "73"};
  for (const QString &tid : tids) Service->AddTracker({tid, "U" + tid, "K" + tid, "1", "1", 12000});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  auto *random = QRandomGenerator::global();
  for (int round = 0; round < 6; ++round) {
    if (round == 3) Service->AddRecords("72", 12001, 12777);  // the service keeps recording meanwhile
    QProcess p;
    p.start(FCli, {"--home", Home->Path(), "sync", "--quiet"});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(50 + random->bounded(1500));
    p.kill();  // SIGKILL: no handler runs
    p.waitForFinished();
  }
  const TCliRun last = Cli({"sync", "--quiet"});
  ASSERT_EQ(last.code, 0) << last.err.toStdString();
  for (const QString &tid : tids) {
    SCOPED_TRACE(tid.toStdString());
    const QString file = Schemas::RecordDatabasePath(AccountPath(Service->Udbs("1")), Service->Tdbs(tid));
    EXPECT_EQ(TConnection::Sqlite(file)->ReadDataArray("PRAGMA integrity_check", 1).value(0), "ok");
    const auto local = TProgramHome::LocalRecords(file);
    const auto remote = Service->RemoteRecords(tid);
    EXPECT_EQ(local.size(), remote.size());
    EXPECT_TRUE(local == remote);
  }
}

}  // namespace
}  // namespace vantrel::test
