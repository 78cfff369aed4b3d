/*
 * Keeps accounts and data folders in an SQLite file and prepares the folder an account's data goes
 * into. The constructor creates the tables, so the other methods can query them at once. Nothing
 * is cached: each read goes to the file and sees earlier writes. Folder order matters beyond
 * display, because AccountFolderOf builds on the last entry, which after AddFolder is the new
 * folder.
 */
#include "sync/TConfigDatabase.h"

#include <QDir>

#include "storage/Schemas.h"
#include "sync/SyncDatabases.h"

namespace vantrel {

TConfigDatabase::TConfigDatabase(const QString &fileName) : FDb(OpenWorkerSqlite(fileName)) {
  FDb->InsertData(Schemas::CreateSettingsTbl);
  FDb->InsertData(Schemas::CreateLoginTbl);
  FDb->InsertData(Schemas::CreateDatafolderTbl);
}

QString TConfigDatabase::FileNameIn(const QString &programFolder) {
  // "/opt/app" and "/opt/app/" give the same file name; an empty folder stays empty, which leaves
  // a relative name.
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder + Schemas::ConfigFileName;
}

namespace {
// AccountFromRow reads these columns by index, so a change of their order or number must be made
// in both places.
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
  // Each stored name is compared with the wanted one, so a username that is not listed leaves
  // every account inactive.
  for (const TStoredAccount &a : Accounts())
    FDb->InsertData(QStringLiteral("UPDATE Login_tbl SET active=? where username=?"),
                    {a.username == username ? 1 : 0, a.username});
}

bool TConfigDatabase::DeleteAccount(const QString &username) {
  if (!Folders().empty()) return false;
  FDb->InsertData(QStringLiteral("delete from Login_tbl where username=?"), {username});
  // The count belongs to the delete just run, so an unknown username gives false.
  return FDb->RowsAffected() > 0;
}

std::vector<TDataFolder> TConfigDatabase::Folders() {
  std::vector<TDataFolder> out;
  for (const QStringList &r : FDb->ReadAll(QStringLiteral("Select path,Active from datafolder_tbl order by id")))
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
  // The list is written anew, every folder checked, in list order.
  FDb->InsertData(QStringLiteral("BEGIN"));
  // The old list is deleted before the new one is inserted, so both happen in one transaction: if
  // an insert fails, the rollback brings the old rows back and the caller gets the original
  // exception.
  try {
    FDb->InsertData(Schemas::CreateDatafolderTbl);
    FDb->InsertData(QStringLiteral("delete from datafolder_tbl;"));
    // The null id lets SQLite number the rows in insertion order, which keeps the list order and
    // puts the new path last.
    for (const QString &p : paths) FDb->InsertData(QStringLiteral("Insert into datafolder_tbl values (null,?,1);"), {p});
    FDb->InsertData(QStringLiteral("END"));
  } catch (...) {
    FDb->InsertData(QStringLiteral("ROLLBACK"));
    throw;
  }
  return true;
}

bool TConfigDatabase::EditFolder(const QString &oldPath, const QString &newPath) {
  for (const TDataFolder &f : Folders()) {
    if (f.path != oldPath) continue;
    // The row is updated in place and keeps its id, so the renamed folder holds its position in
    // the list.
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

// Only rows are deleted; the tables remain, so this object can still be used afterwards.
void TConfigDatabase::ResetConfig() {
  FDb->InsertData(QStringLiteral("delete from login_tbl;"));
  FDb->InsertData(QStringLiteral("delete from datafolder_tbl;"));
  FDb->InsertData(QStringLiteral("delete from settings_tbl;"));
}

QString AccountFolderOf(const QStringList &dataFolders, const QString &accountDb) {
  // Calling last() on an empty list is not allowed, hence the early return.
  if (dataFolders.isEmpty()) return {};
  return Schemas::AccountFolder(dataFolders.last(), accountDb);
}

void SetupAccountFolder(const QString &accountFolder, const QString &udbs) {
  // mkpath also succeeds when the folder already exists. It has to come first, as SQLite creates a
  // missing file but not its directory.
  if (!QDir().mkpath(accountFolder))
    throw EDatabaseError(QStringLiteral("The account folder %1 cannot be created.").arg(accountFolder));
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(accountFolder));
  info->InsertData(Schemas::CreateTrksShort);
  info->InsertData(Schemas::CreateUpdatetrks);
  info->InsertData(Schemas::CreateGf);
  info->InsertData(Schemas::CreateUsrs);
  info->InsertData(Schemas::CreateColl(udbs));
  info->InsertData(Schemas::CreatePois(udbs));
}

}  // namespace vantrel
