/*
 * Builds the rows of both reports as plain text and translates raw cells into the words and colour
 * classes shown. The two row builders get their visibility rule from VisibleUsersQuery, which the
 * trackers report uses to collect the uids its trackers are matched against. Rows keep raw codes
 * and dates; DetailsShownText turns codes into words later, while the day counts are worked out
 * here. Nothing is kept between calls: the day, the language and the active user are all passed
 * in.
 */
#include "details/AccountDetails.h"

#include <algorithm>

#include "Units/FunctionsUnit.h"
#include "records/TrackerListRule.h"
#include "records/TrackerModels.h"
#include "storage/TConnection.h"

namespace vantrel {

int DetailsColumnCount(TDetailsMode mode) {
  return mode == TDetailsMode::Users ? UsersCol::Count : TrackersCol::Count;
}

QStringList DetailsTitles(TDetailsMode mode, const TAPPlanguages &lang) {
  if (mode == TDetailsMode::Users) {
    const auto &u = lang.users_labels;
    return {QString(), u.username, u.email, u.privilege, u.expiry, u.expirydays, u.active};
  }
  const auto &t = lang.trackers_labels;
  return {QString(), t.vehicle,     t.driver, t.owner,      t.model,     t.simno,
          t.unitid,  t.trackertype, t.expiry, t.expirydays, t.regexpiry, t.regexpirydays};
}

std::optional<int> DaysToExpiry(const QString &date, const QDate &today) {
  int day = 0, month = 0, year = 0;
  // The parser hands back day, month, year, while QDate takes them the other way round. With today
  // on the 1st, a date on the 11th of the same month gives 10.
  if (!ParseDayMonthYear(date, day, month, year)) return std::nullopt;
  return static_cast<int>(today.daysTo(QDate(year, month, day)));
}

TExpiryThreshold DaysColumnThreshold(TDetailsMode mode, int col) {
  if (mode == TDetailsMode::Users) return col == UsersCol::Days ? TExpiryThreshold::User : TExpiryThreshold::None;
  if (col == TrackersCol::ExpiryDays) return TExpiryThreshold::Tracker;
  if (col == TrackersCol::RegExpiryDays) return TExpiryThreshold::Registration;
  return TExpiryThreshold::None;
}

TExpiryLook ExpiryLook(const QString &days, const QString &threshold) {
  bool wholeThreshold = false, wholeDays = false;
  // The flags tell a real 0 from the 0 that toInt returns on failure. Against a threshold of "30",
  // "31" is Healthy, while "30" and "-5" are Warning.
  const int limit = threshold.trimmed().toInt(&wholeThreshold);
  const int left = days.toInt(&wholeDays);
  if (!wholeThreshold || !wholeDays) return TExpiryLook::Default;
  return left > limit ? TExpiryLook::Healthy : TExpiryLook::Warning;
}

QString DetailsShownText(TDetailsMode mode, int col, const QString &raw, const TAPPlanguages &lang) {
  // The mode is settled first because the column numbers overlap: 3 is Privilege for users but
  // Owner for trackers.
  if (mode == TDetailsMode::Trackers) return col == TrackersCol::TrackerType ? TTypeName(raw) : raw;
  if (col == UsersCol::Privilege) {
    const auto &u = lang.users_labels;
    if (raw == QLatin1String("1")) return u.master;
    if (raw == QLatin1String("2")) return u.admin;
    if (raw == QLatin1String("3")) return u.normal;
    if (raw == QLatin1String("4")) return u.limited;
  } else if (col == UsersCol::Active) {
    if (raw == QLatin1String("1")) return lang.common_labels._yes;
    if (raw == QLatin1String("0")) return lang.common_labels._no;
  }
  // A code without a word falls through to here and is shown raw.
  return raw;
}

namespace {

QString DaysText(const QString &date, const QDate &today) {
  const std::optional<int> days = DaysToExpiry(date, today);
  // This tests whether a count exists, not its value, so a date of today gives "0" and an
  // unreadable one an empty cell.
  return days ? QString::number(*days) : QString();
}

}  // namespace

std::vector<QStringList> UsersDetailsRows(TConnection &info, const TActiveUser &user, bool haveDataFolders,
                                          const QDate &today) {
  std::vector<QStringList> rows;
  // The order of this column list fixes the r.value() positions below, so change both together.
  const auto query = VisibleUsersQuery(user, haveDataFolders, QStringLiteral("username, email, priv, expiry, active"));
  if (!query) return rows;
  for (const QStringList &r : info.ReadAll(query->Sql, query->Params)) {
    // Count empty strings are created up front, which allows writing by column number and leaves
    // column 0 empty.
    QStringList row(UsersCol::Count);
    row[UsersCol::UserName] = r.value(0);
    row[UsersCol::Email] = r.value(1);
    row[UsersCol::Privilege] = r.value(2);
    row[UsersCol::Expiry] = r.value(3);
    row[UsersCol::Days] = DaysText(r.value(3), today);
    row[UsersCol::Active] = r.value(4);
    rows.push_back(row);
  }
  return rows;
}

std::vector<QStringList> TrackersDetailsRows(TConnection &info, const TActiveUser &user, bool haveDataFolders,
                                             std::vector<TTrackerObj> trackers, const QDate &today) {
  std::vector<QStringList> rows;
  const auto query = VisibleUsersQuery(user, haveDataFolders, QStringLiteral("uid"));
  if (!query) return rows;
  QStringList uids;
  for (const QStringList &r : info.ReadAll(query->Sql, query->Params)) uids << r.value(0);
  // The vector came in by value, so sorting leaves the caller's list alone. Trackers with equal
  // registrations keep their incoming order.
  std::stable_sort(trackers.begin(), trackers.end(),
                   [](const TTrackerObj &a, const TTrackerObj &b) { return a.VehicleReg < b.VehicleReg; });
  for (const TTrackerObj &t : trackers) {
    if (!TrackerOfUsers(t, uids)) continue;
    QStringList row(TrackersCol::Count);
    row[TrackersCol::Vehicle] = t.VehicleReg;
    row[TrackersCol::Driver] = t.drivername;
    row[TrackersCol::Owner] = t.ownername;
    row[TrackersCol::Model] = t.model;
    row[TrackersCol::SimNo] = t.simno;
    row[TrackersCol::UnitId] = t.UnitID;
    row[TrackersCol::TrackerType] = t.ttype;
    row[TrackersCol::Expiry] = t.trkexpiry;
    row[TrackersCol::ExpiryDays] = DaysText(t.trkexpiry, today);
    row[TrackersCol::RegExpiry] = t.regexpiry;
    row[TrackersCol::RegExpiryDays] = DaysText(t.regexpiry, today);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vantrel
