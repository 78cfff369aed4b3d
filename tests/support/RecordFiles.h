#pragma once
// Small account folders for record and report tests: an information database
// with tracker rows and per-tracker record databases, written with bound values.
#include <QString>
#include <cstdint>
#include <vector>

#include "storage/SharedModel.h"

namespace vantrel::test {

struct TStoredRecord {
  int64_t time = 0;
  QString data;  // gm_data
  QString speed = QStringLiteral("0");
  QString mileage = QStringLiteral("0");
  QString lat = QStringLiteral("24.5"), lng = QStringLiteral("46.5");
  QString ori = QStringLiteral("0");
};

// Creates gps_Track in the file (created when missing) and appends the records.
void WriteRecords(const QString &path, const std::vector<TStoredRecord> &records);

struct TStoredTracker {
  QString tid, unit, vehicle, driver, ttype, db, speedlimit = QStringLiteral("100"), mileage = QStringLiteral("0"), img,
                                                 inputs;
};
// Creates the account folder (folder + "/" + accountDb) and its "info" with the trackers.
QString WriteAccountFolder(const QString &dataFolder, const QString &accountDb,
                           const std::vector<TStoredTracker> &trackers);

// The window tests' account "acc1": its owner "uid1" (master) signed in, the
// program's folder at appFolder, times shown in UTC.
void SignInOwner(const QString &appFolder);
// Tracker t<k> of that account: unit u<k>, vehicle V<k>, driver D<k>, type "5", user "UID1".
TTrackerObj OwnerTracker(int k);
// The account's information database open as InfoConnection, with the owner's user row.
void OpenOwnerInfo(const QString &account);
// Nobody signed in, no trackers, no information database open.
void SignOutOwner();

}  // namespace vantrel::test
