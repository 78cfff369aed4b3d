#include "sync/TSyncOneThread.h"

#include <QFileInfo>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Schemas.h"
#include "storage/StorageErrors.h"
#include "sync/RecordFileCheck.h"
#include "sync/SyncDatabases.h"
#include "sync/TPassReader.h"

namespace vantrel {

QString BatchInsertSql(int rows) {
  static const QString values = QStringLiteral("null,?,?,?,?,?,?,?,?,?");
  QString sql = QStringLiteral("INSERT INTO gps_Track SELECT ") + values;
  for (int i = 1; i < rows; ++i) sql += QStringLiteral(" UNION ALL SELECT ") + values;
  return sql;
}

namespace {

// DISTINCT is left out of these reads: on a one-row result it changes
// nothing, but it made SQLite build a temporary index of the whole table.
const QString NewestRecord =
    QStringLiteral("SELECT gm_id,gm_time FROM gps_Track ORDER BY CAST(gm_id as integer) DESC LIMIT 1; ");
const QString LatestTime = QStringLiteral("SELECT gm_time FROM gps_Track ORDER BY CAST(gm_time as integer) DESC LIMIT 1 ");

}  // namespace

// Highest gm_time committed so far (numeric comparison, as CAST(... as
// integer) would do); Time keeps the stored text.
void TNewest::Add(const std::vector<std::string_view> &cells) {
  if (!Time.empty() && FTimeValue == INT64_MIN) FTimeValue = SqlInteger(Time);
  for (size_t i = 0; i + 8 < cells.size(); i += 9) {
    const std::string_view time = cells[i + 1];
    const int64_t value = SqlInteger(time);
    if (Time.empty() || value > FTimeValue) Time.assign(time), FTimeValue = value;
  }
}

namespace {

// The gm_id of the last row written. Every batch goes in increasing gm_id
// order after the rows before it (checked below), so the last row by id holds
// the highest gm_id, found through the primary key instead of a scan.
const QString LastStoredId = QStringLiteral("SELECT gm_id FROM gps_Track ORDER BY id DESC LIMIT 1");

// Writes batches into one record database, each in one transaction, with
// statements prepared once per download. The write lock is taken first and
// the file's last gm_id read under it: a batch that does not begin above it is
// refused, so two writers of one file can never store a record twice.
class TBatchWriter {
 public:
  explicit TBatchWriter(TConnection &local)
      : FLocal(local),
        FBegin(local.Prepare(QStringLiteral("BEGIN IMMEDIATE"))),
        FEnd(local.Prepare(QStringLiteral("END"))),
        FFullBatch(local.Prepare(BatchInsertSql(BatchRows))),
        FLastStored(local.SetupQuery(LastStoredId)) {}

  void Write(const std::vector<std::string_view> &batch) {
    const int rows = static_cast<int>(batch.size() / 9);
    std::unique_ptr<TPreparedStatement> shorter;
    if (rows != BatchRows) shorter = FLocal.Prepare(BatchInsertSql(rows));
    FBegin->ExecuteText({});
    try {
      FLastStored->Open();
      const int64_t last = FLastStored->Eof() ? 0 : SqlInteger(FLastStored->FieldBytes(0));
      const bool stored = !FLastStored->Eof() && SqlInteger(batch[0]) <= last;
      FLastStored->Close();
      if (stored)
        throw EDatabaseError(QStringLiteral("Records up to %1 are stored already (another synchronisation wrote this "
                                            "tracker); nothing of this batch was written.")
                                 .arg(last));
      (shorter ? *shorter : *FFullBatch).ExecuteText(batch);
      FEnd->ExecuteText({});
    } catch (...) {
      try {
        FLocal.InsertData(QStringLiteral("ROLLBACK"));
      } catch (...) {
      }
      throw;
    }
  }

 private:
  TConnection &FLocal;
  std::unique_ptr<TPreparedStatement> FBegin, FEnd, FFullBatch;
  std::unique_ptr<TQuery> FLastStored;
};

}  // namespace

int64_t SqlInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;  // saturates like SQLite
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int64_t ResumePoint(const QStringList &dataFolders, const QString &accountDb, const QString &trackerDb) {
  int64_t L = 0;
  for (const QString &folder : dataFolders) {
    const QString path = Schemas::RecordDatabasePath(Schemas::AccountFolder(folder, accountDb), trackerDb);
    // An archive folder without this tracker holds nothing newer; no file is created there.
    if (!QFileInfo::exists(path)) continue;
    auto db = OpenWorkerSqlite(path);
    db->InsertData(Schemas::CreateGpsTrack);
    db->InsertData(Schemas::CreateGmIndex);
    const QStringList row = db->ReadDataArray(NewestRecord, 2);
    if (row.isEmpty() || row[1].isEmpty()) continue;
    bool ok = false;
    const int64_t id = row[0].toLongLong(&ok);
    if (ok && id > L) L = id;
  }
  return L;
}

TSyncOneThread::TSyncOneThread(TSyncSession *session, TSyncRunSetup setup, const QString &CTrkID)
    : FSession(session), FSetup(std::move(setup)), FTrkID(CTrkID), FId(CTrkID.toInt()) {}

TSyncOneThread::~TSyncOneThread() {
  FStopSyncOne = true;
  if (FThread.joinable()) FThread.join();
}

void TSyncOneThread::Start() { FThread = std::thread([this] { Execute(); }); }

void TSyncOneThread::Execute() {
  try {
    FSession->get_UpdateStatus(Download() ? ssRepaired : ssFinished, FId);
  } catch (const std::exception &e) {
    // Failed downloads also leave the running list; the list shows them stopped.
    FSession->get_UpdateStatus(ssStopped, FId);
    emit FSession->DownloadFailed(FId, QString::fromUtf8(e.what()));
  }
  Running = false;
  FSession->RemoveRunning(this);  // the last use of this object by its thread
}

bool TSyncOneThread::Download() {
  const TTrackerObj tracker = TrackersDic.Value(FTrkID);
  if (tracker.id.isEmpty()) throw EDatabaseError(QStringLiteral("Tracker %1 is not in the account's list.").arg(FTrkID));
  const QString path = Schemas::RecordDatabasePath(FSetup.AccountPath, tracker.DB);
  // A fault of this tracker's own file that a fresh download mends; any
  // other fault (another folder's copy, a full disk, a lock) fails the tracker.
  const auto mendable = [&path](const EStorageError &e) {
    return IsDamagedFileFault(e) && QFileInfo(e.File()) == QFileInfo(path);
  };
  try {
    if (!FSetup.RepairOnly) {
      DownloadInto(tracker, path, true);
      return false;
    }
    if (!QFileInfo::exists(path)) return false;  // nothing stored, nothing to mend
    CheckRecordFile(*OpenWorkerSqlite(path));
    return false;
  } catch (const EStorageError &e) {
    if (!mendable(e)) throw;
  }
  const QString aside = SetDamagedFileAside(path);
  emit FSession->RecordFileSetAside(
      FId, QStringLiteral("%1 is damaged: set aside as %2, downloading it afresh").arg(path, aside));
  DownloadInto(tracker, path, false);
  return true;
}

void TSyncOneThread::DownloadInto(const TTrackerObj &tracker, const QString &path, bool checkBeforeWriting) {
  const QString U = tracker.UnitID, D = tracker.DB, H = tracker.dbhost;

  auto local = OpenRecordDatabase(path);
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(FSetup.AccountPath));

