/*
 * Builds the SQL that lists an account's users and collections, and matches trackers held in
 * memory against the ids of such rows. The queries are returned as text with bound values and are
 * not run here. The flat list (TrackersListRows) and the tree (TrackerGroups) rest on the same two
 * readings of a tracker: its comma-separated users text and the ids parsed from its JSON
 * collections text. No state is kept between calls.
 */
#include "records/TrackerListRule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "records/TrackerModels.h"
#include "storage/Schemas.h"

namespace vantrel {

bool ListsUnavailable(const TActiveUser &user, bool haveDataFolders) {
  return user.id.isEmpty() || !haveDataFolders;
}

std::optional<TListQuery> VisibleUsersQuery(const TActiveUser &user, bool haveDataFolders, const QString &columns) {
  if (ListsUnavailable(user, haveDataFolders)) return std::nullopt;
  const QString &id = user.id;
  // The select list cannot be a bound parameter, so columns goes into the text as it stands and
  // must be fixed column names.
  const QString cols = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM usrs ");
  const QString order = QStringLiteral(" order by username");
  if (user.priv == QLatin1String("1")) return TListQuery{cols + order, {}};
  // The id is bound once for each "?", in text order. The subselect goes down one level only: if A
  // is main of B, B of C and C of D, then A gets A, B and C, but not D.
  if (user.priv == QLatin1String("2"))
    return TListQuery{cols + QStringLiteral("where (main = ? and uid <> ?) or uid = ? or "
                                            "(main in (select uid from usrs where main = ?))") +
                          order,
                      {id, id, id, id}};
  if (user.priv == QLatin1String("3"))
    return TListQuery{cols + QStringLiteral("where (main = ? and uid <> ?) or uid = ?") + order, {id, id, id}};
  if (user.priv == QLatin1String("4")) return TListQuery{cols + QStringLiteral("where uid = ?") + order, {id}};
  return std::nullopt;
}

std::optional<TListQuery> UsersListQuery(const TActiveUser &user, bool haveDataFolders) {
  return VisibleUsersQuery(user, haveDataFolders, QStringLiteral("uid, username"));
}

std::optional<TListQuery> CollectionsListQuery(const TActiveUser &user, bool haveDataFolders) {
  if (ListsUnavailable(user, haveDataFolders)) return std::nullopt;
  // A table name cannot be bound either, so it comes from Schemas as text.
  return TListQuery{QStringLiteral("SELECT collid, collname FROM ") + Schemas::LocalCollTable(user.DB) +
                        QStringLiteral(" order by collname"),
                    {}};
}

QStringList TrackerTypeCodes(int typePosition) {
  switch (typePosition) {
    case 0:
      // ModelOfTType also decodes "4" to this model, but no position offers it: such trackers are
      // listed only with EveryTrackerType.
      return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return {QString::number(typePosition + 4)};
    default:
      return {};
  }
}

bool TrackerOfUsers(const TTrackerObj &t, const QStringList &uids) {
  // Pieces are not trimmed: "1, 2" gives "1" and " 2", and the second does not match uid "2".
  const QStringList parts = t.users.split(QLatin1Char(','));
  return std::any_of(uids.begin(), uids.end(), [&](const QString &uid) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QString &p) { return !p.isEmpty() && p.compare(uid, Qt::CaseInsensitive) == 0; });
  });
}

QStringList TrackerCollectionIds(const TTrackerObj &t) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(t.Collections.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
  const QJsonArray entries = doc.array();
  QStringList ids;
  for (const QJsonValue &entry : entries) {
    // One entry of another kind also drops the ids already gathered from the entries before it.
    if (!entry.isObject()) return {};  // not the layout the service writes
    const QJsonValue value = entry.toObject().value(QStringLiteral("value"));
    ids << (value.isString() ? value.toString().split(QLatin1Char(',')) : QStringList{QString::number(value.toInteger())});
  }
  return ids;
}

bool TrackerOfCollections(const TTrackerObj &t, const QStringList &collIds) {
  const QStringList ids = TrackerCollectionIds(t);
  // Unlike user ids, collection ids are compared with case.
  return std::any_of(collIds.begin(), collIds.end(), [&](const QString &id) { return ids.contains(id); });
}

std::vector<TTrackerListRow> TrackersListRows(const std::vector<TTrackerObj> &trackers, TListOrder order,
                                              const QStringList &checkedIds, int typePosition,
                                              bool listsAvailable) {
  std::vector<TTrackerListRow> rows;
  if (!listsAvailable) return rows;
  const QStringList codes = TrackerTypeCodes(typePosition);
  for (const TTrackerObj &t : trackers) {
    // Codes are compared as exact text, so "05" is listed for EveryTrackerType but not for
    // position 1. An unknown position has no codes and gives no rows.
    if (typePosition == EveryTrackerType ? !ModelOfTType(t.ttype) : !codes.contains(t.ttype)) continue;
    const bool users = order == TListOrder::Users;
    if (users ? TrackerOfUsers(t, checkedIds) : TrackerOfCollections(t, checkedIds))
      rows.push_back({t.VehicleReg, t.drivername, t.id, !users});
  }
  // Trackers with the same vehicle text keep their order from trackers.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TTrackerListRow &a, const TTrackerListRow &b) { return a.Vehicle < b.Vehicle; });
  return rows;
}

std::vector<TTrackerGroup> TrackerGroups(const std::vector<TTrackerObj> &trackers, TListOrder order,
                                         const std::vector<QStringList> &groups) {
  std::vector<TTrackerGroup> out;
  for (const QStringList &g : groups) {
    // value() gives an empty string for a row that is too short, where [] would go out of range.
    TTrackerGroup group{g.value(1), {}};
    const QString id = g.value(0);
    for (const TTrackerObj &t : trackers) {
      // A user counts at most once, while the collection text "3,3" puts the tracker under
      // collection 3 twice.
      const qsizetype times =
          order == TListOrder::Users ? (TrackerOfUsers(t, {id}) ? 1 : 0) : TrackerCollectionIds(t).count(id);
      for (qsizetype i = 0; i < times; ++i) group.Trackers.emplace_back(t.id, t.VehicleReg);
    }
    // A group without trackers is kept too.
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace vantrel
