#pragma once
// The configuration steps the synchronisation window runs on the main thread,
// over the main thread's connections (SharedModel.h): opening the
// configuration database, reading its lists, choosing the active account,
// preparing the central directory connection, setting up the account folder
// and its information database, and the folder and account edits. The window
// only shows what these return.
#include <QString>
#include <QStringList>
#include <vector>

#include "storage/TConfigDatabase.h"

namespace vantrel {

class TSettingsFile;

// What the synchronisation window shows from the configuration database.
struct TConfigLists {
  std::vector<TDataFolder> Folders;  // data folder list, id order
  QStringList Accounts;              // account list, row order (empty: leave the shown list as it is)
  QString ShownAccount;              // the active account, "" when none is active
  // No account active and no data folder listed: the first-run hand-off
  // (synchronisation page, sign-in dialog) is due.
  bool FirstRun = false;
};

// Creates ConfigDatabase on programFolder + "config", opened, with its tables.
void Setup_Config(const QString &programFolder);

// The lists and the active account (create_datafolder_tbl, create_Login_tbl):
// copies the active row's id, username, priv and db into AppSettings.ActiveUser.
TConfigLists ReadConfigLists();

// Central directory parameters into AppSettings (Server, Database, UserName,
// Password; Port 3306) and a new CentralConnection from whatever AppSettings
// then holds. Returns "" when the parameters were read, else the reason for
// the user (not configured, damaged); AppSettings keeps its earlier values then.
QString LoadCentralConnection(const TSettingsFile &settings);

// ReadConfigLists, then LoadCentralConnection; centralError receives its result.
TConfigLists LoadConfig(const TSettingsFile &settings, QString &centralError);

// Account folder of the shown account in the last listed data folder: stores
// it in AppSettings.Path, creates it when missing, replaces InfoConnection and
// creates the information tables. False (nothing done) when no data folder is
// listed or no account is shown. Throws EInvalidName for a stored db value
// that is not a plain name, EDatabaseError when the account is not stored or
// the information database cannot be opened.
bool setup_connections(const QString &shownAccount);

// The user picks an account: it becomes the only active one, AppSettings.ActiveUser
// is re-read, and the account folder and information database follow at once.
TConfigLists ChangeActiveAccount(const QString &username);

// Removes a stored account; refused (false) while any data folder is listed.
bool DeleteAccount(const QString &username);

// Folder edits followed by setup_connections for the shown account.
// AddDataFolder: false when path is empty or already listed (nothing written).
bool AddDataFolder(const QString &path, const QString &shownAccount);
bool EditDataFolder(const QString &oldPath, const QString &newPath, const QString &shownAccount);
// When the list is empty afterwards, ListsNotifier() emits AccountListsEmptied.
bool RemoveDataFolder(const QString &path, const QString &shownAccount);

// The folder proposed for data while none is listed: "vantrel/data" in the
// user's data directory ($XDG_DATA_HOME, ~/.local/share).
QString DefaultDataFolder();
// Creates the folder with its missing parents. Returns why it could not, in the
// system's words ("" when it is there now).
QString CreateDataFolder(const QString &path);

// Empties the configuration database's three tables.
void reset_config();
// At exit: reset_config when no account is active or no data folder is
// listed. True when it wiped.
bool ResetConfigIfUnused();
// Frees ConfigDatabase, InfoConnection and CentralConnection, in this order.
void Release_Databases();

}  // namespace vantrel
