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
  auto db = TConnection::Sqlite(path);
  db->Connect(true);
  const QStringList found = db->ReadDataArray(
      QStringLiteral("select count(*) from sqlite_master where type='table' and name = ? COLLATE NOCASE"), 1,
      {QStringLiteral("gps_Track")});
  if (found.isEmpty() || found[0] == QLatin1String("0")) return nullptr;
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
      case TCheckState::Unchecked: add(*field, QStringLiteral("=0")); break;
      case TCheckState::Checked: add(*field, QStringLiteral("=1")); break;
      case TCheckState::Grayed: break;  // "=*": every text passes, so the condition is left out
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

}  // namespace

void LoadTrackRecords(const TTrackingSearch &search, const TColumnDefs &defs, TResultGrid &grid,
                      const TGeofenceDic &geofences) {
  PrepareGrid(grid, std::max(search.count, 0), defs);
  if (const auto db = OpenRecordDatabase(search)) {
    const auto query = db->SetupQuery(TrackQuerySql(search.SpeedSearch, search.TimeAndDateSearch),
                                      TrackQueryParams(search));
    query->Open();
    TRecordDecoder decoder(search, defs, geofences);
    bool above = LastRowPowerOff(grid, defs);
    for (; !query->Eof(); query->Next()) {
      const TRawRecord rec{query->FieldBytes(2), query->FieldBytes(3), query->FieldBytes(4), query->FieldBytes(5),
                           query->FieldBytes(6), query->FieldBytes(7), query->FieldBytes(8), query->FieldBytes(9)};
      decoder.Decode(rec, above);
      grid.Rows.AddRow(decoder.Cells(), decoder.CellCount());
      above = decoder.ExtPowerOff();
    }
  }
  grid.Rows.SetFilter(AlarmFilter(search, defs));
}

void FetchRawTrack(TRawTrack &track) {
  track.Rows.Clear();
  track.Keys.clear();
  TTrackingSearch search = track.Search;
  search.SpeedSearch = false;
  search.TimeAndDateSearch = true;
  const auto db = OpenRecordDatabase(search);
  if (!db) return;
  const auto query = db->SetupQuery(TrackQuerySql(false, true, true), TrackQueryParams(search));
  query->Open();
  std::string_view cells[8];
  for (; !query->Eof(); query->Next()) {
    for (int i = 0; i < 8; ++i) cells[i] = query->FieldBytes(i + 2);
    track.Rows.AddRow(cells, 8);
    double key = 0;
    ParseNumber(query->FieldBytes(11), key);
    track.Keys.push_back(key);
  }
}

void AppendRawTrack(const TRawTrack &track, int64_t from, int64_t to, const TColumnDefs &defs, TResultGrid &grid,
                    const TGeofenceDic &geofences) {
  PrepareGrid(grid, grid.Rows.RowCount(), defs);
  auto it = std::lower_bound(track.Keys.begin(), track.Keys.end(), static_cast<double>(from));
  TRecordDecoder decoder(track.Search, defs, geofences);
  bool above = LastRowPowerOff(grid, defs);
  std::vector<std::string_view> raw;
  for (int r = static_cast<int>(it - track.Keys.begin()); r < static_cast<int>(track.Keys.size()); ++r) {
    if (track.Keys[static_cast<size_t>(r)] > static_cast<double>(to)) break;
    track.Rows.RowCells(r, raw);
    raw.resize(8);
    decoder.Decode({raw[0], raw[1], raw[2], raw[3], raw[4], raw[5], raw[6], raw[7]}, above);
    grid.Rows.AddRow(decoder.Cells(), decoder.CellCount());
    above = decoder.ExtPowerOff();
  }
}

}  // namespace vantrel
