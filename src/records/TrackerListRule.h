#pragma once
// Which users, collections and trackers the account's list grids show. One
// rule for every window that lists trackers through users or collections (the
// search window, the synchronisation window); the windows only fill grids from
// these rows.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "storage/SharedModel.h"
#include "storage/TConnection.h"

namespace vantrel {

// A list query with its bound values.
struct TListQuery {
  QString Sql;
  TParams Params;
};

// Nothing to list: no active user, or no data folder (the information database
// then is not open).
bool ListsUnavailable(const TActiveUser &user, bool haveDataFolders);

// The users the active user may see, by privilege ("1" master: all; "2" admin:
// own users, their users and self; "3" normal: own users and self; "4" limited:
// self), ordered by name; nothing for an unknown privilege or when the lists
// are unavailable. columns: the select list read from usrs.
std::optional<TListQuery> VisibleUsersQuery(const TActiveUser &user, bool haveDataFolders, const QString &columns);
// The same with the columns uid, username.
std::optional<TListQuery> UsersListQuery(const TActiveUser &user, bool haveDataFolders);
// The account's collections, ordered by name (columns collid, collname);
// nothing when the lists are unavailable. Throws for an invalid account db name.
std::optional<TListQuery> CollectionsListQuery(const TActiveUser &user, bool haveDataFolders);

// The tracker-type codes ("ttype") of a tracker-type position (0 → "1","2","3";
// 1 → "5"; ... 6 → "10"); empty for another position.
QStringList TrackerTypeCodes(int typePosition);

enum class TListOrder { Users, Collections };

// Whether one of uids is in the tracker's comma-separated "users" (ignoring
// case; an empty piece names nobody).
bool TrackerOfUsers(const TTrackerObj &tracker, const QStringList &uids);
// The collection ids of a tracker: every comma-separated piece of every
// "value" of its JSON collection list ([{"value": "id,id"}, ...]; a number
// value is one id), repeats kept. Nothing when the text is not a JSON array of
// objects: the tracker then belongs to no collection.
QStringList TrackerCollectionIds(const TTrackerObj &tracker);
// Whether one of collIds is among the tracker's collection ids.
bool TrackerOfCollections(const TTrackerObj &tracker, const QStringList &collIds);

// One row of a trackers list.
struct TTrackerListRow {
  QString Vehicle, Driver, Id;
  bool Checked = false;
  bool operator==(const TTrackerListRow &) const = default;
};

// A type position standing for every type the program decodes, including
// codes no single type's list offers (a report over vehicles of several
// types, each reported as its own type).
inline constexpr int EveryTrackerType = -1;

// The trackers of a type (or of every known type) selected by the checked
// users (uid in the tracker's comma-separated "users", ignoring case; rows
// unchecked) or by the checked collections (collection id in a "value" of the
// tracker's JSON collection list; rows checked), sorted by vehicle. Empty when
// the lists are unavailable.
std::vector<TTrackerListRow> TrackersListRows(const std::vector<TTrackerObj> &trackers, TListOrder order,
                                              const QStringList &checkedIds, int typePosition,
                                              bool listsAvailable);

// One group of the live tracking tree: a listed user or collection and its
// trackers (id, vehicle) in dictionary order. A tracker is under a user whose
// uid is one of its "users" (ignoring case), under a collection once for every
// piece of a "value" of its JSON collection list that equals the collection id.
struct TTrackerGroup {
  QString Name;
  std::vector<std::pair<QString, QString>> Trackers;
};
// groups: (id, name) rows of UsersListQuery or CollectionsListQuery, in their order.
std::vector<TTrackerGroup> TrackerGroups(const std::vector<TTrackerObj> &trackers, TListOrder order,
                                         const std::vector<QStringList> &groups);

}  // namespace vantrel
