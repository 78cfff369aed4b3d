#include "sync/SyncList.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringTokenizer>
#include <algorithm>

#include "storage/Schemas.h"
#include "storage/TConnection.h"

namespace vantrel {

namespace {

bool ListedForUsers(const TTrackerObj &t, const QStringList &userIds) {
  for (const QStringView part : QStringView(t.users).tokenize(u','))
    for (const QString &uid : userIds)
      if (part.compare(uid, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The collections text is a JSON array of {"value": "id,id,..."} objects.
bool ListedForCollections(const TTrackerObj &t, const QStringList &collIds) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(t.Collections.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return false;
  const QJsonArray entries = doc.array();
  for (const QJsonValue &entry : entries)
    if (!entry.isObject()) return false;  // not the layout the service writes: the tracker is passed over
  for (const QJsonValue &entry : entries) {
    const QJsonValue value = entry.toObject().value(QStringLiteral("value"));
    const QStringList parts =
        value.isString() ? value.toString().split(',') : QStringList{QString::number(value.toInteger())};
    for (const QString &id : collIds)
      if (parts.contains(id)) return true;
  }
  return false;
}

}  // namespace

QString HoursSinceUpdate(const QString &lastUpdate, qint64 nowUnix) {
  bool ok = false;
  const qint64 last = lastUpdate.toLongLong(&ok);
  if (!ok || last <= 0) return QStringLiteral("-1");
  return QString::number(std::abs(nowUnix - last) / 3600);
}

std::vector<TSyncListRow> SyncListRows(const QHash<QString, TTrackerObj> &trackers, const TSyncListInput &in) {
  std::vector<TSyncListRow> rows;
  rows.reserve(trackers.size());
  for (const TTrackerObj &t : trackers) {
    const bool listed =
        in.Mode == TSyncListMode::lmUsers ? ListedForUsers(t, in.CheckedIds) : ListedForCollections(t, in.CheckedIds);
    if (!listed) continue;
    TSyncListRow row;
    row.Vehicle = t.VehicleReg;
    row.Driver = t.drivername;
    const QString last = in.LastUpdates.value(t.UnitID);
    row.LastUpdate = last.isEmpty() || last == QLatin1String("0") ? QStringLiteral("0") : last;
    row.Id = t.id;
    row.Hours = HoursSinceUpdate(row.LastUpdate, in.NowUnix);
    row.Checked = in.RoundIds.isEmpty() || in.RoundIds.contains(t.id);
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), [](const TSyncListRow &a, const TSyncListRow &b) {
    const int c = a.Vehicle.compare(b.Vehicle, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.Id < b.Id;
  });
  return rows;
}

std::vector<TPickEntry> ReadUsersList(TConnection &info, const TActiveUser &user) {
  const QStringList found = info.ReadDataArray("SELECT uid FROM usrs WHERE username=?", 1, {user.name});
  const QString uid = found.value(0).isEmpty() ? user.id : found.value(0);
  const QString &priv = user.priv;
  QString where;
  TParams params;
  if (priv == QLatin1String("1")) {
  } else if (priv == QLatin1String("2")) {
    where = QStringLiteral(" where (main=? and uid<>?) or uid=? or (main in (select uid from usrs where main=?))");
    params = {uid, uid, uid, uid};
  } else if (priv == QLatin1String("3")) {
    where = QStringLiteral(" where (main=? and uid<>?) or uid=?");
    params = {uid, uid, uid};
  } else if (priv == QLatin1String("4")) {
    where = QStringLiteral(" where uid=?");
    params = {uid};
  } else {
    return {};
  }
  std::vector<TPickEntry> out;
  for (const QStringList &r : info.ReadAll("SELECT username,uid FROM usrs" + where + " order by username", params))
    out.push_back({r.value(0), r.value(1)});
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
  if (path.trimmed().isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString FolderEditRefusal(const QStringList &listed, const QString &oldPath, const QString &newPath) {
  if (newPath.isEmpty()) return QStringLiteral("Choose a folder first: a data folder cannot be empty.");
  for (const QString &p : listed)
    if (p == newPath && p != oldPath) return QStringLiteral("\"%1\" is already a data folder.").arg(newPath);
  return {};
}

}  // namespace vantrel
