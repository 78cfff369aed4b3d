#pragma once
// The configuration database "config" in the program folder: stored accounts
// (Login_tbl), data folders (datafolder_tbl) and the account folder derived
// from them. Every value travels bound; the window and the CLI call these
// operations with plain values.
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
  bool active = false;
};

class TConfigDatabase {
 public:
  // Opens (creating when missing) the file and its three tables.
  explicit TConfigDatabase(const QString &fileName);
  static QString FileNameIn(const QString &programFolder);  // programFolder + "config"
  TConnection &Connection() { return *FDb; }

  // --- accounts -----------------------------------------------------------------
  std::vector<TStoredAccount> Accounts();  // row order
  // The first row marked active, in row order.
  std::optional<TStoredAccount> ActiveAccount();
  std::optional<TStoredAccount> Account(const QString &username);
  // Marks username active and every other listed account inactive.
  void SetActive(const QString &username);
  // Only while no data folder is listed; false (nothing removed) otherwise.
  bool DeleteAccount(const QString &username);

  // --- data folders (list order = id order) --------------------------------------
  std::vector<TDataFolder> Folders();
  QStringList FolderPaths();
  // Adds an unlisted folder and rewrites every row checked; false when already listed or empty.
  bool AddFolder(const QString &path);
  // Renames a listed folder keeping its check mark; false when oldPath is not listed.
  bool EditFolder(const QString &oldPath, const QString &newPath);
  bool RemoveFolder(const QString &path);

  // Empties the three tables (at exit without account or folder).
  void ResetConfig();

 private:
  std::unique_ptr<TConnection> FDb;
};

// Account folder = last listed data folder + "/" + the account's db value;
// empty when no folder is listed.
QString AccountFolderOf(const QStringList &dataFolders, const QString &accountDb);

// Creates the account folder when missing and the information database's
// tables (trks in its short layout, updatetrks, gf, usrs, coll_ and pois_ of
// udbs). Throws EDatabaseError when the folder cannot be created.
void SetupAccountFolder(const QString &accountFolder, const QString &udbs);

}  // namespace vantrel
