/*
 * Carries a run through account validation, the rewriting of the local lists and the starting of
 * downloads, in that order on one thread. The user record filled by the validation decides which
 * host, tables and rows the list steps read. Between lists and downloads the thread pauses until
 * the receiver of ListsChanged has answered through the session, which also supplies the tracker
 * ids when none were queued. Refusal, failure and normal or stopped completion each send AfterSync
 * themselves, after lowering the AppSettings flags. The session reacts by destroying this object,
 * which joins the thread and then the workers.
 */
#include "sync/TSyncThread.h"

#include <QDateTime>
#include <QSet>

#include "storage/Schemas.h"
#include "storage/TRowInserter.h"
#include "sync/SyncDatabases.h"
#include "sync/TSyncOneThread.h"

namespace vantrel {

// The caller passes the queue length before repeated ids are dropped, so 50 entries naming 20
// trackers still give 10.
int ConcurrencyLimit(int queueLength) {
  if (queueLength < 25) return 3;
  if (queueLength < 50) return 5;
  return 10;
}

QString UsersQueryFor(const QString &priv, int *boundCount) {
  int n = 0;
  QString sql;
  if (priv == QLatin1String("1")) {
    sql = QStringLiteral(
        "SELECT `uid`, `uname`,`uemail`, `umain`, `upriv`,`utimezone`, `ucreatedate`, `uexpiredate`, `uactive`,`udbs` "
        "FROM `usrs` order by uid;");
  } else if (priv == QLatin1String("2")) {
    // Reaches two levels down through umain. For user 7, with user 8 under 7 and user 9 under 8,
    // it returns 7, 8 and 9, but not a user under 9.
    sql = QStringLiteral(
        "SELECT `uid`, `uname`,`uemail`,`umain`,`upriv`,`utimezone`,`uexpiredate`, `uactive`,`udbs` FROM `usrs` "
        "where (umain=? and uid <> ?) or uid=? or (`umain` in (select `uid` from usrs where umain =?)) order by uid");
    n = 4;
  } else if (priv == QLatin1String("3")) {
    // One level only: in the same example user 7 gets 7 and 8, not 9.
    sql = QStringLiteral(
        "SELECT `uid`, `uname`, `uemail`, `umain`, `upriv`,`utimezone`, `uexpiredate`, `uactive`,`udbs` FROM `usrs` "
        "where (umain =? and uid <> ?) or uid=? order by uid");
    n = 3;
  } else if (priv == QLatin1String("4")) {
    sql = QStringLiteral(
        "SELECT `uid`, `uname`, `uemail`,`umain`,  `upriv`,`utimezone`,  `uexpiredate`, `uactive`,`udbs` FROM `usrs` "
        "where uid=? order by uid");
    n = 1;
  }
  // The count is 0 both for privilege 1 and for an unknown one, so callers must test the returned
  // text for emptiness to tell them apart.
  if (boundCount) *boundCount = n;
  return sql;
}

TSyncThread::TSyncThread(TSyncSession *session, TSyncRunSetup setup) : FSession(session), FSetup(std::move(setup)) {}

TSyncThread::~TSyncThread() {
  StopThreadSync();
  // The thread must end before the workers are cleared, because DownloadStep appends to FWorkers
  // from it. Without a prior Start there is nothing to join.
  if (FThread.joinable()) FThread.join();
  FWorkers.clear();  // each waits for its own thread
}

void TSyncThread::Start() { FThread = std::thread([this] { Execute(); }); }

void TSyncThread::StopThreadSync() {
  // The flag is set before the wake-up because the session's waits test it again when notified; in
  // the other order a waiter could see it unset and go back to sleep.
  SyStop = true;
  FSession->WakeWaiters();
}

void TSyncThread::Execute() {
  try {
    // A refusal before the user's row is read leaves the account's other fields as they were.
    TActiveUser user = FSetup.ActiveUser;
    if (!ValidateStep(user)) return;
    // The list steps do not look at SyStop, so a stop requested during them takes effect in
    // DownloadStep.
    ListsSteps(user);
    DownloadStep();
  } catch (const std::exception &e) {
    AppSettings.StopSync = false;
    AppSettings.SyncWork = false;
    FSession->get_AfterSync(soFailed, QString::fromUtf8(e.what()));
  }
}

bool TSyncThread::ValidateStep(TActiveUser &user) {
  const TAccountCheck check =
      CheckStoredAccount({FSetup.ConfigPath, FSetup.AccountName, FSetup.Central}, user, QDateTime::currentDateTime());
  if (!check.Valid) {
    user.LoginValid = 0;
    // Queued to the session ahead of AfterSync, so AppSettings.ActiveUser already shows the
    // refused login when the session disposes of the run.
    FSession->PublishActiveUser(user);
    AppSettings.StopSync = false;
    AppSettings.SyncWork = false;
    FSession->get_AfterSync(soRefused, QStringLiteral("The account is not valid (%1).").arg(check.Reason));
    return false;
  }
  user.LoginValid = 1;
  FSession->PublishActiveUser(user);
  return true;
}

namespace {

// Copies every row of a remote query into a local table inside one transaction.
void CopyRows(TConnection &info, TConnection &remote, const QString &sql, const TParams &params, const QString &table,
              const QStringList &localColumns, const QStringList &remoteColumns) {
  // The query is opened and its columns are looked up before BEGIN, so a failure here leaves no
  // transaction open. remoteColumns and localColumns pair up by position and must have the same
  // order and length.
  auto q = remote.SetupQuery(sql, params);
  q->Open();
  std::vector<int> index;
  for (const QString &c : remoteColumns) {
    const int i = q->FieldIndex(c);
    // A result that reports no fields is let through; its -1 entries would be used only if a row
    // followed.
    if (i < 0 && q->FieldCount() > 0) throw EDatabaseError(QStringLiteral("Column %1 missing in [%2]").arg(c, sql));
    index.push_back(i);
  }
  TRowInserter insert(info, table, localColumns);
  info.InsertData(QStringLiteral("BEGIN"));
  try {
    for (; !q->Eof(); q->Next()) {
      QStringList values;
      for (int i : index) values << q->Field(i);
      insert.Insert(values);
    }
    // END is SQLite's synonym for COMMIT. It stands inside the try so that an exception from the
    // commit also leads to the rollback.
    info.InsertData(QStringLiteral("END"));
  } catch (...) {
    info.InsertData(QStringLiteral("ROLLBACK"));
    throw;
  }
}

}  // namespace

void TSyncThread::ListsSteps(const TActiveUser &user) {
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(FSetup.AccountPath));
  const QString D = user.DB;
  const QString U = user.id;

