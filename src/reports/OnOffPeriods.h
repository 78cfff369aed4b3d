#pragma once
// The on/off period engine: from the visible rows of a record grid and one
// two-state column it finds every on-period (the field stayed "1") and every
// off-period (it stayed "0") with times, distance, geofence entries, speeds and
// the segment totals.
//
// The period table is held compactly: one small entry per period plus a few
// bytes per row; its 60 text columns are read through Cell(). Period cells
// that copy record values (times, mileage, positions) are read from the record
// grid, which must outlive the table.
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/TResultGrid.h"

namespace vantrel {

// A record-grid cell as the engine reads it: a whole 64-bit integer (optional
// sign; false when it is not one), or a decimal (0 when it is not one).
bool ReadCellInt(std::string_view s, int64_t &out);
double ReadCellDecimal(std::string_view s);

// Columns of the record grid the engine reads.
struct TPeriodColumns {
  int on = -1, off = -1;  // S and O (the reports pass the same column)
  int time = -1, mileage = -1, lat = -1, lng = -1, geofence = -1, area = -1, speed = -1;
};

struct TPeriod {
  int first = 0;       // table row of its first record (the row the period is written on)
  int last = -1;       // table row whose record ends it (-1: not ended)
  bool timed = false;  // duration computed (start is a positive integer and the end is known)
  int64_t duration = 0;
  bool counted = false;  // whole minutes reach the minimum
  double distance = 0;   // counted periods only
  bool walked = false;   // speeds and geofence entries gathered (counted periods)
  QString areas;         // entries joined by ","
  int areaCount = 0;
  double maxSpeed = 0, avgSpeed = 0;
};

class TPeriodTable {
 public:
  static constexpr int ColCount = 60;
  static const std::array<const char *, ColCount> &Titles();

  // Rows including the title row.
  int RowCount() const { return static_cast<int>(FMap.size()); }
  QString Cell(int col, int row) const;
  // Column 8, rows 1 to 9: the totals of the segment.
  const QString &Total(int i) const { return FTotals[static_cast<size_t>(i)]; }
  // The on- or off-period written on a row, or null.
  const TPeriod *OnPeriodAt(int row) const { return PeriodAt(FOnAt, FOn, row); }
  const TPeriod *OffPeriodAt(int row) const { return PeriodAt(FOffAt, FOff, row); }
  // A record-grid cell of the record at a period-table row (time, mileage, lat, lng).
  QString RecordCell(int gridCol, int tableRowOfPeriod) const;
  // Cell(col, row) == text, without building the text for the status columns 7, 19 and 24.
  bool CellIs(int col, int row, const QString &text) const;

  // Keeps the rows r >= 1 whose column c equals text, moved up in order; row 0 stays.
  friend void KeepRowsWhere(TPeriodTable &table, int c, const QString &text);
  friend void OnOffPeriods(const TResultGrid &grid, const TPeriodColumns &cols, const QString &minMinutes,
                           TPeriodTable &table);

 private:
  const TPeriod *PeriodAt(const std::vector<int32_t> &at, const std::vector<TPeriod> &periods, int row) const {
    const int32_t i = at[static_cast<size_t>(Orig(row))];
    return i < 0 ? nullptr : &periods[static_cast<size_t>(i)];
  }
  int Orig(int row) const { return FMap[static_cast<size_t>(row)]; }

  const TResultGrid *FGrid = nullptr;
  TPeriodColumns FCols;
  std::vector<int> FGridRows;          // original row -> record-grid table row (index 0 unused)
  std::vector<int> FMap;               // table row -> original row
  std::vector<int32_t> FOnAt, FOffAt;  // original row -> period index, -1 none
  std::vector<TPeriod> FOn, FOff;
  enum : uint8_t { OnGeof = 1, OnEntry = 2, OffGeof = 4, OffEntry = 8 };
  std::vector<uint8_t> FFlags;  // by original row
  std::vector<uint32_t> FArea;  // by original row: index into FAreas
  std::vector<QString> FAreas;
  std::array<QString, 10> FTotals;
};

// Fills the period table from the visible rows of the record grid.
void OnOffPeriods(const TResultGrid &grid, const TPeriodColumns &cols, const QString &minMinutes, TPeriodTable &table);
void KeepRowsWhere(TPeriodTable &table, int c, const QString &text);
// Rows r >= 1 whose column c is "1" while row r - 1's is not.
int CountRisingEdges(const TPeriodTable &table, int c);

}  // namespace vantrel