  std::optional<TDbHostRow> host;
  {
    auto central = ConnectCentral(FSetup.Central);
    host = ReadDbHost(*central, H);
  }
  if (!host) throw EDatabaseError(QStringLiteral("The record host \"%1\" is not in the directory.").arg(H));
  auto remote = std::make_unique<TConnection>(host->dbhostip, FSetup.Central.Port, Schemas::TrackerDatabase(D),
                                              host->dbhostuser, host->dbhostpassword, TConnectionProtocol::cpMysql);
  remote->Connect(true);

  const int64_t L = ResumePoint(FSetup.DataFolders, FSetup.AccountDb, D);
  // The newest stored time, read once; the passes then keep it up to date
  // from the rows they commit, as nothing else writes this file meanwhile.
  TNewest newest;
  {
    const QStringList latest = local->ReadDataArray(LatestTime, 1);
    if (!latest.isEmpty() && !latest[0].isEmpty()) newest.Time = latest[0].toUtf8().toStdString();
  }

  // Increasing gm_id order is what lets a pass resume after the newest stored record.
  const QString passSql = "SELECT * FROM `" + Schemas::TrackerDatabase(D) + "`.`" + Schemas::TrackerTable(D) +
                          "` where  gm_id > ? ORDER BY gm_id LIMIT " + QString::number(PassRowLimit) + " ;";
  // The record host is read on the reader's thread while this one writes.
  TPassReader reader(std::move(remote), passSql, L, FStopSyncOne);
  reader.Start();
  TBatchWriter writer(*local);
  std::vector<std::string_view> batch;
  batch.reserve(static_cast<size_t>(BatchRows) * 9);

  while (!FStopSyncOne) {
    FSession->get_UpdateStatus(ssDownloading, FId);
    bool saving = false;
    for (bool passEnded = false; !passEnded && !FStopSyncOne;) {
      std::unique_ptr<TFetchedChunk> chunk = reader.Take();
      passEnded = chunk->PassEnd;
      if (chunk->Stopped) FSession->get_UpdateStatus(ssStopped, FId);
      // Every full batch is written. The rest of a pass is written only when
      // the whole pass is that short; after a longer pass the next one reads
      // those rows again after the newest stored gm_id.
      const int n = chunk->RowCount();
      if (n > 0 && (n == BatchRows || chunk->PassRows <= BatchRows)) {
        // Damage is looked for before the first write of the run (a run that
        // finds nothing new pays nothing): rows written into a damaged file
        // would be lost with it.
        if (checkBeforeWriting) CheckRecordFile(*local), checkBeforeWriting = false;
        if (!saving) FSession->get_UpdateStatus(ssSaving, FId), saving = true;
        batch.clear();
        // The batch's cells point into the chunk, which stays untouched while they are written.
        for (int c = 0; c < n * 9; ++c) batch.push_back(chunk->Rows.Cell(c));
        writer.Write(batch);
        newest.Add(batch);
        emit FSession->RecordsWritten(FId, n);
      }
      // A pass of at most BatchRows rows (none: up to date) ends the download.
      if (passEnded && chunk->PassRows <= BatchRows) FStopSyncOne = true;
      reader.Release(std::move(chunk));
    }
    FinishPass(*info, U, newest);
  }
}

void TSyncOneThread::FinishPass(TConnection &info, const QString &unit, const TNewest &newest) {
  const QString T = newest.Time.empty() ? QStringLiteral("0") : QString::fromStdString(newest.Time);
  {
    // One writer of the information database at a time within the process;
    // other processes' locks are waited out.
    std::lock_guard g(InfoWriteLock());
    ExecuteWriteRetrying(info, QStringLiteral("insert into updatetrks (id,lastupdate,unit) Values (null,?,?) "), {T, unit});
  }
  FSession->get_LastUpdate(T.toLongLong(), FId);
}

}  // namespace vantrel
