/*
 * Opens, refreshes and releases the main thread's configuration, information and central
 * connections, and keeps AppSettings in step with them. Setup_Config has to come first, because
 * the reading and editing steps go through Config(), which throws while no configuration database
 * is open. Folder edits and a change of account write to the configuration first and then run
 * setup_connections, which derives the account folder from what is now stored. At exit the
 * conditional wipe must precede the release, since it needs the database still open.
 */
#include "storage/ConfigSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "storage/CentralParams.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TListsLoader.h"
#include "storage/TSettingsFile.h"

namespace vantrel {

namespace {

TConfigDatabase &Config() {
  if (!ConfigDatabase) throw EDatabaseError(QStringLiteral("The configuration database is not open."));
  return *ConfigDatabase;
}

}  // namespace

void Setup_Config(const QString &programFolder) {
  ConfigDatabase = std::make_unique<TConfigDatabase>(TConfigDatabase::FileNameIn(programFolder));
}

TConfigLists ReadConfigLists() {
  TConfigDatabase &config = Config();
  TConfigLists lists;
  lists.Folders = config.Folders();
  for (const TStoredAccount &a : config.Accounts()) lists.Accounts << a.username;
  if (const auto active = config.ActiveAccount()) {
    lists.ShownAccount = active->username;
    TActiveUser &user = AppSettings.ActiveUser;
    user.id = active->id;  // the local row id until a synchronisation refills it
    user.name = active->username;
    user.priv = active->priv;
    user.DB = active->db;
  }
  lists.FirstRun = lists.ShownAccount.isEmpty() && lists.Folders.empty();
  return lists;
}

QString LoadCentralConnection(const TSettingsFile &settings) {
  QString error;
  try {
    // LoadCentralParams returns a full set or throws before the first assignment, so a failed load
    // leaves no mix of old and new parameters in AppSettings.
    const TCentralParams params = LoadCentralParams(AppSettings.AppPath, settings);
    AppSettings.Server = params.Host;
    AppSettings.Database = params.Database;
    AppSettings.UserName = params.User;
    AppSettings.Password = params.Password;
    AppSettings.Port = 3306;
  } catch (const ECentralParams &e) {
    error = e.Message();
  }
  // Created even when the parameters could not be read; its users open it.
  CentralConnection = std::make_unique<TConnection>(AppSettings.Server, AppSettings.Port, AppSettings.Database,
                                                    AppSettings.UserName, AppSettings.Password,
                                                    TConnectionProtocol::cpMysql);
  return error;
}

TConfigLists LoadConfig(const TSettingsFile &settings, QString &centralError) {
  TConfigLists lists = ReadConfigLists();
  centralError = LoadCentralConnection(settings);
  return lists;
}

bool setup_connections(const QString &shownAccount) {
  TConfigDatabase &config = Config();
  const QStringList folders = config.FolderPaths();
  if (folders.isEmpty() || shownAccount.isEmpty()) return false;
  // The account lookup and the folder name come before the first change to shared state. If either
  // throws, AppSettings.Path and InfoConnection still belong to the previous account.
  const auto account = config.Account(shownAccount);
  if (!account) throw EDatabaseError(QStringLiteral("The account \"%1\" is not stored.").arg(shownAccount));
  const QString folder = AccountFolderOf(folders, account->db);
  AppSettings.Path = folder;
  // One level only; a folder that cannot be made shows when "info" cannot be opened.
  if (!QFileInfo(folder).isDir()) QDir().mkdir(folder);
  // Frees the old connection before the new one opens; assignment alone would have both open for a
  // moment, possibly on the same file. If opening throws, InfoConnection stays null instead of
  // showing another account's data.
  InfoConnection.reset();
  InfoConnection = TConnection::Sqlite(Schemas::InfoDatabasePath(folder));
  CreateInfoTables(*InfoConnection, account->db);
  return true;
}

TConfigLists ChangeActiveAccount(const QString &username) {
  // Must precede the read: ReadConfigLists copies whichever row is active into
  // AppSettings.ActiveUser and supplies the account name for the set-up below.
  Config().SetActive(username);
  TConfigLists lists = ReadConfigLists();
  // The account folder and information database follow the chosen account at
  // once, so no list shows the previous account's data until the next start.
  setup_connections(lists.ShownAccount);
  return lists;
}

bool DeleteAccount(const QString &username) { return Config().DeleteAccount(username); }

bool AddDataFolder(const QString &path, const QString &shownAccount) {
  // A refused edit returns here, so the open information database is not replaced. After an
  // accepted one the result is true even when setup_connections does nothing for want of a shown
  // account.
  if (!Config().AddFolder(path)) return false;
  setup_connections(shownAccount);
  return true;
}

bool EditDataFolder(const QString &oldPath, const QString &newPath, const QString &shownAccount) {
  if (!Config().EditFolder(oldPath, newPath)) return false;
  setup_connections(shownAccount);
  return true;
}

bool RemoveDataFolder(const QString &path, const QString &shownAccount) {
  TConfigDatabase &config = Config();
  const bool removed = config.RemoveFolder(path);
  // Depends on the list as it is now, not on the removal: the signal also goes out when the list
  // was already empty and this call removed nothing.
  if (config.Folders().empty()) emit ListsNotifier().AccountListsEmptied();
  setup_connections(shownAccount);
  return removed;
}

QString DefaultDataFolder() {
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/vantrel/data");
}

QString CreateDataFolder(const QString &path) {
  std::error_code error;
  // The overload with an error code reports a refused creation without throwing. A folder that
  // already exists sets no error, so the result is empty then too.
  std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
  return error ? QString::fromLocal8Bit(error.message()) : QString();
}

void reset_config() { Config().ResetConfig(); }

bool ResetConfigIfUnused() {
  if (!ConfigDatabase) return false;
  // The active account is judged by the id held in AppSettings, not by asking the database. An id
  // still empty at exit therefore leads to a wipe even when folders are listed.
  if (!AppSettings.ActiveUser.id.isEmpty() && !ConfigDatabase->Folders().empty()) return false;
  reset_config();
  return true;
}

void Release_Databases() {
  ConfigDatabase.reset();
  InfoConnection.reset();
  CentralConnection.reset();
}

}  // namespace vantrel
