#include "records/TrackRecords.h"

#include <QFileInfo>
#include <algorithm>

#include "storage/Schemas.h"

namespace vantrel {

QString TrackQuerySql(bool speedSearch, bool timeSearch, bool withKey) {
  // The two literal columns (registration, driver) and every bound are parameters.
  QString sql = QStringLiteral(
      "select ? ,  ? ,\t(gm_time) AS g_time ,  gm_lat ,  gm_lng ,  CAST(gm_speed AS DECIMAL(4,0)) as g_speed , "
      "CAST(gm_ori AS DECIMAL(4,0)) as g_ori , gm_data , gm_mileage ,case when CAST(gm_speed AS DECIMAL(4,0)) > 0 "
      "then '1' else '0' end AS Running ,case when gm_lasttime='0' then gm_time else gm_lasttime end as ltime ");
  if (withKey) sql += QStringLiteral(", CAST(gm_time AS DECIMAL) AS g_key ");
  sql += QStringLiteral(" from gps_Track ");
  if (speedSearch) sql += QStringLiteral(" where ( CAST(gm_speed AS DECIMAL(4,0)) BETWEEN ? AND ? ) ");
  if (timeSearch)
    sql += (speedSearch ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
           QStringLiteral(" ( CAST(gm_time AS DECIMAL) BETWEEN ? AND ?)");
  sql += QStringLiteral(" order by CAST(gm_time AS DECIMAL)");
  return sql;
}

TParams TrackQueryParams(const TTrackingSearch &search) {
  TParams params{search.VehicleReg, search.Driver};
  if (search.SpeedSearch) params << search.SpeedFrom << search.SpeedTo;
  if (search.TimeAndDateSearch) params << qlonglong(search.FromDate) << qlonglong(search.ToDate);
  return params;
}

std::unique_ptr<TConnection> OpenRecordDatabase(const TTrackingSearch &search) {
  // The file name comes from account data: it must be a plain name inside the account folder.
  const QString path = Schemas::RecordDatabasePath(search.Path, search.DB);
  if (!QFileInfo(path).isFile()) return nullptr;
  auto db = TConnection::SqliteReader(path);
  db->Connect(true);
  const QStringList found = db->ReadDataArray(
      QStringLiteral("select count(*) from sqlite_master where type='table' and name = ? COLLATE NOCASE"), 1,
      {QStringLiteral("gps_Track")});
  if (found.isEmpty() || found[0] == QLatin1String("0")) return nullptr;
  // Files stored before the time index existed get it on their first read. A
  // file another thread is writing (or one that cannot be written) is read
  // without it: the same rows, only slower.
  try {
    db->InsertData(Schemas::CreateGpsTrackTimeIndex);
  } catch (const std::exception &) {
  }
  return db;
}

TRowFilter AlarmFilter(const TTrackingSearch &search, const TColumnDefs &defs) {
  TRowFilter filter;
  const TTrackerModel model = defs.Model;
  auto add = [&](TField f, const QString &condition) {
    if (defs.Has(f)) filter.Add(defs.Col(f), condition);
  };
  if (search.AlarmsOnly) {
    const std::vector<TField> &fields = AlarmConditionFields(model);
    const int index = search.AlarmOnlyIndex;
    if (index >= 0 && index < 2 * static_cast<int>(fields.size()))
      add(fields[static_cast<size_t>(index / 2)], index % 2 == 0 ? QStringLiteral("=1") : QStringLiteral("=0"));
    return filter;
  }
  const std::vector<TAlarmItem> &items = AlarmItems(model);
  for (int k = 0; k < static_cast<int>(items.size()); ++k) {
    const std::optional<TField> field = AlarmItemField(model, items[static_cast<size_t>(k)]);
    if (!field) continue;
    switch (search.AlarmState(model, k)) {
      case TCheckState::Unchecked:
        add(*field, QStringLiteral("=0"));
        break;
      case TCheckState::Checked:
        add(*field, QStringLiteral("=1"));
        break;
      case TCheckState::Grayed:
        break;  // "=*": every text passes, so the condition is left out
    }
  }
  if (search.AlarmState(model, 0) == TCheckState::Checked && model != TTrackerModel::PX580) {
    add(TField::lat, QStringLiteral("> 0"));
    add(TField::lng, QStringLiteral("> 0"));
    if (model == TTrackerModel::ZR || model == TTrackerModel::PX740 || model == TTrackerModel::PX26 ||
        model == TTrackerModel::M7)
      add(TField::gpsqsignal, QStringLiteral("> 0"));
  }
  return filter;
}

namespace {

// Cuts or pads the grid to exactly count data rows, unfiltered, wide enough for defs.
void PrepareGrid(TResultGrid &grid, int count, const TColumnDefs &defs) {
  TTextTable &t = grid.Rows;
  t.ClearFilter();
  if (t.RowCount() > count) t.KeepRows([count](int r) { return r < count; });
  while (t.RowCount() < count) t.AddEmptyRow();
  if (t.ColCount() < defs.ColCount()) t.SetColCount(defs.ColCount());
}

// The external-power-off cell of the last row holds "1" (the latch carries it to the next row).
bool LastRowPowerOff(const TResultGrid &grid, const TColumnDefs &defs) {
  const int col = defs.Col(TField::extpoweroff);
  const int last = grid.Rows.RowCount() - 1;
  return col >= 0 && last >= 0 && grid.Rows.CellBytes(col, last) == "1";
}

// Counts the records read and reports every RowProgressStep of them.
class TProgressCounter {
 public:
  explicit TProgressCounter(const TRowProgress &progress) : FProgress(progress) {}
  void Step() {
    if (++FRows % RowProgressStep == 0 && FProgress && !FProgress(FRows)) throw ELoadCancelled();
  }
  int64_t Rows() const { return FRows; }

 private:
  const TRowProgress &FProgress;
  int64_t FRows = 0;
};

}  // namespace

void LoadTrackRecords(const TTrackingSearch &search, const TColumnDefs &defs, TResultGrid &grid,
                      const TGeofenceDic &geofences, const TRowProgress &progress) {
  PrepareGrid(grid, std::max(search.count, 0), defs);
  if (const auto db = OpenRecordDatabase(search)) {
    const auto query =
        db->SetupQuery(TrackQuerySql(search.SpeedSearch, search.TimeAndDateSearch), TrackQueryParams(search));
    query->Open();
    TRecordDecoder decoder(search, defs, geofences);
    TProgressCounter counter(progress);
    bool above = LastRowPowerOff(grid, defs);
    for (; !query->Eof(); query->Next()) {
      counter.Step();
      const TRawRecord rec{query->FieldBytes(2), query->FieldBytes(3), query->FieldBytes(4), query->FieldBytes(5),
                           query->FieldBytes(6), query->FieldBytes(7), query->FieldBytes(8), query->FieldBytes(9)};
      decoder.Decode(rec, above);
      grid.Rows.AddRow(decoder.Cells(), decoder.CellCount());
      above = decoder.ExtPowerOff();
    }
  }
  grid.Rows.SetFilter(AlarmFilter(search, defs));
}

TTrackStream::TTrackStream(const TTrackingSearch &search, int64_t from, int64_t to) : FSearch(search) {
  FSearch.SpeedSearch = false;
  FSearch.TimeAndDateSearch = true;
  FSearch.FromDate = from;
  FSearch.ToDate = to;
  Open();
}

void TTrackStream::Open() {
  FQuery.reset();
  FPending.clear();
  if (!FDb) FDb = OpenRecordDatabase(FSearch);
  if (!FDb) return;
  FQuery = FDb->SetupQuery(TrackQuerySql(false, true, true), TrackQueryParams(FSearch));
  FQuery->Open();
}

int64_t TTrackStream::Append(int64_t from, int64_t to, const TColumnDefs &defs, TResultGrid &grid,
                             const TGeofenceDic &geofences, const TRowProgress &progress) {
  // Rows below the previous span's larger bound were passed over: a span that
  // starts before it reads again.
  if (FStarted && from < FPassed) Open();
  FStarted = true;
  FPassed = std::max(from, to);
  PrepareGrid(grid, grid.Rows.RowCount(), defs);
  TRecordDecoder decoder(FSearch, defs, geofences);
  bool above = LastRowPowerOff(grid, defs);
  auto add = [&](const TRawRecord &rec) {
    decoder.Decode(rec, above);
    grid.Rows.AddRow(decoder.Cells(), decoder.CellCount());
    above = decoder.ExtPowerOff();
  };
  const double lo = static_cast<double>(from), hi = static_cast<double>(to);
  std::vector<TPending> keep;
  for (TPending &p : FPending) {
    if (p.key < lo) continue;
    const auto &c = p.cells;
    if (p.key <= hi) add({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
    if (p.key >= hi) keep.push_back(std::move(p));
  }
  FPending.swap(keep);
  // A kept row beyond this sub-span: the query is already past it.
  if (!FQuery || (!FPending.empty() && FPending.back().key > hi)) return 0;
  TProgressCounter counter(progress);
  for (; !FQuery->Eof(); FQuery->Next()) {
    counter.Step();
    double key = 0;
    ParseNumber(FQuery->FieldBytes(11), key);
    if (key < lo) continue;
    const TRawRecord rec{FQuery->FieldBytes(2), FQuery->FieldBytes(3), FQuery->FieldBytes(4), FQuery->FieldBytes(5),
                         FQuery->FieldBytes(6), FQuery->FieldBytes(7), FQuery->FieldBytes(8), FQuery->FieldBytes(9)};
    if (key <= hi) add(rec);
    if (key >= hi) {
      // The next sub-span starts at this bound or later: keep the row for it.
      FPending.push_back(
          {key,
           {std::string(rec.time), std::string(rec.lat), std::string(rec.lng), std::string(rec.speed),
            std::string(rec.ori), std::string(rec.data), std::string(rec.mileage), std::string(rec.running)}});
      if (key > hi) {
        FQuery->Next();
        break;
      }
    }
  }
  return counter.Rows();
}

}  // namespace vantrel
