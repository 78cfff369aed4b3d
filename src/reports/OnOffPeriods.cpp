/*
 * Turns the visible records of a grid into on- and off-periods and serves them as a wide text
 * table. The engine first condenses each row into state bits, a time and geofence flags, then
 * finds the periods, marks geofence entries, walks the counted periods for speeds and areas, and
 * finally forms the totals; each step reads what the earlier ones stored. Periods, flags and areas
 * are kept by original row, while FMap alone says which rows the table shows. Filtering therefore
 * changes only FMap, and cell texts are built when they are asked for.
 */
#include "reports/OnOffPeriods.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "Units/FunctionsUnit.h"
#include "records/TrackerModels.h"
#include "storage/TRowFilter.h"

namespace vantrel {

const std::array<const char *, TPeriodTable::ColCount> &TPeriodTable::Titles() {
  static const std::array<const char *, ColCount> titles = [] {
    std::array<const char *, ColCount> t{};
    // Columns without a title get an empty string instead of a null pointer, so each entry can be
    // turned into text.
    t.fill("");
    const std::pair<int, const char *> named[] = {{0, "ON_From_timestamp"},
                                                  {1, "ON_to_timestamp"},
                                                  {2, "ON_From"},
                                                  {3, "ON_To"},
                                                  {6, "ON_Time"},
                                                  {7, "ON_Status"},
                                                  {8, "Total"},
                                                  {9, "ON_From_Mileage"},
                                                  {10, "ON_to_Mileage"},
                                                  {11, "ON_Mileage"},
                                                  {12, "Off_From_timestamp"},
                                                  {13, "Off_to_timestamp"},
                                                  {14, "Off_From"},
                                                  {15, "Off_To"},
                                                  {18, "Off_Time"},
                                                  {19, "Off_Status"},
                                                  {21, "Off_From_Mileage"},
                                                  {22, "Off_to_Mileage"},
                                                  {23, "Off_Mileage"},
                                                  {24, "Status All"},
                                                  {29, "onflat"},
                                                  {30, "onflon"},
                                                  {31, "ontlat"},
                                                  {32, "obtlon"},
                                                  {33, "offflat"},
                                                  {34, "offflon"},
                                                  {35, "offtlat"},
                                                  {36, "offtlon"},
                                                  {37, "ONgeof"},
                                                  {38, "ONarea"},
                                                  {39, "geofONStatus"},
                                                  {40, "areaONStatus"},
                                                  {41, "OFFgeof"},
                                                  {42, "OFFarea"},
                                                  {43, "geofOFFStatus"},
                                                  {44, "areaOFFStatus"},
                                                  {50, "OnMaxSpeedStatus"},
                                                  {51, "OFFMaxSpeedStatus"},
                                                  {52, "OnAVGSpeedStatus"},
                                                  {53, "OFFAVGSpeedStatus"}};
    for (const auto &[col, title] : named) t[static_cast<size_t>(col)] = title;
    return t;
  }();
  return titles;
}

namespace {

const QString One = QStringLiteral("1"), Zero = QStringLiteral("0");

}  // namespace

// The plus sign is dropped by hand because from_chars does not accept one. The whole cell must be
// used up: "12a" returns false although out already holds 12, so callers must go by the result and
// not by out. A number too large for 64 bits also returns false.
bool ReadCellInt(std::string_view s, int64_t &out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

double ReadCellDecimal(std::string_view s) {
  double v = 0;
  return ParseNumber(s, v) ? v : 0;
}

// The row indexes FGridRows directly, without passing through FMap. It is thus an original row,
// which is what a period's first and last hold, and stays right after rows have been filtered out.
// Row 0 has no record and gives an empty text.
QString TPeriodTable::RecordCell(int gridCol, int row) const {
  if (!FGrid || gridCol < 0 || row <= 0) return {};
  return FGrid->Rows.Cell(gridCol, FGridRows[static_cast<size_t>(row)]);
}

QString TPeriodTable::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount()) return {};
  if (row == 0) return QString::fromLatin1(Titles()[static_cast<size_t>(col)]);
  if (col == 20) return {};  // the off side's counterpart of the totals column stays empty
  const int o = Orig(row);
  const bool off = (col >= 12 && col <= 23) || col == 33 || col == 34 || col == 35 || col == 36;
  const TPeriod *p = off ? OffPeriodAt(row) : OnPeriodAt(row);
  // Columns 12 to 23 drop by 12 and columns 33 to 36 by 4, so both sides share the cases below:
  // column 18 is read as 6 and column 35 as 31, each with the off-period. Columns from 37 on keep
  // their number and pick their side in their own case.
  const int base = off ? (col <= 23 ? col - 12 : col - 4) : col;  // off columns mapped onto the on layout
  const uint8_t flags = FFlags[static_cast<size_t>(o)];
  const QString &area = FAreas[FArea[static_cast<size_t>(o)]];
  auto walked = [&](const TPeriod *q) { return q && q->walked; };
  switch (base) {
    case 0:
      return p ? RecordCell(FCols.time, p->first) : Zero;
    case 1:
    case 3:
      return p && p->last >= 0 ? RecordCell(FCols.time, p->last) : QString();
    case 2:
      return p ? RecordCell(FCols.time, p->first) : QString();
    case 5:
    case 6:
      return p && p->timed ? QString::number(p->duration) : QString();
    case 7:
      return p && p->counted ? One : Zero;
    case 8:
      // The totals hang on original rows 1 to 9. After filtering, a total shows only if its row
      // was kept, and a short table has no rows for the later ones; Total() reads them in either
      // case.
      return o >= 1 && o <= 9 ? FTotals[static_cast<size_t>(o)] : QString();
    case 9:
      return p ? RecordCell(FCols.mileage, p->first) : QString();
    case 10:
      return p && p->last >= 0 ? RecordCell(FCols.mileage, p->last) : QString();
    case 11:
      return p && p->counted ? PlainDecimal(p->distance) : QString();
    case 24: {
      const TPeriod *a = OnPeriodAt(row), *b = OffPeriodAt(row);
      return (a && a->counted) || (b && b->counted) ? One : Zero;
    }
    case 29:
      return p ? RecordCell(FCols.lat, p->first) : QString();
    case 30:
      return p ? RecordCell(FCols.lng, p->first) : QString();
    case 31:
      return p && p->last >= 0 ? RecordCell(FCols.lat, p->last) : QString();
    case 32:
      return p && p->last >= 0 ? RecordCell(FCols.lng, p->last) : QString();
    case 37:
      return flags & OnGeof ? One : Zero;
    case 38:
      return flags & OnGeof ? area : QString();
    case 39:
      return flags & OnEntry ? One : Zero;
    case 40:
      return flags & OnEntry ? area : QString();
    case 41:
      return flags & OffGeof ? One : Zero;
    case 42:
      return flags & OffGeof ? area : QString();
    case 43:
      return flags & OffEntry ? One : Zero;
    case 44:
      return flags & OffEntry ? area : QString();
    case 46:
      return walked(OnPeriodAt(row)) ? OnPeriodAt(row)->areas : QString();
    case 47:
      return walked(OnPeriodAt(row)) ? QString::number(OnPeriodAt(row)->areaCount) : QString();
    case 48:
      return walked(OffPeriodAt(row)) ? OffPeriodAt(row)->areas : QString();
    case 49:
      return walked(OffPeriodAt(row)) ? QString::number(OffPeriodAt(row)->areaCount) : QString();
    case 50:
      return walked(OnPeriodAt(row)) ? PlainDecimal(OnPeriodAt(row)->maxSpeed) : QString();
    case 51:
      return walked(OffPeriodAt(row)) ? PlainDecimal(OffPeriodAt(row)->maxSpeed) : QString();
    case 52:
      return walked(OnPeriodAt(row)) ? PlainDecimal(OnPeriodAt(row)->avgSpeed) : QString();
    case 53:
      return walked(OffPeriodAt(row)) ? PlainDecimal(OffPeriodAt(row)->avgSpeed) : QString();
    default:
      return {};
  }
}

