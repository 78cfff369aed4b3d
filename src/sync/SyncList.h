#pragma once
// What the synchronisation window lists: the trackers of the checked users or
// collections with their last updates, the users and collections lists it
// picks from, and the data-folder edit rule. Widget-free, so the rules are
// tested as tables; the window only copies the rows into its grid.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "storage/SharedModel.h"

namespace vantrel {

class TConnection;

// Columns of the synchronisation list.
enum TSyncListColumn : int {
  slNumber = 0,
  slCheck = 1,
  slVehicle = 2,
  slDriver = 3,
  slLastUpdate = 4,
  slStatus = 5,
  slId = 6,
  slHours = 7,
  slColumnCount = 8
};

// Whose trackers are listed (the order-by selector's entries).
enum class TSyncListMode { lmUsers = 0, lmCollections = 1 };

struct TSyncListRow {
  QString Vehicle, Driver;
  QString LastUpdate;  // seconds since 1970 as text, "0" when never
  QString Id;
  QString Hours;  // whole hours since the last update, "-1" when never
  bool Checked = true;
};

struct TSyncListInput {
  TSyncListMode Mode = TSyncListMode::lmUsers;
  QStringList CheckedIds;               // user or collection ids of the checked rows of the users grid
  QHash<QString, QString> LastUpdates;  // unit -> seconds since 1970
  qint64 NowUnix = 0;
  // Ids of the round being synchronised; empty when none runs. While a round
  // runs only its trackers are checked, so a redraw keeps the marks of the run.
  QSet<QString> RoundIds;
};

// Rows in vehicle order (then id). A tracker is listed once however many of its users or
// collections are checked; a tracker whose collections text is not a JSON
// array of objects is passed over (the others are still listed).
std::vector<TSyncListRow> SyncListRows(const QHash<QString, TTrackerObj> &trackers, const TSyncListInput &in);

// Whole hours between nowUnix and lastUpdate ("0" or less: "-1").
QString HoursSinceUpdate(const QString &lastUpdate, qint64 nowUnix);

// One entry of the users or collections list: shown name and id.
struct TPickEntry {
  QString Name, Id;
};
// Users the account may see, by its privilege ("1" all, "2" its own tree two
// levels down, "3" its children, "4" itself; anything else none), by name. The
// account's user id is looked up by its name in the local users table, since
// until a synchronisation refills it the active id is the local row id;
// user.id is the fallback.
std::vector<TPickEntry> ReadUsersList(TConnection &info, const TActiveUser &user);
// The account's collections ("coll_" + db), by name. Throws EInvalidName for a bad db.
std::vector<TPickEntry> ReadCollectionsList(TConnection &info, const QString &db);

// A data folder as stored: absolute and clean ("" for an empty text).
QString CleanFolderPath(const QString &path);
// Why a folder may not be listed as newPath, added (oldPath empty) or renamed
// from oldPath: an empty path, one already listed under another entry, or one
// that is not an existing folder (the window offers to create it).
enum class TFolderRefusal { frNone, frEmpty, frListed, frMissing };
TFolderRefusal FolderEditRefusal(const QStringList &listed, const QString &oldPath, const QString &newPath);

}  // namespace vantrel
