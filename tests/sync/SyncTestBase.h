/*
 * Builds the world the sync tests run in and takes it down again: a fake service first, then a
 * program folder made from it. SignIn stores an account there and hands over to Setup, which reads
 * the account folders back from the configuration database, points the global AppSettings at the
 * right one and returns the run's setup. The other helpers open the databases that this setup
 * leads to and compare a tracker's local records with the service's.
 */
#pragma once
// Common set-up of the synchronisation tests: a fake service with the
// standard users, a program folder with one data folder.
#include <memory>

#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "sync/SyncFixture.h"

namespace vantrel::test {

class TSyncTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_MYSQL();
    EnsureApplication();
    Service = std::make_unique<TFakeService>();
    Service->AddStandardUsers();
    Home = std::make_unique<TProgramHome>(*Service);
    Home->AddDataFolder(1);
  }
  // TrackersDic belongs to the whole process, so without Clear one test's trackers would still be
  // there in the next. Home was made from *Service and goes first.
  void TearDown() override {
    TrackersDic.Clear();
    Home.reset();
    Service.reset();
  }
  // Signs user N in (stored as the sign-in check would) and returns the run's setup.
  TSyncRunSetup SignIn(int uid, const QString &password = {}) {
    const QString n = QString::number(uid);
    Home->StoreAccount("user" + n, password.isEmpty() ? "pw" + n : password, Service->CompanyName(), Service->Udbs(n));
    return Setup(uid);
  }
  TSyncRunSetup Setup(int uid) {
    const QString n = QString::number(uid);
    TConfigDatabase config(TConfigDatabase::FileNameIn(Home->Path()));
    // Changes global state: a call for another user moves AppSettings.Path to that user's folder.
    AppSettings.Path = AccountFolderOf(config.FolderPaths(), Service->Udbs(n));
    return TSyncRunSetup::FromAppSettings("user" + n, Service->Udbs(n), config.FolderPaths());
  }
  QString RecordFile(const TSyncRunSetup &setup, const QString &tid) const {
    return Schemas::RecordDatabasePath(setup.AccountPath, Service->Tdbs(tid));
  }
  std::unique_ptr<TConnection> Info(const TSyncRunSetup &setup) const {
    return TConnection::Sqlite(Schemas::InfoDatabasePath(setup.AccountPath));
  }
  void ExpectSameAsRemote(const TSyncRunSetup &setup, const QString &tid) {
    const auto local = TProgramHome::LocalRecords(RecordFile(setup, tid));
    const auto remote = Service->RemoteRecords(tid);
    EXPECT_EQ(local.size(), remote.size());
    EXPECT_TRUE(local == remote) << "tracker " << tid.toStdString();
  }
  static QString Integrity(const QString &file) {
    return TConnection::Sqlite(file)->ReadDataArray("PRAGMA integrity_check", 1).value(0);
  }
  static QStringList Column(const std::vector<QStringList> &rows, int c = 0) {
    QStringList out;
    for (const QStringList &r : rows) out << r.value(c);
    return out;
  }

  std::unique_ptr<TFakeService> Service;
  std::unique_ptr<TProgramHome> Home;
};

}  // namespace vantrel::test