void OnOffPeriods(const TResultGrid &grid, const TPeriodColumns &cols, const QString &minMinutes, TPeriodTable &table) {
  table = TPeriodTable();
  table.FGrid = &grid;
  table.FCols = cols;
  const int n = grid.DataRowCount() + 1, L = n - 1;
  // Grid data rows count from 0 and table rows from 1, so data row i lands at index i + 1. Index 0
  // belongs to the title row and keeps -1.
  table.FGridRows.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < n - 1; ++i) table.FGridRows[static_cast<size_t>(i + 1)] = grid.DataRow(i);
  table.FMap.resize(static_cast<size_t>(n));
  std::iota(table.FMap.begin(), table.FMap.end(), 0);
  table.FFlags.assign(static_cast<size_t>(n), 0);
  table.FArea.assign(static_cast<size_t>(n), 0);
  table.FAreas.assign(1, QString());

  // Rows outside 1 .. L (the title row, a row past the end) read as empty.
  auto cell = [&](int col, int r) -> std::string_view {
    if (r < 1 || r > L || col < 0) return {};
    return grid.Rows.CellBytes(col, table.FGridRows[static_cast<size_t>(r)]);
  };
  const int64_t m = minMinutes.trimmed().toLongLong();  // a non-number counts as 0

  // One pass over the rows reads what the steps compare: the two state cells,
  // the geofence flag with its area, and the time as an integer.
  enum : uint8_t { SOne = 1, SZero = 2, OOne = 4, OZero = 8, GOne = 16, TimeInt = 32 };
  // Row 0 keeps no bits, so a state already present in row 1 counts as newly entered. The spare
  // row lets the look at the row after a period's first one stay in bounds when the period starts
  // on the last record.
  std::vector<uint8_t> bits(static_cast<size_t>(n) + 1, 0);  // one spare row past the end
  std::vector<int64_t> times(static_cast<size_t>(n), 0);
  // The keys are views, not copies, so the cell bytes they point to must stay in place until the
  // pass is over.
  std::unordered_map<std::string_view, uint32_t> areaIds;
  const int colCount = grid.Rows.ColCount();
  auto at = [&](const std::vector<std::string_view> &cells, int col) {
    return col >= 0 && col < colCount ? cells[static_cast<size_t>(col)] : std::string_view();
  };
  std::vector<std::string_view> cells;
  for (int r = 1; r <= L; ++r) {
    grid.Rows.RowCells(table.FGridRows[static_cast<size_t>(r)], cells);
    uint8_t &b = bits[static_cast<size_t>(r)];
    const std::string_view sv = at(cells, cols.on), ov = at(cells, cols.off);
    b = static_cast<uint8_t>((sv == "1" ? SOne : 0) | (sv == "0" ? SZero : 0) | (ov == "1" ? OOne : 0) |
                             (ov == "0" ? OZero : 0) | (at(cells, cols.geofence) == "1" ? GOne : 0));
    // The time is usable only where TimeInt is set, since a failed read can leave a leading number
    // behind.
    if (ReadCellInt(at(cells, cols.time), times[static_cast<size_t>(r)])) b |= TimeInt;
    // Geofence flags: inside while the field is in the state.
    if (!(b & GOne)) continue;
    uint8_t &f = table.FFlags[static_cast<size_t>(r)];
    if (b & SOne) f |= TPeriodTable::OnGeof;
    if (b & OZero) f |= TPeriodTable::OffGeof;
    if (!f) continue;
    const std::string_view a = at(cells, cols.area);
    // The next free index becomes the id, so the first area found gets 1. Index 0 stays the empty
    // text for rows without a flag. Repeated names share one entry.
    auto [it, added] = areaIds.try_emplace(a, static_cast<uint32_t>(table.FAreas.size()));
    if (added) table.FAreas.push_back(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())));
    table.FArea[static_cast<size_t>(r)] = it->second;
  }

  struct TTotals {
    int64_t time = 0;
    double distance = 0;
  };
  // A period opens on a row that is in the state when the row above is not, and ends on the row
  // that switches to the opposite state. That ending record lends its time and mileage to the
  // period. With states 1, 1, 0 at times 100, 160 and 220, the on-period has first 1, last 3 and a
  // duration of 120 seconds. Both states passed in must come from the same column.
  auto periods = [&](uint8_t inState, uint8_t outState, std::vector<int32_t> &at, std::vector<TPeriod> &list,
                     TTotals &totals) {
    at.assign(static_cast<size_t>(n), -1);
    int current = -1;
    for (int r = 1; r <= L; ++r) {
      const uint8_t v = bits[static_cast<size_t>(r)], prev = bits[static_cast<size_t>(r - 1)];
      if ((v & inState) && !(prev & inState)) {
        current = static_cast<int>(list.size());
        list.push_back({});
        list.back().first = r;
        at[static_cast<size_t>(r)] = current;
      } else if ((v & outState) && (prev & inState) && current >= 0) {
        list[static_cast<size_t>(current)].last = r;
      }
    }
    for (TPeriod &p : list) {
      const uint8_t first = bits[static_cast<size_t>(p.first)];
      const bool positive = (first & TimeInt) && times[static_cast<size_t>(p.first)] > 0;
      // Open end: the period lasts to the last record unless the next row leaves the state.
      if (positive && p.last < 0 && !(bits[static_cast<size_t>(p.first) + 1] & outState)) p.last = L;
      // Without a positive whole-number start time and a whole-number end time the period stays
      // untimed. It is still listed, but is neither counted nor added to the totals.
      if (!positive || p.last < 0 || !(bits[static_cast<size_t>(p.last)] & TimeInt)) continue;
      p.timed = true;
      p.duration = times[static_cast<size_t>(p.last)] - times[static_cast<size_t>(p.first)];
      // Integer division drops the started minute: 119 seconds reach a minimum of 1 but not of 2.
      // With a minimum of 0, a period that opens on the last record and lasts 0 seconds counts
      // too.
      if (p.duration / 60 >= m) {
        p.counted = true;
        totals.time += p.duration;
        p.distance =
            std::fabs(ReadCellDecimal(cell(cols.mileage, p.last)) - ReadCellDecimal(cell(cols.mileage, p.first)));
        totals.distance += p.distance;
      }
    }
  };
  TTotals onTotals, offTotals;
  periods(SOne, SZero, table.FOnAt, table.FOn, onTotals);
  periods(OZero, OOne, table.FOffAt, table.FOff, offTotals);

  // Geofence entries: inside on this row, not on the row above.
  for (int r = 1; r <= L; ++r) {
    uint8_t &f = table.FFlags[static_cast<size_t>(r)];
    const uint8_t above = table.FFlags[static_cast<size_t>(r - 1)];
    if ((f & TPeriodTable::OnGeof) && !(above & TPeriodTable::OnGeof)) f |= TPeriodTable::OnEntry;
    if ((f & TPeriodTable::OffGeof) && !(above & TPeriodTable::OffGeof)) f |= TPeriodTable::OffEntry;
  }

  // Entries and speeds over each counted period's own records.
  auto walk = [&](uint8_t inState, uint8_t entryFlag, std::vector<TPeriod> &list) {
    for (TPeriod &p : list) {
      if (!p.counted) continue;
      p.walked = true;
      double sum = 0;
      int rows = 0;
      for (int r = p.first; r <= L && (bits[static_cast<size_t>(r)] & inState); ++r) {
        if (table.FFlags[static_cast<size_t>(r)] & entryFlag) {
          // The count decides on the comma, not the text, because an area name can be empty: an
          // empty name followed by "B" gives ",B" with a count of 2.
          if (p.areaCount) p.areas += ',';
          p.areas += table.FAreas[table.FArea[static_cast<size_t>(r)]];
          ++p.areaCount;
        }
        const double v = ReadCellDecimal(cell(cols.speed, r));
        // The first record sets the maximum, so the field's initial 0 never competes with the
        // speeds read.
        p.maxSpeed = rows == 0 ? v : std::max(p.maxSpeed, v);
        sum += v;
        ++rows;
      }
      // Rounds to two decimals: speeds 10, 11 and 11 average 10.666... and are stored as 10.67.
      if (rows) p.avgSpeed = std::nearbyint(sum / rows * 100) / 100;
    }
  };
  walk(SOne, TPeriodTable::OnEntry, table.FOn);
  walk(OZero, TPeriodTable::OffEntry, table.FOff);

  auto &t = table.FTotals;
  t[1] = SecondsToHMS(static_cast<double>(onTotals.time));
  t[2] = FormatFloat3(onTotals.distance);
  // Counting reads the finished periods through the table, so it comes after the steps above. Two
  // periods of one kind never start on neighbouring rows, so each counted period makes exactly one
  // rising edge while the table is unfiltered.
  t[3] = QString::number(CountRisingEdges(table, 7));
  t[4] = SecondsToHMS(static_cast<double>(offTotals.time));
  t[5] = FormatFloat3(offTotals.distance);
  t[6] = QString::number(CountRisingEdges(table, 19));
  t[9] = QString::number(t[3].toLongLong() + t[6].toLongLong());
  // The combined time and distance are added up from the formatted texts of both sides, so t[1],
  // t[2], t[4] and t[5] must be set before this point.
  t[7] = SecondsToHMS(static_cast<double>(HMSToSeconds(t[1]) + HMSToSeconds(t[4])));
  t[8] = PlainDecimal(t[2].toDouble() + t[5].toDouble());
}

