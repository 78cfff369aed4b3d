#pragma once
// A small tracking service on the private MariaDB, built by each test: a
// central directory, one company database and record databases, with the
// remote column orders the client relies on. Also a program folder whose
// settings point at it, and a runner that drives one synchronisation run.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "storage/SharedModel.h"
#include "support/TestSupport.h"
#include "sync/TSyncSession.h"

namespace vantrel::test {

// A QCoreApplication for queued signals and event loops (created once).
void EnsureApplication();

struct TFixtureUser {
  QString uid, uname, password, umain, upriv, expiry, active = "1";
};

struct TFixtureTracker {
  QString tid, unit, vehicle, users, dbhost = "1";
  int records = 0;  // rows of its remote record table, gm_id 1..records
};

class TFakeService {
 public:
  TFakeService();
  ~TFakeService();
  TFakeService(const TFakeService &) = delete;
  TFakeService &operator=(const TFakeService &) = delete;

  const QString &Suffix() const { return FSuffix; }
  QString CentralDb() const { return "central_" + FSuffix; }
  QString CompanyName() const { return "Fleet 'Ltd' " + FSuffix; }  // a quote on purpose
  QString CmpDbName() const { return "c" + FSuffix; }
  QString Udbs(const QString &uid) const { return "u" + FSuffix + "_" + uid; }
  QString Tdbs(const QString &tid) const { return "t" + FSuffix + "_" + tid; }

  // The standard tree: 1 master; 2 admin under 1; 3 normal under 2; 4
  // limited under 3; 5 normal under 2; 6 limited under 5; 7 limited under 1.
  // Password of user N is "pw" + N.
  void AddStandardUsers();
  void AddUser(const TFixtureUser &u);
  // Adds the central row and a record table of tracker.records rows.
  void AddTracker(const TFixtureTracker &t);
  // Appends rows gm_id from..to to a tracker's remote table.
  void AddRecords(const QString &tid, int from, int to);
  // A second record host served by its own MySQL user, to take away mid-run.
  void AddLockableHost(const QString &dbhostid);
  void LockHost();  // locks that user and kills its connections

  // Runs a statement on the central or company database (values bound).
  void Central(const QString &sql, const TParams &params = {});
  void Company(const QString &sql, const QString &params0 = {}, const QString &params1 = {});

  // The remote rows of a tracker as text, in gm_id order.
  std::vector<QStringList> RemoteRecords(const QString &tid);

  // Central parameters into AppSettings.
  void ApplyToAppSettings() const;

 private:
  QString FSuffix;
  QStringList FDatabases;
  QString FLockUser;
};

// A program folder with settings.ini (central parameters), "config", one or
// more data folders and a signed-in account.
class TProgramHome {
 public:
  explicit TProgramHome(const TFakeService &service);
  QString Path() const { return FDir.path() + "/"; }
  QString DataFolder(int i) const { return FDir.path() + "/data" + QString::number(i); }
  // Lists the data folder (created) and makes AppSettings point at this folder.
  void AddDataFolder(int i);
  // Stores the account as the sign-in check would and makes it active.
  void StoreAccount(const QString &username, const QString &password, const QString &company, const QString &udbs);
  QString AccountPath(const QString &udbs) const;
  // Local record rows (nine columns) of a tracker in data folder i, in gm_id order.
  static std::vector<QStringList> LocalRecords(const QString &file);

 private:
  QTemporaryDir FDir;
};

// What one run reported.
struct TRunLog {
  int Outcome = -1;
  QString Message;
  int Limit = 0;
  int MaxRunning = 0;
  int FinalRunning = -1;
  QMap<int, QList<int>> Batches;       // tracker id -> rows of each committed batch
  QMap<int, int> LastUpdates;          // tracker id -> number of LastUpdate notices
  QMap<int, QList<int>> Statuses;      // tracker id -> status codes in order
  QMap<int, QString> Failures;         // tracker id -> message
};

// Runs one synchronisation of the account to its end: reloads the lists as
// the window would and publishes ids (all trackers when empty). onBatch runs
// on the worker's thread after each committed batch.
TRunLog RunSync(TSyncSession &session, const TSyncRunSetup &setup, const QStringList &ids = {},
                std::function<void(TSyncSession &, int trackerId, qint64 rows)> onBatch = {});

}  // namespace vantrel::test
