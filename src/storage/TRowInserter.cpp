#include "storage/TRowInserter.h"

#include "storage/Schemas.h"

namespace vantrel {

TRowInserter::TRowInserter(TConnection &db, const QString &table, const QStringList &columns) : FColumns(columns) {
  if (columns.isEmpty()) throw EDatabaseError(QStringLiteral("No columns to insert into %1").arg(table));
  QStringList quoted, marks;
  // Quoted because some column names ("desc") are SQL words; MySQL reads
  // double quotes as a text literal, so it gets its own quote.
  const QChar q = db.AProtocol == TConnectionProtocol::cpMysql ? QChar('`') : QChar('"');
  for (const QString &c : columns) {
    quoted << q + ValidIdentifier(c, "column") + q;
    marks << QStringLiteral("?");
  }
  FSQL = QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(ValidIdentifier(table, "table"), quoted.join(','), marks.join(','));
  FStatement = db.Prepare(FSQL);
}

TRowInserter TRowInserter::GpsTrack(TConnection &db) {
  return TRowInserter(db, QStringLiteral("gps_Track"), Schemas::GpsTrackColumns);
}

void TRowInserter::Insert(const QStringList &values) {
  if (values.size() != FColumns.size())
    throw EDatabaseError(QStringLiteral("%1 values for %2 columns: %3").arg(values.size()).arg(FColumns.size()).arg(FSQL));
  // Bound as UTF-8 text directly: a null QString gives "" (empty, never NULL).
  std::vector<QByteArray> utf8;
  utf8.reserve(values.size());
  std::vector<std::string_view> views;
  views.reserve(values.size());
  for (const QString &v : values) {
    utf8.push_back(v.toUtf8());
    views.emplace_back(utf8.back().constData(), static_cast<size_t>(utf8.back().size()));
  }
  FStatement->ExecuteText(views);
}

void TRowInserter::InsertText(const std::vector<std::string_view> &utf8Values) {
  if (utf8Values.size() != static_cast<size_t>(FColumns.size()))
    throw EDatabaseError(
        QStringLiteral("%1 values for %2 columns: %3").arg(utf8Values.size()).arg(FColumns.size()).arg(FSQL));
  FStatement->ExecuteText(utf8Values);
}

}  // namespace vantrel
