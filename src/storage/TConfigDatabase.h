#pragma once
// The configuration database "config" in the program folder: stored accounts
// (Login_tbl), data folders (datafolder_tbl, listed in id order) and the
// account folder derived from them. Every value travels bound, so quotes in
// paths and user names are stored as typed. Each thread that needs the file
// opens its own instance.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "storage/TConnection.h"

namespace vantrel {

struct TStoredAccount {
  QString id, username, password, company, main, priv, db;
  bool active = false;
};

struct TDataFolder {
  QString path;
  bool active = false;  // the list entry's check mark; it does not choose the folder
};

// The configuration file exists but cannot serve as one (not a database,
// damaged). It is left as it is: setting it aside is the user's choice
// (SetDamagedFileAside), after which the accounts are added again.
class EConfigUnusable : public EDatabaseError {
 public:
  // cause: the storage fault's words, naming the file.
  EConfigUnusable(const QString &file, const QString &cause)
      : EDatabaseError(QStringLiteral("The configuration file cannot be used: %1.").arg(cause)), File(file) {}
  const QString File;
};

class TConfigDatabase {
 public:
  // Opens (creating when missing) the file and runs the three creating
  // statements in their order. lockWaitMs > 0 replaces the usual 500 ms wait
  // for a lock held by another connection (worker threads wait longer).
  // Throws EConfigUnusable for a file that is not a database or is damaged.
  explicit TConfigDatabase(const QString &fileName, int lockWaitMs = 0);
  static QString FileNameIn(const QString &programFolder);  // programFolder + "config"
  TConnection &Connection() { return *FDb; }

  // --- accounts -----------------------------------------------------------------
  std::vector<TStoredAccount> Accounts();  // row order
  // The first row marked active, in row order.
  std::optional<TStoredAccount> ActiveAccount();
  std::optional<TStoredAccount> Account(const QString &username);
  // Marks username active and every other stored account inactive.
  void SetActive(const QString &username);
  // Only while no data folder is listed; false (nothing removed) otherwise.
  bool DeleteAccount(const QString &username);

  // --- data folders (list order = id order) --------------------------------------
  std::vector<TDataFolder> Folders();
  QStringList FolderPaths();
  // Adds an unlisted folder, then writes the whole list anew with every entry
  // checked; false (nothing written) when empty or already listed.
  bool AddFolder(const QString &path);
  // Renames a listed folder keeping its check mark; false when oldPath is not listed.
  bool EditFolder(const QString &oldPath, const QString &newPath);
  bool RemoveFolder(const QString &path);

  // Empties login_tbl, datafolder_tbl and settings_tbl, in this order.
  void ResetConfig();

 private:
  std::unique_ptr<TConnection> FDb;
};

// Account folder = last listed data folder + "/" + the account's db value;
// empty when no folder is listed. The db value must be a valid identifier.
QString AccountFolderOf(const QStringList &dataFolders, const QString &accountDb);

// Creates the account folder (one level) when missing and the information
// database's tables: trks in its short layout, updatetrks, gf, usrs, coll_ and
// pois_ of udbs, and httphost. Throws EDatabaseError when the folder cannot
// be created.
void SetupAccountFolder(const QString &accountFolder, const QString &udbs);
// The same on an open connection to the account's "info" file.
void CreateInfoTables(TConnection &info, const QString &udbs);

}  // namespace vantrel
