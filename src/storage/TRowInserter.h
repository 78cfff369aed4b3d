#pragma once
// Writes rows into a table (local, or remote on MySQL) with every value bound
// as text: quotes, semicolons and any other character are stored exactly as
// given. The row id column is left to the database. Prepared once, executed
// per row; wrap bulk writes in BEGIN/END on the same connection.
#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/TConnection.h"

namespace vantrel {

class TRowInserter {
 public:
  // "insert into <table> (<columns>) values (?,...)"; table and columns must be
  // valid identifiers (EInvalidName otherwise).
  TRowInserter(TConnection &db, const QString &table, const QStringList &columns);
  // The record table of a tracker database: the nine gps_Track columns.
  static TRowInserter GpsTrack(TConnection &db);

  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  const QString &SQL() const { return FSQL; }
  // One value per column, in column order (EDatabaseError on a count mismatch).
  void Insert(const QStringList &values);
  void InsertText(const std::vector<std::string_view> &utf8Values);

 private:
  QStringList FColumns;
  QString FSQL;
  std::unique_ptr<TPreparedStatement> FStatement;
};

}  // namespace vantrel
