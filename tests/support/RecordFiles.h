#pragma once
// Small account folders for record and report tests: an information database
// with tracker rows and per-tracker record databases, written with bound values.
#include <QString>
#include <cstdint>
#include <vector>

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

}  // namespace vantrel::test
