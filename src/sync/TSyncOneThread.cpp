#include "sync/TSyncOneThread.h"

#include <QFileInfo>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Schemas.h"
#include "sync/SyncDatabases.h"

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

// Cells of remote rows copied into one arena, nine per row.
class TRows {
 public:
  void Add(std::string_view cell) {
    FArena.append(cell);
    FEnds.push_back(FArena.size());
  }
  int Count() const { return static_cast<int>(FEnds.size()); }
  std::string_view Cell(int i) const {
    const size_t begin = i == 0 ? 0 : FEnds[static_cast<size_t>(i) - 1];
    return {FArena.data() + begin, FEnds[static_cast<size_t>(i)] - begin};
  }
  void Clear() {
    FArena.clear();
    FEnds.clear();
  }

 private:
  std::string FArena;
  std::vector<size_t> FEnds;
};

// Highest gm_id and gm_time committed so far (numeric comparison, as
// CAST(... as integer) would do); Time keeps the stored text.
void TNewest::Add(const std::vector<std::string_view> &cells) {
  for (size_t i = 0; i + 8 < cells.size(); i += 9) {
    const int64_t id = SqlInteger(cells[i]);
    if (!HaveId || id > Id) Id = id, HaveId = true;
    const std::string_view time = cells[i + 1];
    if (Time.empty() || SqlInteger(time) > SqlInteger(Time)) Time.assign(time);
  }
}

namespace {

// The gm_id of the last row written. Every batch goes in increasing gm_id
// order after the rows before it (checked below), so the last row by id holds
// the highest gm_id, found through the primary key instead of a scan.
const QString LastStoredId = QStringLiteral("SELECT gm_id FROM gps_Track ORDER BY id DESC LIMIT 1");

// Writes one batch in one transaction. The write lock is taken first and the
// file's last gm_id read under it: a batch that does not begin above it is
// refused, so two writers of one file can never store a record twice.
void WriteBatch(TConnection &local, TPreparedStatement &insert, const std::vector<std::string_view> &batch) {
  local.InsertData(QStringLiteral("BEGIN IMMEDIATE"));
  try {
    const QStringList last = local.ReadDataArray(LastStoredId, 1);
    if (!last.isEmpty() && SqlInteger(batch[0]) <= SqlInteger(last[0].toStdString()))
      throw EDatabaseError(QStringLiteral("Records up to %1 are stored already (another synchronisation wrote this "
                                          "tracker); nothing of this batch was written.")
                               .arg(last[0]));
    insert.ExecuteText(batch);
    local.InsertData(QStringLiteral("END"));
  } catch (...) {
    try {
      local.InsertData(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
}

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
    Download();
    FSession->get_UpdateStatus(ssFinished, FId);
  } catch (const std::exception &e) {
    // Failed downloads also leave the running list; the list shows them stopped.
    FSession->get_UpdateStatus(ssStopped, FId);
    emit FSession->DownloadFailed(FId, QString::fromUtf8(e.what()));
  }
  Running = false;
  FSession->RemoveRunning(this);  // the last use of this object by its thread
}

void TSyncOneThread::Download() {
  const TTrackerObj tracker = TrackersDic.Value(FTrkID);
  if (tracker.id.isEmpty()) throw EDatabaseError(QStringLiteral("Tracker %1 is not in the account's list.").arg(FTrkID));
  const QString U = tracker.UnitID, D = tracker.DB, H = tracker.dbhost;

  auto local = OpenRecordDatabase(Schemas::RecordDatabasePath(FSetup.AccountPath, D));
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(FSetup.AccountPath));

  std::optional<TDbHostRow> host;
  {
    auto central = ConnectCentral(FSetup.Central);
    host = ReadDbHost(*central, H);
  }
  if (!host) throw EDatabaseError(QStringLiteral("The record host \"%1\" is not in the directory.").arg(H));
  TConnection remote(host->dbhostip, FSetup.Central.Port, Schemas::TrackerDatabase(D), host->dbhostuser,
                     host->dbhostpassword, TConnectionProtocol::cpMysql);
  remote.Connect(true);

  int64_t L = ResumePoint(FSetup.DataFolders, FSetup.AccountDb, D);
  // The newest stored time, read once; the passes then keep it (and L) up to
  // date from the rows they commit, as nothing else writes this file meanwhile.
  TNewest newest;
  {
    const QStringList latest = local->ReadDataArray(LatestTime, 1);
    if (!latest.isEmpty() && !latest[0].isEmpty()) newest.Time = latest[0].toUtf8().toStdString();
  }

  // Increasing gm_id order is what lets a pass resume after the newest stored record.
  const QString passSql = "SELECT * FROM `" + Schemas::TrackerDatabase(D) + "`.`" + Schemas::TrackerTable(D) +
                          "` where  gm_id > ? ORDER BY gm_id LIMIT " + QString::number(PassRowLimit) + " ;";
  auto fullBatch = local->Prepare(BatchInsertSql(BatchRows));
  TRows rows;
  // The batch's cells point into rows, which stays untouched while they are written.
  std::vector<std::string_view> batch;
  batch.reserve(static_cast<size_t>(BatchRows) * 9);

  while (!FStopSyncOne) {
    // Step 6.1-6.2: the pass's rows, fetched whole before writing begins.
    rows.Clear();
    FSession->get_UpdateStatus(ssDownloading, FId);
    {
      auto q = remote.SetupQuery(passSql, {static_cast<qlonglong>(L)});
      q->Open();
      if (!q->Eof() && q->FieldCount() < 9)
        throw EDatabaseError(QStringLiteral("The record table has %1 columns, 9 expected.").arg(q->FieldCount()));
      for (; !q->Eof() && !FStopSyncOne; q->Next())
        for (int c = 0; c < 9; ++c) rows.Add(q->FieldBytes(c));
    }
    if (FStopSyncOne) {
      // A stop during the remote read drops the pass's rows.
      rows.Clear();
      FSession->get_UpdateStatus(ssStopped, FId);
    }
    const int R = rows.Count() / 9;
    if (R == 0) {
      FStopSyncOne = true;  // up to date
    } else {
      // Step 6.4: batches of BatchRows rows, one transaction each. Rows after
      // the last full batch of a pass longer than BatchRows are left for the
      // next pass, which fetches them again after the newest stored gm_id.
      batch.clear();
      int j = 0;
      FSession->get_UpdateStatus(ssSaving, FId);
      for (int k = 1; k <= R && !FStopSyncOne; ++k) {
        for (int c = 0; c < 9; ++c) batch.push_back(rows.Cell((k - 1) * 9 + c));
        ++j;
        if (j == BatchRows || (R <= BatchRows && k == R)) {
          WriteBatch(*local, j == BatchRows ? *fullBatch : *local->Prepare(BatchInsertSql(j)), batch);
          newest.Add(batch);
          emit FSession->RecordsWritten(FId, j);
          batch.clear();
          j = 0;
          if (R <= BatchRows) FStopSyncOne = true;
        }
      }
    }
    FinishPass(*info, U, newest, L);
  }
}

void TSyncOneThread::FinishPass(TConnection &info, const QString &unit, const TNewest &newest, int64_t &L) {
  if (newest.HaveId && newest.Id >= L) L = newest.Id;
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
