#pragma once
// The account details reports: the users of the company and the trackers of
// the account, as far as the active user's privilege lets them be seen, with
// the days left before each expiry date. The details window and the command
// line build their rows here and show them through the same display texts.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "options/TAPPlanguages.h"
#include "storage/SharedModel.h"

namespace vantrel {

class TConnection;

// The two reports (the numbers are the window's mode flag).
enum class TDetailsMode { Trackers = 1, Users = 2 };

// Grid columns of the users report (column 0 holds the row number).
namespace UsersCol {
inline constexpr int UserName = 1, Email = 2, Privilege = 3, Expiry = 4, Days = 5, Active = 6, Count = 7;
}
// Grid columns of the trackers report.
namespace TrackersCol {
inline constexpr int Vehicle = 1, Driver = 2, Owner = 3, Model = 4, SimNo = 5, UnitId = 6, TrackerType = 7, Expiry = 8,
                     ExpiryDays = 9, RegExpiry = 10, RegExpiryDays = 11, Count = 12;
}

int DetailsColumnCount(TDetailsMode mode);
// Column titles of a report (column 0 untitled).
QStringList DetailsTitles(TDetailsMode mode, const TAPPlanguages &lang);

// Calendar days from today to a "day/month/year" date, negative once it has
// passed; nothing for an empty or unreadable date.
std::optional<int> DaysToExpiry(const QString &date, const QDate &today);

// The threshold a days column is held against.
enum class TExpiryThreshold { None, Tracker, Registration, User };
TExpiryThreshold DaysColumnThreshold(TDetailsMode mode, int col);

// How a days cell is coloured: more days than the threshold is healthy, as many
// or fewer a warning; an empty cell or a threshold that is not a whole number
// keeps the default colour.
enum class TExpiryLook { Default, Healthy, Warning };
TExpiryLook ExpiryLook(const QString &days, const QString &threshold);

// What a data cell shows: privilege and active codes as words (users), the
// tracker-type code as its model name (trackers); anything else unchanged.
QString DetailsShownText(TDetailsMode mode, int col, const QString &raw, const TAPPlanguages &lang);

// The data rows of a report (DetailsColumnCount cells each, column 0 empty),
// read from the account information database; none without an active user or
// a data folder. Users are ordered by name, trackers by vehicle. Throws when
// the database cannot be read.
std::vector<QStringList> UsersDetailsRows(TConnection &info, const TActiveUser &user, bool haveDataFolders,
                                          const QDate &today);
std::vector<QStringList> TrackersDetailsRows(TConnection &info, const TActiveUser &user, bool haveDataFolders,
                                             std::vector<TTrackerObj> trackers, const QDate &today);

}  // namespace vantrel