  // Step 2, live-data hosts.
  AppSettings.SyncWork = true;
  {
    auto central = ConnectCentral(FSetup.Central);
    info->InsertData(QStringLiteral("DROP Table IF EXISTS httphost; "));
    info->InsertData(Schemas::CreateHttphost);
    CopyRows(*info, *central,
             QStringLiteral("SELECT `httphostid`, `httphostip`,`httpport`,`cmdport` FROM `httphosts` order by httphostid;"),
             {}, QStringLiteral("httphost"), Schemas::HttphostColumns,
             {"httphostid", "httphostip", "httpport", "cmdport"});
  }

  const TDbHostRow host{user.HostIP, user.HostUser, user.HostPass};
  {
    auto company = ConnectCompany(host, FSetup.Central.Port, user.cmpdbname);
    // Step 3, users.
    AppSettings.SyncWork = true;
    info->InsertData(QStringLiteral("DROP Table IF EXISTS usrs; "));
    info->InsertData(Schemas::CreateUsrs);
    int bound = 0;
    const QString usersSql = UsersQueryFor(user.priv, &bound);
    if (usersSql.isEmpty()) throw EDatabaseError(QStringLiteral("Unknown privilege \"%1\".").arg(user.priv));
    TParams usersParams;
    // The same id goes into each placeholder: four times for privilege 2, not at all for privilege
    // 1.
    for (int i = 0; i < bound; ++i) usersParams << U;
    // Columns are found by name, so the differing column order of the user queries does not matter
    // and utimezone is simply not copied.
    CopyRows(*info, *company, usersSql, usersParams, QStringLiteral("usrs"), Schemas::UsrsColumns,
             {"uid", "uname", "uemail", "umain", "upriv", "uexpiredate", "uactive", "udbs"});
    // Sent after CopyRows has committed, so a receiver that reads the table finds the new rows.
    emit FSession->AccountListChanged(alUsers);

    // Step 4, collections.
    AppSettings.SyncWork = true;
    info->InsertData("DROP Table IF EXISTS " + Schemas::LocalCollTable(D) + "; ");
    info->InsertData(Schemas::CreateColl(D));
    CopyRows(*info, *company,
             "SELECT `collid`, `collname`,`colldesc` FROM `" + Schemas::RemoteCollTable(D) + "` order by collid;", {},
             Schemas::LocalCollTable(D), Schemas::CollColumns, {"collid", "collname", "colldesc"});
    emit FSession->AccountListChanged(alCollections);

    // Step 5, POIs.
    AppSettings.SyncWork = true;
    // Created before it is cleared, so the DELETE also works in a new information database. The
    // geofence table is handled the same way, while users and collections are dropped and rebuilt.
    info->InsertData(Schemas::CreatePois(D));
    info->InsertData("DELETE FROM " + Schemas::LocalPoiTable(D) + "; ");
    CopyRows(*info, *company,
             "SELECT poi_id, poi_img, poi_lat, poi_lon, poi_name,poi_desc FROM " + Schemas::RemotePoiTable(D), {},
             Schemas::LocalPoiTable(D), Schemas::PoisColumns,
             {"poi_id", "poi_img", "poi_lat", "poi_lon", "poi_name", "poi_desc"});
    emit FSession->AccountListChanged(alPois);

    // Step 6, geofences.
    AppSettings.SyncWork = true;
    info->InsertData(Schemas::CreateGf);
    info->InsertData(QStringLiteral("DELETE FROM gf; "));
    CopyRows(*info, *company, QStringLiteral("SELECT gf_id,gf_name, gf_data FROM gf"), {}, QStringLiteral("gf"),
             Schemas::GfColumns, {"gf_id", "gf_name", "gf_data"});
    emit FSession->AccountListChanged(alGeofences);
  }

