#include "storage/TConfigDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "storage/PlaceTables.h"
#include "storage/Schemas.h"
#include "storage/StorageErrors.h"

namespace vantrel {

namespace {
constexpr int AccountFolderLockWaitMs = 120000;
}  // namespace

TConfigDatabase::TConfigDatabase(const QString &fileName, int lockWaitMs) : FDb(TConnection::Sqlite(fileName)) {
  FDb->Connect(true);
  if (lockWaitMs > 0) sqlite3_busy_timeout(FDb->SqliteHandle(), lockWaitMs);
  try {
    FDb->InsertData(Schemas::CreateSettingsTbl);
    FDb->InsertData(Schemas::CreateLoginTbl);
    FDb->InsertData(Schemas::CreateDatafolderTbl);
  } catch (const EStorageError &e) {
    // The first statement reads the file's header and schema: a file that is no
    // configuration database shows here, before anything is written into it.
    if (e.Fault() == TStorageFault::sfNotADatabase || e.Fault() == TStorageFault::sfDamaged)
      throw EConfigUnusable(e.File(), e.Message());
    throw;
  }
}

QString TConfigDatabase::FileNameIn(const QString &programFolder) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder + Schemas::ConfigFileName;
}

namespace {
const QString AccountColumns = QStringLiteral("id,username,password,company,main,priv,db,active");

TStoredAccount AccountFromRow(const QStringList &r) {
  return {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7].toInt() != 0};
}
}  // namespace

std::vector<TStoredAccount> TConfigDatabase::Accounts() {
  std::vector<TStoredAccount> out;
  for (const QStringList &r : FDb->ReadAll("Select " + AccountColumns + " from Login_tbl order by id"))
    out.push_back(AccountFromRow(r));
  return out;
}

std::optional<TStoredAccount> TConfigDatabase::ActiveAccount() {
  const auto rows = FDb->ReadAll("Select " + AccountColumns + " from Login_tbl where active=1 order by id limit 1");
  if (rows.empty()) return std::nullopt;
  return AccountFromRow(rows.front());
}

std::optional<TStoredAccount> TConfigDatabase::Account(const QString &username) {
  const auto rows = FDb->ReadAll("Select " + AccountColumns + " from Login_tbl where username=?", {username});
  if (rows.empty()) return std::nullopt;
  return AccountFromRow(rows.front());
}

void TConfigDatabase::SetActive(const QString &username) {
  for (const TStoredAccount &a : Accounts())
    FDb->InsertData(QStringLiteral("UPDATE Login_tbl SET active=? where username=? ;"),
                    {a.username == username ? 1 : 0, a.username});
}

bool TConfigDatabase::DeleteAccount(const QString &username) {
  if (!Folders().empty()) return false;
  FDb->InsertData(QStringLiteral("delete from Login_tbl where username=?;"), {username});
  return FDb->RowsAffected() > 0;
}

std::vector<TDataFolder> TConfigDatabase::Folders() {
  std::vector<TDataFolder> out;
  for (const QStringList &r : FDb->ReadAll(QStringLiteral("Select path,Active from datafolder_tbl order by id; ")))
    out.push_back({r[0], r[1].toInt() != 0});
  return out;
}

QStringList TConfigDatabase::FolderPaths() {
  QStringList out;
  for (const TDataFolder &f : Folders()) out << f.path;
  return out;
}

bool TConfigDatabase::AddFolder(const QString &path) {
  if (path.isEmpty()) return false;
  QStringList paths = FolderPaths();
  if (paths.contains(path)) return false;
  paths << path;
  // The whole list is written anew, every folder checked, in list order; one
  // transaction so a failure cannot leave the list half written.
  FDb->InsertData(QStringLiteral("BEGIN"));
  try {
    FDb->InsertData(Schemas::CreateDatafolderTbl);
    FDb->InsertData(QStringLiteral("delete from datafolder_tbl;"));
    for (const QString &p : paths) FDb->InsertData(QStringLiteral("Insert into datafolder_tbl values (null,?,1);"), {p});
    FDb->InsertData(QStringLiteral("END"));
  } catch (...) {
    try {
      FDb->InsertData(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
  return true;
}

bool TConfigDatabase::EditFolder(const QString &oldPath, const QString &newPath) {
  for (const TDataFolder &f : Folders()) {
    if (f.path != oldPath) continue;
    FDb->InsertData(QStringLiteral("update datafolder_tbl set path=?,Active=? where path=?;"),
                    {newPath, f.active ? 1 : 0, oldPath});
    return true;
  }
  return false;
}

bool TConfigDatabase::RemoveFolder(const QString &path) {
  FDb->InsertData(QStringLiteral("delete from datafolder_tbl where path=?;"), {path});
  return FDb->RowsAffected() > 0;
}

void TConfigDatabase::ResetConfig() {
  FDb->InsertData(QStringLiteral("delete from login_tbl;"));
  FDb->InsertData(QStringLiteral("delete from datafolder_tbl;"));
  FDb->InsertData(QStringLiteral("delete from settings_tbl;"));
}

QString AccountFolderOf(const QStringList &dataFolders, const QString &accountDb) {
  if (dataFolders.isEmpty()) return {};
  return Schemas::AccountFolder(dataFolders.last(), accountDb);
}

void CreateInfoTables(TConnection &info, const QString &udbs) {
  info.InsertData(Schemas::CreateTrksShort);
  info.InsertData(Schemas::CreateUpdatetrks);
  CreateGfTable(info);
  info.InsertData(Schemas::CreateUsrs);
  info.InsertData(Schemas::CreateColl(udbs));
  CreatePoiTable(info, udbs);
  // Not among the tables an account folder started with: without it the list
  // reload of an account never synchronised stopped at the hosts.
  info.InsertData(Schemas::CreateHttphost);
}

void SetupAccountFolder(const QString &accountFolder, const QString &udbs) {
  // One level only: a data folder on a missing (unmounted) disk stays an
  // error. A folder another process made meanwhile is as good as our own.
  if (::mkdir(QFile::encodeName(accountFolder).constData(), 0777) != 0 && errno != EEXIST)
    throw FileSystemError(errno, accountFolder, QStringLiteral("created"));
  if (!QFileInfo(accountFolder).isDir())
    throw EStorageError(TStorageFault::sfOther, accountFolder, QStringLiteral("%1 is not a folder").arg(accountFolder));
  auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(accountFolder));
  // Another process's synchronisation may be writing the lists: wait for it
  // as long as a synchronisation's own writes would.
  sqlite3_busy_timeout(info->SqliteHandle(), AccountFolderLockWaitMs);
  CreateInfoTables(*info, udbs);
}

}  // namespace vantrel
