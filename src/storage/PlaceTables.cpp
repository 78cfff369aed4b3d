/*
 * Creates the two local place tables and, where it finds one that is unique by name, rebuilds it
 * inside a single transaction by rename, create, copy and drop. The name, create statement and
 * column list passed in must describe the same table.
 */
#include "storage/PlaceTables.h"

#include <sqlite3.h>

#include "storage/Schemas.h"
#include "storage/TConnection.h"

namespace vantrel {

namespace {

bool KeptByName(TConnection &info, const QString &table) {
  // An absent table gives no row and so an empty text, which leads to the plain create. Spaces are
  // removed so that "UNIQUE (name)" matches as well.
  QString sql =
      info.ReadDataArray(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), 1, {table})
          .value(0);
  sql.remove(QLatin1Char(' '));
  return sql.contains(QLatin1String("UNIQUE(name)"), Qt::CaseInsensitive);
}

void CreatePlaceTable(TConnection &info, const QString &table, const QString &create, const QStringList &columns) {
  // A copy on read-only media is read as it is: nothing there can be rebuilt.
  const bool readOnly = sqlite3_db_readonly(info.SqliteHandle(), "main") == 1;
  if (readOnly || !KeptByName(info, table)) {
    info.InsertData(create);
    return;
  }
  QStringList quoted;
  // Quoting is needed because "desc", a POI column, is an SQL keyword.
  for (const QString &c : columns) quoted << '"' + ValidIdentifier(c, "column") + '"';
  const QString list = quoted.join(',');
  const QString old = ValidIdentifier(table + QStringLiteral("_by_name"), "table");
  // Takes the write lock before the first change. It stands outside the try because a failed BEGIN
  // leaves nothing to roll back.
  info.InsertData(QStringLiteral("BEGIN IMMEDIATE"));
  try {
    info.InsertData(QStringLiteral("DROP TABLE IF EXISTS ") + old);
    info.InsertData(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
    info.InsertData(create);
    // The id is not copied, so rows are numbered afresh. Going in old id order, the later of two
    // rows with the same service id replaces the earlier.
    info.InsertData(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY id").arg(table, list, old));
    info.InsertData(QStringLiteral("DROP TABLE ") + old);
    info.InsertData(QStringLiteral("COMMIT"));
  } catch (...) {
    info.InsertData(QStringLiteral("ROLLBACK"));
    throw;
  }
}

}  // namespace

void CreatePoiTable(TConnection &info, const QString &udbs) {
  CreatePlaceTable(info, Schemas::LocalPoiTable(udbs), Schemas::CreatePois(udbs), Schemas::PoisColumns);
}

void CreateGfTable(TConnection &info) {
  CreatePlaceTable(info, QStringLiteral("gf"), Schemas::CreateGf, Schemas::GfColumns);
}

}  // namespace vantrel