  // Step 7, trackers.
  AppSettings.SyncWork = true;
  info->InsertData(QStringLiteral("DROP Table IF EXISTS trks"));
  info->InsertData(Schemas::CreateTrks);
  info->InsertData(Schemas::CreateUpdatetrks);
  QString trackersSql = QStringLiteral(
      "SELECT tid, `tvehiclereg`, `tdrivername`, `townername`,`tvehiclemodel`,`tsimno`, `tunit`,`tusers`,"
      "`tcollections`, `tsimno`,`tsimsr`, `tprovider`, `ttype`,`tunitpassword`,`timg`,`tdbhost`,`thttphost`,"
      "`tcreatedate`,`tdbs`,`tmileageInit`,`tmileagereset`,`temails`,`tspeedlimit`,`tmileagelimit`,"
      "`ttrackerexpiry`,`tvehicleregexpiry`,`tinputs`  FROM `trks` where `tcmp`=? ");
  TParams trackersParams{user.cmpdbname};
  // Privilege 1 gets every tracker of the company. Others need their id as a whole entry of the
  // comma-separated tusers: 7 matches "3,7" but not "17".
  if (user.priv != QLatin1String("1")) {
    trackersSql += QStringLiteral(" and FIND_IN_SET(?,`tusers`)>0 ");
    trackersParams << U;
  }
  std::vector<QStringList> trackers;
  {
    auto central = ConnectCentral(FSetup.Central);
    auto q = central->SetupQuery(trackersSql, trackersParams);
    q->Open();
    // Remote column for each local trks column, in Schemas::TrksColumns order.
    static const char *const remote[] = {
        "tid",     "tusers",      "tcollections",  "tvehiclereg",    "tdrivername",   "townername",
        "tvehiclemodel", "tsimno", "tsimsr",      "tunit",          "ttype",         "timg",
        "tdbs",    "tdbhost",     "thttphost",     "tmileageInit",   "tmileagereset", "tmileagereset",
        "tspeedlimit", "tmileagelimit", "ttrackerexpiry", "tvehicleregexpiry", "tinputs"};
    // Positions here follow the local columns, so tmileagereset appears twice to fill two of them.
    // Rows are gathered in memory, which lets the central connection close before the local
    // inserts begin.
    std::vector<int> index;
    for (const char *c : remote) index.push_back(q->FieldIndex(QString::fromLatin1(c)));
    for (; !q->Eof(); q->Next()) {
      QStringList row;
      for (int i : index) row << q->Field(i);
      trackers.push_back(std::move(row));
    }
  }
  // The record files are left to each tracker's download, which creates its
  // own: a damaged, locked or unwritable file then fails that tracker alone,
  // and a run of some trackers never opens the others' files.
  TRowInserter insertTracker(*info, QStringLiteral("trks"), Schemas::TrksColumns);
  for (const QStringList &row : trackers) insertTracker.Insert(row);
  // Closes this thread's connection to the information database before receivers are told to
  // reload from it.
  info.reset();
  // Must come before the announcement: a quick receiver's answer would otherwise be reset to
  // false, and DownloadStep would wait until a stop.
  FSession->SetFinishShowing(false);
  FSession->get_Lists(TModules::mAll);
}

