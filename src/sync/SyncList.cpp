/*
 * Prepares the contents of the synchronisation window as plain values. SyncListRows filters the
 * trackers by the checked users or collections and adds the age of their last update, two readers
 * fill the lists to pick from, and CleanFolderPath and FolderEditRefusal handle data folder
 * entries.
 */
#include "sync/SyncList.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "records/TrackerListRule.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"

namespace vantrel {

QString HoursSinceUpdate(const QString &lastUpdate, qint64 nowUnix) {
  bool ok = false;
  const qint64 last = lastUpdate.toLongLong(&ok);
  if (!ok || last <= 0) return QStringLiteral("-1");
  // Division drops the started hour: 8000 seconds give "2". The absolute value keeps a time stamp
  // ahead of the clock from yielding a negative number, which could be mistaken for "-1".
  return QString::number(std::abs(nowUnix - last) / 3600);
}

std::vector<TSyncListRow> SyncListRows(const QHash<QString, TTrackerObj> &trackers, const TSyncListInput &in) {
  std::vector<TSyncListRow> rows;
  rows.reserve(trackers.size());
  for (const TTrackerObj &t : trackers) {
    const bool listed =
        in.Mode == TSyncListMode::lmUsers ? TrackerOfUsers(t, in.CheckedIds) : TrackerOfCollections(t, in.CheckedIds);
    if (!listed) continue;
    TSyncListRow row;
    row.Vehicle = t.VehicleReg;
    row.Driver = t.drivername;
    const QString last = in.LastUpdates.value(t.UnitID);
    // A unit without an entry gets "0" here, which HoursSinceUpdate then turns into "-1".
    row.LastUpdate = last.isEmpty() || last == QLatin1String("0") ? QStringLiteral("0") : last;
    row.Id = t.id;
    row.Hours = HoursSinceUpdate(row.LastUpdate, in.NowUnix);
    row.Checked = in.RoundIds.isEmpty() || in.RoundIds.contains(t.id);
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), [](const TSyncListRow &a, const TSyncListRow &b) {
    const int c = a.Vehicle.compare(b.Vehicle, Qt::CaseInsensitive);
    // The hash has no fixed order, so the id settles equal vehicle names. Ids compare as text:
    // "10" comes before "9".
    return c != 0 ? c < 0 : a.Id < b.Id;
  });
  return rows;
}

std::vector<TPickEntry> ReadUsersList(TConnection &info, const TActiveUser &user) {
  const QStringList found = info.ReadDataArray("SELECT uid FROM usrs WHERE username=?", 1, {user.name});
  TActiveUser byName = user;
  if (!found.value(0).isEmpty()) byName.id = found.value(0);
  // The column order matters: the loop below takes value 0 as the shown name and value 1 as the
  // id.
  const std::optional<TListQuery> query = VisibleUsersQuery(byName, true, QStringLiteral("username, uid"));
  if (!query) return {};
  std::vector<TPickEntry> out;
  for (const QStringList &r : info.ReadAll(query->Sql, query->Params)) out.push_back({r.value(0), r.value(1)});
  return out;
}

std::vector<TPickEntry> ReadCollectionsList(TConnection &info, const QString &db) {
  std::vector<TPickEntry> out;
  for (const QStringList &r :
       info.ReadAll("SELECT collname,collid FROM " + Schemas::LocalCollTable(db) + " order by collname"))
    out.push_back({r.value(0), r.value(1)});
  return out;
}

QString CleanFolderPath(const QString &path) {
  // Without this test a path of blanks would become a name below the current folder. Spaces around
  // other text are kept.
  if (path.trimmed().isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

TFolderRefusal FolderEditRefusal(const QStringList &listed, const QString &oldPath, const QString &newPath) {
  if (newPath.isEmpty()) return TFolderRefusal::frEmpty;
  for (const QString &p : listed)
    if (p == newPath && p != oldPath) return TFolderRefusal::frListed;
  // The account folder is made inside it, one level only: a missing data folder
  // would only show later, as a synchronisation that cannot open its database.
  if (!QFileInfo(newPath).isDir()) return TFolderRefusal::frMissing;
  return TFolderRefusal::frNone;
}

}  // namespace vantrel