// Must give the same answer as Cell() for the status columns, so a change to their rule belongs in
// both places. The title row and rows out of range go to Cell(), which checks its bounds; the
// period lookups do not.
bool TPeriodTable::CellIs(int col, int row, const QString &text) const {
  if (row <= 0 || row >= RowCount() || (col != 7 && col != 19 && col != 24)) return Cell(col, row) == text;
  const TPeriod *on = OnPeriodAt(row), *off = OffPeriodAt(row);
  const bool one = col == 7    ? on && on->counted
                   : col == 19 ? off && off->counted
                               : (on && on->counted) || (off && off->counted);
  return text == (one ? One : Zero);
}

// The new map is built aside and swapped in at the end, since CellIs reads the current map during
// the loop. Filters can be applied one after another, each narrowing the last result. The totals
// keep their values from the full table.
void KeepRowsWhere(TPeriodTable &table, int c, const QString &text) {
  std::vector<int> kept{table.FMap.empty() ? 0 : table.FMap[0]};
  for (int r = 1; r < table.RowCount(); ++r)
    if (table.CellIs(c, r, text)) kept.push_back(table.FMap[static_cast<size_t>(r)]);
  table.FMap.swap(kept);
}

// Column values 0, 1, 1, 0, 1 give 2. Neighbours are taken as the table shows them now: once only
// rows with "1" in the column are kept, they form a single run and the count is 1, however many
// periods there are.
int CountRisingEdges(const TPeriodTable &table, int c) {
  int count = 0;
  bool above = table.CellIs(c, 0, One);
  for (int r = 1; r < table.RowCount(); ++r) {
    const bool here = table.CellIs(c, r, One);
    if (here && !above) ++count;
    above = here;
  }
  return count;
}

}  // namespace vantrel