void TSyncThread::DownloadStep() {
  AppSettings.SyncWork = true;
  const auto stop = [this] { return SyStop.load(); };
  QStringList checked;
  // The wait happens even when Start was given a queue; the published ids are used only if that
  // queue is empty.
  if (FSession->WaitFinishShowing(stop, checked) && FSession->SyncQueue.Count() == 0)
    for (const QString &id : checked) FSession->SyncQueue.Add(id);
  const int limit = ConcurrencyLimit(FSession->SyncQueue.Count());
  emit FSession->DownloadsBegin(limit);
  // A tracker listed twice (once per matching collection) is downloaded once:
  // two workers on one record database would store its records twice.
  QSet<QString> started;
  while (FSession->SyncQueue.Count() > 0 && !SyStop) {
    const QString id = FSession->SyncQueue.Get(0);
    // An empty id ends the starting of downloads, including any entries behind it.
    if (id.isEmpty()) break;
    if (started.contains(id)) {
      FSession->SyncQueue.Delete(0);
      continue;
    }
    auto worker = std::make_unique<TSyncOneThread>(FSession, FSetup, id);
    // The worker joins the running list before its thread starts, so it counts towards the limit
    // at once. On a stop it is destroyed without having run, and its id stays in the queue.
    if (!FSession->AddRunningWhenFree(worker.get(), limit, stop)) break;
    // Set before Start because the worker clears it when it ends; setting it later could mark a
    // finished worker as running.
    worker->Running = true;
    FSession->get_UpdateStatus(ssStarted, id.toInt());
    worker->Start();
    // Finished workers are kept until the coordinator is destroyed, since RequestStop may still
    // hold their raw pointers. Moving the owner does not change the worker's address.
    FWorkers.push_back(std::move(worker));
    started.insert(id);
    FSession->SyncQueue.Delete(0);
  }
  // A stop ends this wait while workers may still be writing, so soStopped can be reported before
  // they finish; the destructor waits for them.
  FSession->WaitRunningEmpty(stop);
  const bool stopped = SyStop.load();
  AppSettings.StopSync = false;
  AppSettings.SyncWork = false;
  FSession->get_AfterSync(stopped ? soStopped : soCompleted, {});
}

}  // namespace vantrel
